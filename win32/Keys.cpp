#include "Keys.h"

#include <commctrl.h>

#include "TForm1.h"
#include "core/Design.h"
#include "core/Enter.h"

uint32_t ShiftState()
{
    uint32_t Shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        Shift |= 1;
    if (GetKeyState(VK_MENU) < 0)
        Shift |= 2;
    if (GetKeyState(VK_CONTROL) < 0)
        Shift |= 4;
    return Shift;
}

bool IsPushButton(HWND Window)
{
    wchar_t Class[16];
    if (!GetClassNameW(Window, Class, 16) || lstrcmpiW(Class, WC_BUTTONW) != 0)
        return false;
    const LONG_PTR Type = GetWindowLongPtrW(Window, GWL_STYLE) & BS_TYPEMASK;
    return Type == BS_PUSHBUTTON || Type == BS_DEFPUSHBUTTON;
}

HWND NextTabStop(std::span<const HWND> Order, HWND From, bool Back)
{
    const int Count = static_cast<int>(Order.size());
    int At = -1;
    for (int I = 0; I < Count; ++I)
        if (Order[I] == From)
            At = I;
    if (At < 0)
        At = Back ? 0 : Count - 1;
    for (int Step = 1; Step <= Count; ++Step) {
        const HWND Next = Order[(At + (Back ? Count - Step : Step)) % Count];
        if (Next && IsWindowVisible(Next) && IsWindowEnabled(Next))
            return Next;
    }
    return nullptr;
}

namespace
{

// Alt+F4, with which Windows closes the window that has the focus. As the default window
// procedure reads it: F4 as a system key, Alt held; with Ctrl held as well it comes as an
// ordinary key.
bool IsCloseCommand(const MSG &Msg)
{
    return Msg.message == WM_SYSKEYDOWN && Msg.wParam == VK_F4 &&
           (HIWORD(Msg.lParam) & KF_ALTDOWN) != 0;
}

// Enter, after the key handler has let it pass: a new line in the log, the focused button's
// click, else the default button's.
bool PreviewEnter(TForm1 &Form, HWND Focus)
{
    const TFocusKind Kind = Focus == Form.Memo1 ? TFocusKind::Log
                            : Focus && IsPushButton(Focus) && IsChild(Form.Handle, Focus)
                                ? TFocusKind::PushButton
                                : TFocusKind::Other;
    switch (EnterAction(Kind, ShiftState(), TabCtrl_GetCurSel(Form.TN1))) {
    case TEnterAction::PassOn:
        return false;
    case TEnterAction::ClickFocused:
        Form.ClickControl(Focus);
        break;
    case TEnterAction::ClickDefault:
        Form.ClickControl(Form.BitBtns[Design::DefaultButton()]);
        break;
    case TEnterAction::Nothing:
        break;
    }
    return true;
}

// Tab moves on from every control, the log included, which would otherwise take the tab;
// Ctrl+Tab goes to the next or the previous page, as in every tabbed dialog.
void PreviewTab(TForm1 &Form, HWND Focus, bool Ctrl)
{
    const bool Back = GetKeyState(VK_SHIFT) < 0;
    if (!Ctrl) {
        if (HWND Next = NextTabStop(Form.TabOrder(), Focus, Back))
            SetFocus(Next);
        return;
    }
    const int Count = TabCtrl_GetItemCount(Form.TN1);
    if (Count > 0) {
        const int Page = (TabCtrl_GetCurSel(Form.TN1) + (Back ? Count - 1 : 1)) % Count;
        TabCtrl_SetCurSel(Form.TN1, Page);
        Form.ShowPage(Page);
    }
}

// The keys that a dialog would route; true when the key goes no further.
bool PreviewDialogKey(TForm1 &Form, WPARAM Key)
{
    HWND Focus = GetFocus();
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (Key) {
    case VK_RETURN:
        return PreviewEnter(Form, Focus);
    case VK_TAB:
        PreviewTab(Form, Focus, Ctrl);
        return true;
    case 'A':
        // Select all in the log, which the edit control of Windows 7 does not do itself.
        if (Ctrl && Focus == Form.Memo1) {
            SendMessageW(Form.Memo1, EM_SETSEL, 0, -1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

bool PreviewMessage(TForm1 &Form, MSG &Msg)
{
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN && Msg.message != WM_CLOSE)
        return false;
    const HWND Handle = Form.Handle;
    if (!Handle || (Msg.hwnd != Handle && !IsChild(Handle, Msg.hwnd)))
        return false;
    // Only the window itself closes. A multi-line edit control posts WM_CLOSE to its parent on
    // Esc when a dialog manager drives it; a child would take it as its own and be destroyed.
    if (Msg.message == WM_CLOSE)
        return Msg.hwnd != Handle;
    // Alt+F4 is Windows' own close command, as the title bar's close button: it closes the
    // window in a run too, and takes no lap. Alt before it is a key like any other.
    if (IsCloseCommand(Msg)) {
        PostMessageW(Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    // Virtual-key codes are those the stopwatch knows; none of them is 0.
    uint16_t Key = static_cast<uint16_t>(Msg.wParam);
    Form.Stopwatch.FormKeyDown(Msg.hwnd, Key, ShiftState());
    if (Key == 0)
        return true;
    return Msg.message == WM_KEYDOWN && PreviewDialogKey(Form, Msg.wParam);
}
