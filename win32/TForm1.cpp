#include "TForm1.h"

#include <algorithm>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include "Accessible.h"
#include "Colours.h"
#include "Dpi.h"
#include "Panel.h"
#include "Utf.h"
#include "core/Design.h"
#include "core/Placement.h"
#include "core/Texts.h"

TForm1 *Form1 = nullptr;

namespace
{

const wchar_t *const FormClass = L"TForm1";

// The buttons' ids follow IdBitBtn1 in the order of Design::Buttons.
const int IdTN1 = 100;
const int IdBitBtn1 = IdTN1 + 1;
const int IdMemo1 = IdBitBtn1 + static_cast<int>(Design::ButtonCount);
const int IdCheckBox1 = IdMemo1 + 1;
const int IdLabelSec = IdCheckBox1 + 1;
const int IdLabelTime = IdLabelSec + 1;
const UINT_PTR Timer1 = 1;

HWND Child(const wchar_t *Class, const wchar_t *Text, DWORD Style, HWND Parent, int Id,
           DWORD ExStyle = 0)
{
    return CreateWindowExW(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | Style, 0,
                           0, 0, 0, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void Place(HWND Window, int X, int Y, int Width, int Height)
{
    SetWindowPos(Window, nullptr, X, Y, Width > 0 ? Width : 0, Height > 0 ? Height : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect Rect(const RECT &Win)
{
    return {Win.left, Win.top, Win.right - Win.left, Win.bottom - Win.top};
}

// The work area of the screen that holds most of Window, or of the primary one without a window.
TRect WorkArea(HWND Window)
{
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(Window ? MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY),
                    &Monitor);
    return Rect(Monitor.rcWork);
}

std::wstring AboutText()
{
    // Joined, not ended, as the lines a log appends: the last one is empty.
    std::wstring Text;
    bool First = true;
    for (const std::string &Line : Texts::AboutLines(STOPWATCH_VERSION)) {
        if (!First)
            Text += L"\r\n";
        First = false;
        Text += Wide(Line);
    }
    return Text;
}

} // namespace

TForm1::TForm1(HINSTANCE Instance, const TClocks &Clocks, const TRegionalText &Regional)
    : Stopwatch(*this, Clocks, Regional), FInstance(Instance)
{
    Form1 = this;
}

TForm1::~TForm1()
{
    if (Handle)
        DestroyWindow(Handle);
    FreeResources();
    if (Form1 == this)
        Form1 = nullptr;
}

bool TForm1::Create()
{
    if (!RegisterClasses())
        return false;
    // Stays on top from the start; the check box below switches it.
    const DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD ExStyle = WS_EX_TOPMOST | WS_EX_CONTROLPARENT;
    FDpi = WindowDpi(nullptr);
    FCaption = Wide(Texts::FormCaption);
    Handle = CreateWindowExW(ExStyle, FormClass, FCaption.c_str(), Style, CW_USEDEFAULT,
                             CW_USEDEFAULT, 0, 0, nullptr, nullptr, FInstance, this);
    if (!Handle)
        return false;
    FDpi = WindowDpi(Handle);
    MakeResources();
    MakeColours();
    CreateControls();
    StyleGroupBoxes();
    // Without an owner: under Wine a topmost tooltip owned by the window keeps later changes
    // of the window's topmost state from working.
    CreateHints();
    DescribeControls();
    ApplyFonts();
    PlaceOpening(Style, ExStyle);
    Layout();
    FLastFocus = BitBtns.front();
    Stopwatch.FormCreate();
    return true;
}

bool TForm1::RegisterClasses() const
{
    if (!RegisterPanelClass(FInstance))
        return false;
    static const bool FormRegistered = [this] {
        WNDCLASSEXW Form{};
        Form.cbSize = sizeof Form;
        Form.lpfnWndProc = FormProc;
        Form.hInstance = FInstance;
        Form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        Form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Form.hIcon = LoadIconW(FInstance, L"MAINICON");
        Form.hIconSm = static_cast<HICON>(LoadImageW(FInstance, L"MAINICON", IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0));
        Form.lpszClassName = FormClass;
        return RegisterClassExW(&Form) != 0;
    }();
    return FormRegistered;
}

void TForm1::PlaceOpening(DWORD Style, DWORD ExStyle)
{
    // The client area of the design, in the work area of the primary screen.
    const RECT Outer = OuterRect(Scaled(Design::Client.Width), Scaled(Design::Client.Height), Style,
                                 ExStyle, FDpi);
    const int Width = Outer.right - Outer.left;
    const int Height = Outer.bottom - Outer.top;
    const TPoint Place = OpeningPosition(WorkArea(nullptr), Width, Height);
    SetWindowPos(Handle, nullptr, Place.X, Place.Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::CreateControls()
{
    CreateTabs();
    // Page 0, the stopwatch itself.
    Page0 = CreatePanel(TN1, BevelNone);
    CreateButtons();
    CreateDisplayAndLog();
    // Page 1, a placeholder: there is nothing to set.
    Page1 = CreatePanel(TN1, BevelNone);
    Panel4 = CreatePanel(Page1, BevelRaisedThin, Wide(Texts::Panel4).c_str());
    ShowWindow(Page1, SW_HIDE);
    CreateStrip();
}

void TForm1::CreateTabs()
{
    TN1 = Child(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPCHILDREN, Handle, IdTN1,
                WS_EX_CONTROLPARENT);
    TCITEMW Tab{};
    Tab.mask = TCIF_TEXT;
    std::wstring Caption = Wide(Texts::PageWork);
    Tab.pszText = Caption.data();
    TabCtrl_InsertItem(TN1, 0, &Tab);
    Caption = Wide(Texts::PageSettings);
    Tab.pszText = Caption.data();
    TabCtrl_InsertItem(TN1, 1, &Tab);
}

void TForm1::CreateButtons()
{
    Panel2 = CreatePanel(Page0, BevelRaised);
    for (std::size_t I = 0; I < Design::ButtonCount; ++I) {
        const Design::TButtonDesign &Button = Design::Buttons[I];
        BitBtns[I] = Child(WC_BUTTONW, Wide(Button.Caption).c_str(),
                           WS_TABSTOP | (Button.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), Panel2,
                           IdBitBtn1 + static_cast<int>(I));
    }
}

void TForm1::CreateDisplayAndLog()
{
    Panel3 = CreatePanel(Page0, BevelLowered, L"", false);
    // The label and the log come first: each control is placed below the ones made before it,
    // and the group boxes must lie beneath what they frame.
    LabelSec = Child(WC_STATICW, Wide(Texts::LabelSec).c_str(), SS_CENTER | SS_NOPREFIX, Panel3,
                     IdLabelSec);
    FLabelSec = Texts::LabelSec;
    // Word wrap needs the edit control without a horizontal scroll bar of its own; the bar is
    // added afterwards and has nothing to scroll.
    Memo1 = Child(WC_EDITW, L"",
                  WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                      ES_NOHIDESEL,
                  Panel3, IdMemo1, WS_EX_CLIENTEDGE);
    Log.Attach(Memo1);
    SetWindowTextW(Memo1, AboutText().c_str());
    ShowScrollBar(Memo1, SB_HORZ, TRUE);
    EnableScrollBar(Memo1, SB_HORZ, ESB_DISABLE_BOTH);
    GroupBox1 = Child(WC_BUTTONW, Wide(Texts::GroupBox1).c_str(), BS_GROUPBOX, Panel3, 0);
    GroupBox2 = Child(WC_BUTTONW, Wide(Texts::GroupBox2).c_str(), BS_GROUPBOX, Panel3, 0);
}

void TForm1::CreateStrip()
{
    Panel1 = CreatePanel(Handle, BevelLowered);
    CheckBox1 = Child(WC_BUTTONW, Wide(Texts::CheckBox1).c_str(), WS_TABSTOP | BS_AUTOCHECKBOX,
                      Panel1, IdCheckBox1);
    Button_SetCheck(CheckBox1, BST_CHECKED);
    // One line as wide as its text, placed at the strip's right edge (PlaceLabelTime); it sees
    // the mouse, for its tooltip.
    FLabelTime = Wide(Texts::LabelTime);
    FLabelTimeShown = FLabelTime;
    LabelTime = Child(WC_STATICW, FLabelTime.c_str(), SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY,
                      Panel1, IdLabelTime);
}

void TForm1::CreateHints()
{
    Hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, FInstance, nullptr);
    if (!Hints)
        return;
    for (std::size_t I = 0; I < Design::ButtonCount; ++I) {
        const HWND Button = BitBtns[I];
        std::wstring Text = Wide(Design::Buttons[I].Hint);
        TTTOOLINFOW Tool{};
        Tool.cbSize = sizeof Tool;
        Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        Tool.hwnd = GetParent(Button);
        Tool.uId = reinterpret_cast<UINT_PTR>(Button);
        Tool.lpszText = Text.data();
        SendMessageW(Hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
    }
    // The status clock's whole text, while the strip shows only its end.
    TTTOOLINFOW Tool{};
    Tool.cbSize = sizeof Tool;
    Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    Tool.hwnd = Panel1;
    Tool.uId = reinterpret_cast<UINT_PTR>(LabelTime);
    Tool.lpszText = FLabelTimeHint.data();
    SendMessageW(Hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
}

void TForm1::DescribeControls()
{
    // The log is named by its frame's caption; Windows would name it by the display above it.
    SetAccessibleTexts(Memo1, CaptionName(Wide(Texts::GroupBox2)));
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        SetAccessibleTexts(BitBtns[I], {}, Wide(Design::Buttons[I].Hint));
    // The status clock by its whole text, of which a narrow strip shows only the end.
    SetAccessibleTexts(LabelTime, FLabelTime);
}

void TForm1::MakeResources()
{
    FResources.Make(FInstance, FDpi);
}

void TForm1::MakeColours()
{
    FreeColours();
    FColours = ViewColours(SystemColours());
    FBrushDisplay = CreateSolidBrush(FColours.DisplayBack);
    FBrushLog = CreateSolidBrush(FColours.LogBack);
}

void TForm1::FreeColours()
{
    for (HBRUSH *Brush : {&FBrushDisplay, &FBrushLog})
        if (*Brush) {
            DeleteObject(*Brush);
            *Brush = nullptr;
        }
}

void TForm1::FreeResources()
{
    FResources.Free();
    FreeColours();
}

void TForm1::ApplyFonts()
{
    const auto Font = [](HWND Window, HFONT Face) {
        SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(Face), TRUE);
    };
    for (HWND Window : {TN1, GroupBox1, GroupBox2, CheckBox1, LabelTime})
        Font(Window, FResources.FontUi);
    Font(LabelSec, FResources.FontLabelSec);
    Font(Memo1, FResources.FontMemo);
    Font(Panel4, FResources.FontPanel4);
    if (Hints)
        Font(Hints, FResources.FontUi);
    for (std::size_t I = 0; I < Design::ButtonCount; ++I) {
        Font(BitBtns[I], FResources.FontButton);
        // An image on a button that shows text (no BS_ICON) is drawn to the left of the
        // caption, the two centred together.
        SendMessageW(BitBtns[I], BM_SETIMAGE, IMAGE_ICON,
                     reinterpret_cast<LPARAM>(FResources.Pictures[I]));
        // A few pixels between them; the margin counts where a button shows both.
        RECT Margin{Scaled(4), Scaled(1), Scaled(1), Scaled(1)};
        SendMessageW(BitBtns[I], BCM_SETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&Margin));
    }
}

// The form's geometry from Design:: at 96 dpi, scaled; the left panel, the time display and the
// status strip keep their sizes and the log takes what is left.
void TForm1::Layout()
{
    if (!TN1)
        return;
    RECT Client;
    GetClientRect(Handle, &Client);
    const int Width = Client.right;
    const int Height = Client.bottom;
    const int Strip = Scaled(Design::Panel1.Height);
    Place(TN1, 0, 0, Width, Height - Strip);
    Place(Panel1, 0, Height - Strip, Width, Strip);
    PlaceScaled(CheckBox1, Design::CheckBox1);
    PlaceLabelTime();

    RECT Page{0, 0, Width, Height - Strip};
    TabCtrl_AdjustRect(TN1, FALSE, &Page);
    const int PageWidth = Page.right - Page.left;
    const int PageHeight = Page.bottom - Page.top;
    Place(Page0, Page.left, Page.top, PageWidth, PageHeight);
    Place(Page1, Page.left, Page.top, PageWidth, PageHeight);
    Place(Panel4, 0, 0, PageWidth, PageHeight);

    const int Left = Scaled(Design::Panel2.Width);
    Place(Panel2, 0, 0, Left, PageHeight);
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        PlaceScaled(BitBtns[I], Design::Buttons[I].Rect);
    LayoutPanel3(Left, PageWidth - Left, PageHeight);
}

void TForm1::PlaceScaled(HWND Window, const TRect &Design) const
{
    Place(Window, Scaled(Design.Left), Scaled(Design.Top), Scaled(Design.Width),
          Scaled(Design.Height));
}

void TForm1::LayoutPanel3(int Left, int Width, int Height)
{
    // The label and the log lie in Panel3 beside their group boxes, not in them.
    Place(Panel3, Left, 0, Width, Height);
    const TInset Box1 = Inset(Design::Panel3, Design::GroupBox1);
    const TInset Label = Inset(Design::GroupBox1, Design::LabelSec);
    Place(GroupBox1, Scaled(Box1.Left), Scaled(Box1.Top), Width - Scaled(Box1.Left + Box1.Right),
          Scaled(Design::GroupBox1.Height));
    Place(LabelSec, Scaled(Box1.Left + Label.Left), Scaled(Box1.Top + Label.Top),
          Width - Scaled(Box1.Left + Box1.Right + Label.Left + Label.Right),
          Scaled(Design::LabelSec.Height));
    const TInset Box2 = Inset(Design::Panel3, Design::GroupBox2);
    const TInset Log = Inset(Design::GroupBox2, Design::Memo1);
    const int Height2 = Height - Scaled(Box2.Top + Box2.Bottom);
    Place(GroupBox2, Scaled(Box2.Left), Scaled(Box2.Top), Width - Scaled(Box2.Left + Box2.Right),
          Height2);
    Place(Memo1, Scaled(Box2.Left + Log.Left), Scaled(Box2.Top + Log.Top),
          Width - Scaled(Box2.Left + Box2.Right + Log.Left + Log.Right),
          Height2 - Scaled(Log.Top + Log.Bottom));
}

// Right-aligned at the strip's right edge and as wide as its text, whatever the regional format
// makes of it, but never under the check box: where the whole text does not fit, its end does,
// after an ellipsis, and the whole text is the label's tooltip.
void TForm1::PlaceLabelTime()
{
    if (!LabelTime)
        return;
    RECT Strip;
    GetClientRect(Panel1, &Strip);
    RECT Box{};
    GetWindowRect(CheckBox1, &Box);
    MapWindowPoints(nullptr, Panel1, reinterpret_cast<POINT *>(&Box), 2);
    const int Right = Strip.right - Scaled(Inset(Design::Panel1, Design::LabelTime).Right);
    const int Room = std::max(0, Right - static_cast<int>(Box.right) - Scaled(4));
    std::wstring Shown = FLabelTime;
    SIZE Text{};
    if (HDC Dc = GetDC(LabelTime)) {
        HGDIOBJ Old = SelectObject(Dc, FResources.FontUi);
        const auto Width = [&](const std::wstring &Line) {
            SIZE Size{};
            GetTextExtentPoint32W(Dc, Line.c_str(), static_cast<int>(Line.size()), &Size);
            return Size;
        };
        Text = Width(Shown);
        for (std::size_t Cut = 1; Text.cx > Room && Cut <= FLabelTime.size(); ++Cut) {
            // Neither half of a surrogate pair alone, nor a blank after the ellipsis.
            if (IS_LOW_SURROGATE(FLabelTime[Cut]) || FLabelTime[Cut] == L' ')
                continue;
            Shown = Cut < FLabelTime.size() ? L"\u2026" + FLabelTime.substr(Cut) : std::wstring();
            Text = Width(Shown);
        }
        SelectObject(Dc, Old);
        ReleaseDC(LabelTime, Dc);
    }
    if (Text.cx > Room) {
        Shown.clear();
        Text.cx = 0;
    }
    if (Shown != FLabelTimeShown) {
        FLabelTimeShown = Shown;
        SetWindowTextW(LabelTime, Shown.c_str());
        ShowLabelTimeHint(Shown == FLabelTime ? std::wstring() : FLabelTime);
    } else if (Shown != FLabelTime) {
        ShowLabelTimeHint(FLabelTime);
    }
    Place(LabelTime, Right - Text.cx, Scaled(Design::LabelTime.Top), Text.cx,
          Scaled(Design::LabelTime.Height));
}

void TForm1::KeepReachable()
{
    // A minimised window has no place on the screen, and a maximised one fills it.
    if (!Handle || IsIconic(Handle) || IsZoomed(Handle))
        return;
    RECT Frame;
    GetWindowRect(Handle, &Frame);
    const TPoint Place = ReachablePosition(WorkArea(Handle), Rect(Frame));
    if (Place.X != Frame.left || Place.Y != Frame.top)
        SetWindowPos(Handle, nullptr, Place.X, Place.Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::ShowLabelTimeHint(const std::wstring &Hint)
{
    if (!Hints || Hint == FLabelTimeHint)
        return;
    FLabelTimeHint = Hint;
    // An empty text shows no tooltip.
    TTTOOLINFOW Tool{};
    Tool.cbSize = sizeof Tool;
    Tool.hwnd = Panel1;
    Tool.uId = reinterpret_cast<UINT_PTR>(LabelTime);
    Tool.lpszText = FLabelTimeHint.data();
    SendMessageW(Hints, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&Tool));
}

void TForm1::ShowPage(int Index)
{
    HWND Shown = Index == 0 ? Page0 : Page1;
    HWND Hidden = Index == 0 ? Page1 : Page0;
    HWND Focus = GetFocus();
    if (Focus && IsChild(Hidden, Focus))
        SetFocus(TN1);
    ShowWindow(Hidden, SW_HIDE);
    ShowWindow(Shown, SW_SHOW);
}

LRESULT CALLBACK TForm1::FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L)
{
    if (Message == WM_NCCREATE) {
        auto *Create = reinterpret_cast<CREATESTRUCTW *>(L);
        auto *Form = static_cast<TForm1 *>(Create->lpCreateParams);
        Form->Handle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
    }
    auto *Form = reinterpret_cast<TForm1 *>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (!Form)
        return DefWindowProcW(Window, Message, W, L);
    return Form->Dispatch(Message, W, L);
}

LRESULT TForm1::Dispatch(UINT Message, WPARAM W, LPARAM L)
{
    switch (Message) {
    case WM_COMMAND:
        OnCommand(LOWORD(W), HIWORD(W));
        return 0;
    case WM_NOTIFY:
        OnNotify(*reinterpret_cast<const NMHDR *>(L));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (HBRUSH Brush = OnCtlColor(reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L)))
            return reinterpret_cast<LRESULT>(Brush);
        return DefWindowProcW(Handle, Message, W, L);
    case WM_SYSCOLORCHANGE:
        OnSysColorChange(W, L);
        return 0;
    case WM_SETTINGCHANGE:
        OnSettingChange(W);
        return 0;
    case WM_THEMECHANGED:
        ColoursChanged();
        return 0;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        return 0;
    case WM_TIMER:
        OnTimer(W);
        return 0;
    case WM_SIZE:
        OnSize(W);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(W), *reinterpret_cast<const RECT *>(L));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(W));
        return DefWindowProcW(Handle, Message, W, L);
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_QUERYENDSESSION:
        return FormCloseQuery();
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        return OnNcDestroy(W, L);
    default:
        return DefWindowProcW(Handle, Message, W, L);
    }
}

void TForm1::OnCommand(int Id, int Code)
{
    if (Code != BN_CLICKED)
        return;
    if (Id >= IdBitBtn1 && Id < IdBitBtn1 + static_cast<int>(Design::ButtonCount))
        (Stopwatch.*Design::Buttons[Id - IdBitBtn1].OnClick)();
    else if (Id == IdCheckBox1)
        CheckBox1Click();
}

void TForm1::OnNotify(const NMHDR &Note)
{
    if (Note.hwndFrom == TN1 && Note.code == TCN_SELCHANGE)
        ShowPage(TabCtrl_GetCurSel(TN1));
}

HBRUSH TForm1::OnCtlColor(HDC Dc, HWND Control)
{
    if (Control == LabelSec) {
        SetTextColor(Dc, FColours.DisplayText);
        SetBkColor(Dc, FColours.DisplayBack);
        return FBrushDisplay;
    }
    if (Control == Memo1) {
        SetTextColor(Dc, FColours.LogText);
        SetBkColor(Dc, FColours.LogBack);
        return FBrushLog;
    }
    if (Control == LabelTime || Control == CheckBox1 || Control == GroupBox1 ||
        Control == GroupBox2) {
        SetTextColor(Dc, FColours.FaceText);
        SetBkColor(Dc, GetSysColor(COLOR_BTNFACE));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    return nullptr;
}

void TForm1::OnSysColorChange(WPARAM W, LPARAM L)
{
    // The common controls hear of colours only from their window.
    for (HWND Control : {TN1, Hints})
        if (Control)
            SendMessageW(Control, WM_SYSCOLORCHANGE, W, L);
    ColoursChanged();
}

void TForm1::OnSettingChange(WPARAM Setting)
{
    // High contrast switched on or off, among others.
    ColoursChanged();
    // A task bar moved or grown.
    if (Setting == SPI_SETWORKAREA)
        KeepReachable();
}

void TForm1::OnDisplayChange()
{
    // A smaller screen, or one taken away.
    KeepReachable();
}

void TForm1::StyleGroupBoxes()
{
    const bool Styled =
        StyleTextReadsOn(L"Button", BP_GROUPBOX, GBS_NORMAL, GetSysColor(COLOR_BTNFACE));
    // Each change of a control's style repaints it; settings change often.
    if (Styled == FBoxesStyled)
        return;
    FBoxesStyled = Styled;
    // A style of no name is none: the control then draws without one. An empty name would be,
    // on Windows; Wine takes it for no choice at all.
    for (HWND Box : {GroupBox1, GroupBox2})
        SetWindowTheme(Box, Styled ? nullptr : L" ", Styled ? nullptr : L" ");
}

void TForm1::ColoursChanged()
{
    MakeColours();
    StyleGroupBoxes();
    PlaceLabelTime();
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::OnTimer(UINT_PTR Id)
{
    if (Id != Timer1)
        return;
    Stopwatch.Timer1Timer();
    // Gone from outside: the program ends as if the user had closed the window.
    if (FWatch.Gone(Handle))
        PostMessageW(Handle, WM_CLOSE, 0, 0);
}

void TForm1::OnSize(WPARAM Kind)
{
    // Minimised, the controls keep their places: a log squeezed to nothing would wrap its lines
    // again, all of them, for nothing.
    if (Kind != SIZE_MINIMIZED)
        Layout();
}

void TForm1::OnDpiChanged(UINT Dpi, const RECT &Suggested)
{
    FDpi = Dpi;
    MakeResources();
    ApplyFonts();
    SetWindowPos(Handle, nullptr, Suggested.left, Suggested.top, Suggested.right - Suggested.left,
                 Suggested.bottom - Suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

void TForm1::OnActivate(int State)
{
    if (State == WA_INACTIVE) {
        HWND Focus = GetFocus();
        if (Focus && IsChild(Handle, Focus))
            FLastFocus = Focus;
    }
}

void TForm1::OnSetFocus()
{
    // The window itself takes no keys: the focus goes back to the control that had it.
    if (FLastFocus && IsWindow(FLastFocus) && IsWindowVisible(FLastFocus))
        SetFocus(FLastFocus);
    else if (HWND First = BitBtns.front())
        SetFocus(IsWindowVisible(First) ? First : TN1);
}

void TForm1::OnClose()
{
    if (FormCloseQuery())
        DestroyWindow(Handle);
}

void TForm1::OnDestroy()
{
    StopTimer();
    PostQuitMessage(0);
}

LRESULT TForm1::OnNcDestroy(WPARAM W, LPARAM L)
{
    HWND Window = Handle;
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    Handle = nullptr;
    return DefWindowProcW(Window, WM_NCDESTROY, W, L);
}

std::vector<HWND> TForm1::TabOrder() const
{
    // The tab control takes the focus itself, then the shown page's controls, then the strip's.
    std::vector<HWND> Order{TN1};
    Order.insert(Order.end(), BitBtns.begin(), BitBtns.end());
    Order.push_back(Memo1);
    Order.push_back(CheckBox1);
    return Order;
}

void TForm1::CheckBox1Click()
{
    const bool OnTop = Button_GetCheck(CheckBox1) == BST_CHECKED;
    SetWindowPos(Handle, OnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TForm1::FormCloseQuery()
{
    return true;
}

void TForm1::SetLabelSec(const std::string &Text)
{
    if (Text == FLabelSec)
        return;
    FLabelSec = Text;
    SetWindowTextW(LabelSec, Wide(Text).c_str());
}

std::string TForm1::LabelSecText() const
{
    return FLabelSec;
}

void TForm1::SetLabelTime(const std::string &Text)
{
    std::wstring Wider = Wide(Text);
    if (Wider == FLabelTime)
        return;
    FLabelTime = std::move(Wider);
    SetAccessibleName(LabelTime, FLabelTime);
    PlaceLabelTime();
}

void TForm1::LogAppend(const std::string &Line)
{
    Log.Append(Wide(Line));
}

void TForm1::LogClear()
{
    Log.Clear();
}

void TForm1::SetLogReadOnly(bool ReadOnly)
{
    Log.SetReadOnly(ReadOnly);
}

void TForm1::SelectFirstPage()
{
    TabCtrl_SetCurSel(TN1, 0);
    ShowPage(0);
}

void TForm1::StartTimer(unsigned Ms)
{
    // A new interval replaces a pending tick.
    SetTimer(Handle, Timer1, Ms, nullptr);
}

void TForm1::StopTimer()
{
    KillTimer(Handle, Timer1);
}

void TForm1::RunOverdueTick()
{
    // No tick without a window: the loop may still see messages after WM_NCDESTROY.
    if (!Handle || !Stopwatch.TickIfDue())
        return;
    // The log is left to paint when the input is taken: under Wine each of its paints walks
    // all its lines.
    for (HWND Shown : {LabelSec, LabelTime})
        UpdateWindow(Shown);
}

void TForm1::SetAppTitle(const std::string &)
{
    // The task bar shows the caption, which the stopwatch sets beside this.
}

void TForm1::SetCaption(const std::string &Caption)
{
    std::wstring Text = Wide(Caption);
    if (Text == FCaption)
        return;
    FCaption = std::move(Text);
    SetWindowTextW(Handle, FCaption.c_str());
}

void TForm1::Click(TButton Button)
{
    ClickControl(BitBtns[Design::ButtonIndex(Button)]);
}

void TForm1::ClickControl(HWND Button)
{
    SendMessageW(Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Button));
}
