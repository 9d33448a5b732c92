#pragma once

#include <QString>

// True when no other copy of this executable, counted by its file name, is running. The lock
// taken here is held until the process ends, however it ends.
bool IsFirstInstance(bool ShowMessages);

// The steps of IsFirstInstance, apart so that they can be checked without a message box.
enum class TInstanceCheck { First, AlreadyRunning, Failed };

// The file-name part of ExePath with its last extension removed: "/opt/a.b.exe" gives "a.b".
QString InstanceName(const QString &ExePath);

// Takes the guard for ExePath's instance name.
TInstanceCheck CheckFirstInstance(const QString &ExePath);

// The text the user is shown when the guard refuses a start; empty for TInstanceCheck::First.
QString InstanceMessage(TInstanceCheck Check, const QString &ExePath);
