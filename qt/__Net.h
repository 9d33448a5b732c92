#pragma once

#include <QString>
#include <string>

#include "core/Guard.h"

// What the guard found when it tried to take the lock.
struct TInstanceGuard {
    TInstanceCheck Check = TInstanceCheck::Failed;
    std::string ExePath;  // bytes, as the system names the file
    std::string LockPath; // where the lock is, or was to be made; empty when no place was found
    std::string Failure;  // when Failed: what failed and the system's reason
};

// True when no other copy of this executable, counted by its file name, is running for this
// user. The lock taken here is held until the process ends, however it ends.
bool IsFirstInstance(bool ShowMessages);

// Qt looks into XDG_RUNTIME_DIR as the application starts and makes it when it is missing, a
// relative one in the working directory, or $TMPDIR/runtime-<user> when it is unset or not the
// user's own (with a warning in English). When it names no directory of the user's own, closed
// to others, this points it at the user's own directory where the lock lives instead; with no
// such place at all, Qt is kept from making one and from saying so. Called before the
// application object is made.
void SettleRuntimeDir();

// The running executable's path as bytes: /proc/self/exe, or argv[0] when /proc is hidden.
std::string OwnExecutablePath();

// Takes the guard for ExePath's instance name for the user running this process, apart so
// that it can be checked without a message box. On failure it also says so on standard error.
TInstanceGuard CheckFirstInstance(const std::string &ExePath);

// The text of the box for a refused start: the message, and for a failure what failed below it.
// Bytes that are not UTF-8 show as replacement characters.
QString GuardText(const TInstanceGuard &Guard);

// Text that wraps within a line's width: a zero-width space after each character of every run
// longer than Longest characters without a blank, so that a long name breaks anywhere rather
// than run off the box's edge.
QString Wrappable(const QString &Text, qsizetype Longest);
