/*
 * Draws the bevelled panels and relays what their controls report. RegisterPanelClass has to
 * succeed first; CreatePanel then makes windows that PanelProc serves. Each window carries its own
 * bevel and font handle in its extra bytes: CreatePanel writes the bevel, WM_SETFONT the font, and
 * Paint reads both. Messages from child controls go to the root window, whose answer returns to
 * the control.
 */
#include "Panel.h"

namespace
{

const wchar_t *const PanelClass = L"TPanel";

// A panel's bevels and font, kept in its window's extra bytes.
const int PanelBevelSlot = 0;
// Slots are byte offsets: with an 8-byte LONG_PTR the bevel takes bytes 0 to 7 and the font 8 to
// 15, so cbWndExtra must cover both.
const int PanelFontSlot = sizeof(LONG_PTR);

void Paint(HWND Window)
{
    PAINTSTRUCT Paint;
    HDC Dc = BeginPaint(Window, &Paint);
    RECT R;
    GetClientRect(Window, &R);
    switch (GetWindowLongPtrW(Window, PanelBevelSlot)) {
    case BevelRaised:
        DrawEdge(Dc, &R, EDGE_RAISED, BF_RECT);
        break;
    case BevelLowered:
        DrawEdge(Dc, &R, EDGE_SUNKEN, BF_RECT);
        break;
    case BevelRaisedThin:
        DrawEdge(Dc, &R, BDR_RAISEDINNER, BF_RECT);
        break;
    default:
        break;
    }
    wchar_t Caption[128];
    if (const int Length = GetWindowTextW(Window, Caption, 128); Length > 0) {
        HGDIOBJ Old =
            SelectObject(Dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(Window, PanelFontSlot)));
        SetBkMode(Dc, TRANSPARENT);
        SetTextColor(Dc, GetSysColor(COLOR_BTNTEXT));
        // DrawEdge without BF_ADJUST leaves R whole, so the caption is centred in the full client
        // area whatever the bevel.
        DrawTextW(Dc, Caption, Length, &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(Dc, Old);
    }
    EndPaint(Window, &Paint);
}

LRESULT CALLBACK PanelProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
        // Sent, not posted, because the control waits for the result, such as the brush for
        // WM_CTLCOLORSTATIC. GA_ROOT passes over any panels in between.
        return SendMessageW(GetAncestor(Window, GA_ROOT), Message, W, L);
    case WM_SETFONT:
        // DefWindowProcW keeps no font, so the handle is stored here. It is only borrowed: whoever
        // made it frees it.
        SetWindowLongPtrW(Window, PanelFontSlot, static_cast<LONG_PTR>(W));
        if (LOWORD(L))
            InvalidateRect(Window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(Window, PanelFontSlot);
    case WM_SETTEXT: {
        const LRESULT Result = DefWindowProcW(Window, Message, W, L);
        InvalidateRect(Window, nullptr, TRUE);
        return Result;
    }
    case WM_SIZE:
        InvalidateRect(Window, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(Window);
        return 0;
    case WM_CLOSE:
        // Only the window closes; a panel, with the controls on it, is never destroyed by it.
        return 0;
    default:
        return DefWindowProcW(Window, Message, W, L);
    }
}

} // namespace

bool RegisterPanelClass(HINSTANCE Instance)
{
    WNDCLASSEXW Panel{};
    Panel.cbSize = sizeof Panel;
    Panel.hInstance = Instance;
    Panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Panel.style = CS_HREDRAW | CS_VREDRAW;
    Panel.lpfnWndProc = PanelProc;
    Panel.cbWndExtra = 2 * sizeof(LONG_PTR);
    Panel.lpszClassName = PanelClass;
    // Registration runs on the first call only; later calls return that same result, a failure
    // included.
    static const bool Registered = RegisterClassExW(&Panel) != 0;
    return Registered;
}

HWND CreatePanel(HWND Parent, TBevel Bevel, const wchar_t *Caption, bool Clip)
{
    // A control parent, so that Tab walks into its controls.
    HWND Window =
        CreateWindowExW(WS_EX_CONTROLPARENT, PanelClass, Caption,
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (Clip ? WS_CLIPCHILDREN : 0), 0,
                        0, 0, 0, Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The extra bytes start as zero, which is BevelNone, until the bevel is written.
    if (Window)
        SetWindowLongPtrW(Window, PanelBevelSlot, Bevel);
    return Window;
}
