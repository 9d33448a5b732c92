// A stand-in for the program in the installer's tests: a window of the program's class, titled
// "stand-in", that takes its time to close. Asked to close, it ends Ms milliseconds later (its
// argument, 3000 if none), answering meanwhile, as a program that saves its work first.
#include <windows.h>

#include <cwchar>

namespace
{

UINT CloseDelay = 3000;
constexpr UINT_PTR CloseTimer = 1;

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_CLOSE:
        // Asked again while closing: the first request's time stands.
        SetTimer(Window, CloseTimer, CloseDelay, nullptr);
        return 0;
    case WM_TIMER:
        if (W == CloseTimer)
            DestroyWindow(Window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window, Message, W, L);
    }
}

} // namespace

int wmain(int Count, wchar_t **Args)
{
    if (Count > 1)
        CloseDelay = static_cast<UINT>(std::wcstoul(Args[1], nullptr, 10));
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSW Class{};
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = L"TForm1";
    if (!RegisterClassW(&Class))
        return 1;
    const HWND Window =
        CreateWindowW(L"TForm1", L"stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                      CW_USEDEFAULT, 300, 200, nullptr, nullptr, Instance, nullptr);
    if (!Window)
        return 1;
    MSG Msg;
    while (GetMessageW(&Msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    return 0;
}
