#pragma once

#include <QString>

#include "core/Guard.h"

// True when no other copy of this executable, counted by its file name, is running. The lock
// taken here is held until the process ends, however it ends.
bool IsFirstInstance(bool ShowMessages);

// Takes the guard for ExePath's instance name, apart so that it can be checked without a
// message box.
TInstanceCheck CheckFirstInstance(const QString &ExePath);
