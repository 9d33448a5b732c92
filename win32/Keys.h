#pragma once

#include <cstdint>
#include <span>
#include <windows.h>

class TForm1;

// The key preview, called by the message loop before anything else sees a message: the
// stopwatch's key handler first, then the keys that a dialog would route (Enter, Tab, Ctrl+Tab,
// Ctrl+A in the log). True when the message was handled here and goes no further.
bool PreviewMessage(TForm1 &Form, MSG &Msg);

// The modifier keys held now, as the key handler's Shift: 1 Shift, 2 Alt, 4 Ctrl.
uint32_t ShiftState();

// A push button, which Enter clicks while it has the focus.
bool IsPushButton(HWND Window);

// The control after From in Order (before it when Back), among those shown and enabled; from a
// control outside Order, the first one (the last when Back). Null when none can take the focus.
HWND NextTabStop(std::span<const HWND> Order, HWND From, bool Back);
