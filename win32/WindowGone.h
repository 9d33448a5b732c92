#pragma once

#include <windows.h>

// Under Wine another X client can destroy the window's X window (xdotool windowclose, a tool that
// ends clients), and Wine tells the program nothing: the window lives on unseen, counting and
// holding the single-instance guard. Wine keeps the X window's id in a property of the window,
// which goes only with the X window. On Windows the property never exists.
class TWindowWatch
{
public:
    // True, once, when the X window that Window had is gone while Window itself is there.
    bool Gone(HWND Window);

private:
    bool FHad = false;
};
