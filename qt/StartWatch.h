#pragma once

#include <string>

// A start that cannot bring up its window within a few seconds ends instead of hanging while it
// holds the single-instance lock: with too few threads allowed (ulimit -u), Qt's accessibility
// bridge waits for a bus thread that never comes. The watch needs no thread of its own: an alarm
// whose handler writes one line on standard error and ends the process, the lock going with it.

inline constexpr unsigned StartSeconds = 15;

// Arms the watch; Program names the program in the line.
void WatchStart(const std::string &Program, unsigned Seconds = StartSeconds);

// Disarms it, once the window (or the refusal's box) is up and the user has it.
void StartDone();

// The line said when the time is up.
std::string StartTimeoutMessage(const std::string &Program, unsigned Seconds);
