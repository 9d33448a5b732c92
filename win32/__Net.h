#pragma once

#include <string>
#include <windows.h>

#include "core/Guard.h"

// True when no other copy of this executable, counted by its file name, is running. A refusal
// or failure is shown in a message box when ShowMessages is set.
bool IsFirstInstance(bool ShowMessages);

// Creates the guard's named object, whatever the letter case of Name, as Windows' file names
// ignore it. The first copy gets its handle in Handle, to hold until the process ends; a
// refused or failed call leaves Handle null and holds nothing, so that a copy whose refusal is
// still on the screen does not keep the object alive.
TInstanceCheck TakeInstance(const std::wstring &Name, HANDLE &Handle);

// The full path of the running executable.
std::wstring ExePath();
