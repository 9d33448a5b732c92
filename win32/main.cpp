#include <windows.h>

#include <commctrl.h>

#include "Keys.h"
#include "TForm1.h"
#include "__Net.h"

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show)
{
    if (!IsFirstInstance(true))
        return 1;

    INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&Controls);

    TForm1 Window(Instance);
    if (!Window.Create())
        return 1;
    ShowWindow(Window.Handle, Show);
    UpdateWindow(Window.Handle);

    MSG Msg;
    for (;;) {
        // A paste goes on whenever nothing else waits, not even painting or a tick.
        if (Window.Log.Pasting() && !PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE)) {
            Window.Log.ContinuePaste();
            continue;
        }
        const BOOL Got = GetMessageW(&Msg, nullptr, 0, 0);
        if (Got == 0)
            break;
        if (Got == -1)
            return 1;
        if (Msg.message != WM_TIMER)
            Window.RunOverdueTick();
        // The key preview first, then the dialog keys of the window's controls.
        if (PreviewMessage(Window, Msg))
            continue;
        if (Window.Handle && IsDialogMessageW(Window.Handle, &Msg))
            continue;
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    return static_cast<int>(Msg.wParam);
}
