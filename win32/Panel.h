#pragma once

#include <windows.h>

// The bevel panel: a plain window that draws a frame and an optional centred caption, and
// passes what its controls report on to the top-level window, so that one procedure handles
// every control.
enum TBevel : LONG_PTR { BevelNone, BevelRaised, BevelLowered, BevelRaisedThin };

// Registers the panel's window class once; false when that failed.
bool RegisterPanelClass(HINSTANCE Instance);

// A visible child panel, at 0, 0 and of no size until placed. A panel that holds group boxes
// paints beneath its children (Clip false): a group box leaves its inside to its parent.
HWND CreatePanel(HWND Parent, TBevel Bevel, const wchar_t *Caption = L"", bool Clip = true);
