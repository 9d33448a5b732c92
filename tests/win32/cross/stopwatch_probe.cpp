// Reads and pokes the running stopwatch's window from another process under the same Wine
// prefix, as a screen reader or another program can: what its controls hold and tell, and the
// answers of its window to messages. One command a run; the result goes to standard output in
// UTF-8, the exit status is 0 when the command could be carried out.
//
//   view [Char]    the log's view: its first visible line, line count, the first visible line's
//                  first character, whether its last line is in view, and the line that holds
//                  character Char
//   text Control   the control's text
//   name Control   its accessible name, description, role and state (MSAA), one line each:
//                  the role and the state as numbers
//   rect Control   its place on the screen: left top right bottom
//   picture Control  1 when the button shows a picture beside its caption, else 0
//   state          the window's state: normal, minimised or maximised
//   tip            the text of the tooltip shown now, if any
//   menu           1 while the window's thread tracks a menu, so that keys go to the menu, else 0
//   watch Ms       the display's texts for Ms milliseconds, each change on a line of its own
//   paste | undo   WM_PASTE or EM_UNDO to the log
//   send Message [Text]   a message sent to the log, and its answer: settext, replacesel (with
//                  Text), char (WM_CHAR 'x'), cut, clear, undo (WM_UNDO), emundo, unlock
//                  (EM_SETREADONLY off), paste
//   post Message   the same posted, where it takes no text; 1 when it was posted
//   setvalue Text  IAccessible::put_accValue on the log, and its result in hex
//   states Control its MSAA states that matter here, by name: readonly, focusable, focused
//   endsession     the window's answer to WM_QUERYENDSESSION
//   controls Title the visible controls of the top-level window of that title (another program's,
//                  such as the installer's), its pages' too, one line each: "enabled" or
//                  "disabled", a tab, and the control's text
//
// Controls: form, log, display, box (the check box), clock (the status strip's date and time),
// buttonN (the N-th push button, from 1, in the order the window made them).
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <oleacc.h>
#include <string>
#include <vector>

namespace
{

void Print(const std::wstring &Text)
{
    const std::wstring Line = Text + L"\n";
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Line.data(), static_cast<int>(Line.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Line.data(), static_cast<int>(Line.size()), Bytes.data(), Size,
                        nullptr, nullptr);
    DWORD Written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Bytes.data(), static_cast<DWORD>(Bytes.size()),
              &Written, nullptr);
}

int Fail(const std::wstring &Why)
{
    const std::string Bytes(Why.begin(), Why.end());
    DWORD Written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), Bytes.data(), static_cast<DWORD>(Bytes.size()),
              &Written, nullptr);
    return 1;
}

std::wstring ClassOf(HWND Window)
{
    wchar_t Class[64] = {};
    GetClassNameW(Window, Class, 64);
    return Class;
}

std::wstring TextOf(HWND Window)
{
    // Sent, so that the text comes across from the other process.
    const LRESULT Length = SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> Text(static_cast<std::size_t>(Length) + 1);
    const LRESULT Got =
        SendMessageW(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()));
    return std::wstring(Text.data(), static_cast<std::size_t>(Got));
}

BOOL CALLBACK AddWindow(HWND Window, LPARAM Data)
{
    reinterpret_cast<std::vector<HWND> *>(Data)->push_back(Window);
    return TRUE;
}

std::vector<HWND> Descendants(HWND Form)
{
    std::vector<HWND> All;
    EnumChildWindows(Form, AddWindow, reinterpret_cast<LPARAM>(&All));
    return All;
}

HWND Find(HWND Form, const std::wstring &Name)
{
    if (Name == L"form")
        return Form;
    const std::vector<HWND> All = Descendants(Form);
    const auto First = [&](auto Is) -> HWND {
        for (HWND Window : All)
            if (Is(Window))
                return Window;
        return nullptr;
    };
    const auto Type = [](HWND Window) { return GetWindowLongW(Window, GWL_STYLE) & BS_TYPEMASK; };
    HWND Log = First([](HWND W) { return ClassOf(W) == L"Edit"; });
    HWND Box = First([&](HWND W) { return ClassOf(W) == L"Button" && Type(W) == BS_AUTOCHECKBOX; });
    if (Name == L"log")
        return Log;
    if (Name == L"box")
        return Box;
    // The static beside the log, and the one beside the check box.
    const auto StaticBeside = [&](HWND Sibling) {
        return First([&](HWND W) {
            return Sibling && ClassOf(W) == L"Static" && GetParent(W) == GetParent(Sibling);
        });
    };
    if (Name == L"display")
        return StaticBeside(Log);
    if (Name == L"clock")
        return StaticBeside(Box);
    const std::wstring Button = L"button";
    if (Name.size() > Button.size() && Name.compare(0, Button.size(), Button) == 0 &&
        Name.find_first_not_of(L"0123456789", Button.size()) == std::wstring::npos) {
        int Wanted = _wtoi(Name.c_str() + Button.size());
        if (Wanted < 1)
            return nullptr;
        return First([&](HWND W) {
            return ClassOf(W) == L"Button" &&
                   (Type(W) == BS_PUSHBUTTON || Type(W) == BS_DEFPUSHBUTTON) && --Wanted == 0;
        });
    }
    return nullptr;
}

std::wstring Number(long long N)
{
    return std::to_wstring(N);
}

int View(HWND Log, const wchar_t *Char)
{
    const LRESULT First = SendMessageW(Log, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT Count = SendMessageW(Log, EM_GETLINECOUNT, 0, 0);
    const LRESULT FirstChar = SendMessageW(Log, EM_LINEINDEX, First < Count ? First : Count - 1, 0);
    // The last line's top and the height of a line, from the characters' places in the client
    // area; a line is in view when all of it lies inside.
    const LRESULT LastChar = SendMessageW(Log, EM_LINEINDEX, Count - 1, 0);
    const LRESULT LastAt = SendMessageW(Log, EM_POSFROMCHAR, LastChar, 0);
    const LRESULT FirstAt = SendMessageW(Log, EM_POSFROMCHAR, FirstChar, 0);
    int LineHeight = 0;
    if (Count > 1) {
        const LRESULT Next =
            SendMessageW(Log, EM_LINEINDEX, (First < Count - 1 ? First : Count - 2) + 1, 0);
        const LRESULT Here =
            SendMessageW(Log, EM_LINEINDEX, First < Count - 1 ? First : Count - 2, 0);
        LineHeight = static_cast<short>(HIWORD(SendMessageW(Log, EM_POSFROMCHAR, Next, 0))) -
                     static_cast<short>(HIWORD(SendMessageW(Log, EM_POSFROMCHAR, Here, 0)));
    }
    RECT Client{};
    GetClientRect(Log, &Client);
    const int LastTop = static_cast<short>(HIWORD(LastAt));
    const bool LastInView =
        LastAt != -1 && LineHeight > 0 && LastTop >= 0 && LastTop + LineHeight <= Client.bottom;
    std::wstring Out = L"first=" + Number(First) + L" count=" + Number(Count) + L" firstchar=" +
                       Number(FirstChar) + L" lastinview=" + (LastInView ? L"1" : L"0") +
                       L" firsttop=" + Number(static_cast<short>(HIWORD(FirstAt))) +
                       L" lineheight=" + Number(LineHeight) + L" height=" + Number(Client.bottom);
    if (Char)
        Out += L" lineofchar=" + Number(SendMessageW(Log, EM_LINEFROMCHAR, _wtoi(Char), 0));
    Print(Out);
    return 0;
}

int Name(HWND Control)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return Fail(L"no COM");
    IAccessible *Object = nullptr;
    const HRESULT Got =
        AccessibleObjectFromWindow(Control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void **>(&Object));
    if (FAILED(Got) || !Object)
        return Fail(L"no accessible object");
    VARIANT Self;
    VariantInit(&Self);
    Self.vt = VT_I4;
    Self.lVal = CHILDID_SELF;
    const auto Text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, BSTR *)) {
        BSTR Value = nullptr;
        std::wstring Result;
        if (SUCCEEDED((Object->*Get)(Self, &Value)) && Value)
            Result.assign(Value, SysStringLen(Value));
        SysFreeString(Value);
        return Result;
    };
    Print(Text(&IAccessible::get_accName));
    Print(Text(&IAccessible::get_accDescription));
    const auto Number = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*Get)(VARIANT, VARIANT *)) {
        VARIANT Value;
        VariantInit(&Value);
        std::wstring Result = L"-";
        if (SUCCEEDED((Object->*Get)(Self, &Value)) && Value.vt == VT_I4)
            Result = std::to_wstring(Value.lVal);
        VariantClear(&Value);
        return Result;
    };
    Print(Number(&IAccessible::get_accRole));
    Print(Number(&IAccessible::get_accState));
    Object->Release();
    CoUninitialize();
    return 0;
}

// The object Control answers with, or null; COM is started for it.
IAccessible *AccessibleOf(HWND Control)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return nullptr;
    IAccessible *Object = nullptr;
    const HRESULT Got =
        AccessibleObjectFromWindow(Control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void **>(&Object));
    return SUCCEEDED(Got) ? Object : nullptr;
}

VARIANT Self()
{
    VARIANT Child;
    VariantInit(&Child);
    Child.vt = VT_I4;
    Child.lVal = CHILDID_SELF;
    return Child;
}

int SetValue(HWND Control, const wchar_t *Text)
{
    IAccessible *Object = AccessibleOf(Control);
    if (!Object)
        return Fail(L"no accessible object");
    BSTR Value = SysAllocString(Text ? Text : L"");
    const HRESULT Result = Object->put_accValue(Self(), Value);
    SysFreeString(Value);
    Object->Release();
    wchar_t Hex[16];
    wsprintfW(Hex, L"%08lx", static_cast<unsigned long>(Result));
    Print(Hex);
    return 0;
}

int States(HWND Control)
{
    IAccessible *Object = AccessibleOf(Control);
    if (!Object)
        return Fail(L"no accessible object");
    VARIANT State;
    VariantInit(&State);
    const HRESULT Got = Object->get_accState(Self(), &State);
    Object->Release();
    if (FAILED(Got) || State.vt != VT_I4)
        return Fail(L"no state");
    std::wstring Names;
    const struct {
        LONG Bit;
        const wchar_t *Name;
    } Known[] = {{STATE_SYSTEM_READONLY, L"readonly"},
                 {STATE_SYSTEM_FOCUSABLE, L"focusable"},
                 {STATE_SYSTEM_FOCUSED, L"focused"}};
    for (const auto &K : Known)
        if (State.lVal & K.Bit)
            Names += (Names.empty() ? L"" : L" ") + std::wstring(K.Name);
    Print(Names);
    return 0;
}

// What the log is told to do, by name: the message, its arguments, whether it carries text.
bool EditMessage(const std::wstring &Name, UINT &Message, WPARAM &W, bool &Text)
{
    const struct {
        const wchar_t *Name;
        UINT Message;
        WPARAM W;
        bool Text;
    } Known[] = {{L"settext", WM_SETTEXT, 0, true}, {L"replacesel", EM_REPLACESEL, TRUE, true},
                 {L"char", WM_CHAR, L'x', false},   {L"cut", WM_CUT, 0, false},
                 {L"clear", WM_CLEAR, 0, false},    {L"undo", WM_UNDO, 0, false},
                 {L"emundo", EM_UNDO, 0, false},    {L"unlock", EM_SETREADONLY, FALSE, false},
                 {L"paste", WM_PASTE, 0, false}};
    for (const auto &K : Known)
        if (Name == K.Name) {
            Message = K.Message;
            W = K.W;
            Text = K.Text;
            return true;
        }
    return false;
}

int Tip(HWND Form)
{
    DWORD Process = 0;
    GetWindowThreadProcessId(Form, &Process);
    std::vector<HWND> All;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&All));
    std::wstring Text;
    for (HWND Window : All) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(Window, &Owner);
        if (Owner == Process && IsWindowVisible(Window) && ClassOf(Window) == L"tooltips_class32")
            Text = TextOf(Window);
    }
    Print(Text);
    return 0;
}

int Watch(HWND Display, int Ms)
{
    const ULONGLONG End = GetTickCount64() + static_cast<ULONGLONG>(Ms);
    std::wstring Last;
    while (GetTickCount64() < End) {
        const std::wstring Now = TextOf(Display);
        if (Now != Last)
            Print(Now);
        Last = Now;
        Sleep(2);
    }
    return 0;
}

} // namespace

namespace
{

int Controls(const wchar_t *Title)
{
    HWND Window = FindWindowW(nullptr, Title);
    if (!Window)
        return Fail(L"no such window");
    std::vector<HWND> Children;
    EnumChildWindows(Window, AddWindow, reinterpret_cast<LPARAM>(&Children));
    for (HWND Child : Children) {
        if (!IsWindowVisible(Child))
            continue;
        // With a time limit: another program may be busy, and the answer is then "no text".
        wchar_t Text[512] = {};
        DWORD_PTR Got = 0;
        if (!SendMessageTimeoutW(Child, WM_GETTEXT, std::size(Text), reinterpret_cast<LPARAM>(Text),
                                 SMTO_ABORTIFHUNG, 5000, &Got))
            Got = 0;
        Print((IsWindowEnabled(Child) ? L"enabled\t" : L"disabled\t") +
              std::wstring(Text, std::min<std::size_t>(Got, std::size(Text) - 1)));
    }
    return 0;
}

} // namespace

int wmain(int Count, wchar_t **Args)
{
    if (Count < 2)
        return Fail(L"usage: stopwatch_probe command [argument]");
    const std::wstring Command = Args[1];
    const wchar_t *Argument = Count > 2 ? Args[2] : nullptr;
    if (Command == L"controls")
        return Argument ? Controls(Argument) : Fail(L"no title");
    HWND Form = FindWindowW(L"TForm1", nullptr);
    if (!Form)
        return Fail(L"no stopwatch window");
    const auto Control = [&](const wchar_t *Which) { return Which ? Find(Form, Which) : nullptr; };
    if (Command == L"view") {
        HWND Log = Control(L"log");
        return Log ? View(Log, Argument) : Fail(L"no log");
    }
    if (Command == L"state") {
        Print(IsIconic(Form) ? L"minimised" : IsZoomed(Form) ? L"maximised" : L"normal");
        return 0;
    }
    if (Command == L"tip")
        return Tip(Form);
    if (Command == L"menu") {
        GUITHREADINFO Info{};
        Info.cbSize = sizeof Info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(Form, nullptr), &Info))
            return Fail(L"no thread information");
        Print(Info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE) ? L"1" : L"0");
        return 0;
    }
    if (Command == L"endsession") {
        Print(Number(SendMessageW(Form, WM_QUERYENDSESSION, 0, 0)));
        return 0;
    }
    if (Command == L"paste" || Command == L"undo") {
        HWND Log = Control(L"log");
        if (!Log)
            return Fail(L"no log");
        Print(Number(SendMessageW(Log, Command == L"paste" ? WM_PASTE : EM_UNDO, 0, 0)));
        return 0;
    }
    if (Command == L"send" || Command == L"post") {
        HWND Log = Control(L"log");
        UINT Message = 0;
        WPARAM W = 0;
        bool Text = false;
        if (!Log || !Argument || !EditMessage(Argument, Message, W, Text))
            return Fail(L"no log, or no such message");
        const wchar_t *Given = Count > 3 ? Args[3] : L"";
        if (Command == L"post") {
            if (Text)
                return Fail(L"a message with text is only sent");
            Print(Number(PostMessageW(Log, Message, W, 0)));
        } else {
            Print(
                Number(SendMessageW(Log, Message, W, Text ? reinterpret_cast<LPARAM>(Given) : 0)));
        }
        return 0;
    }
    if (Command == L"setvalue") {
        HWND Log = Control(L"log");
        return Log ? SetValue(Log, Argument) : Fail(L"no log");
    }
    if (Command == L"watch") {
        HWND Display = Control(L"display");
        return Display && Argument ? Watch(Display, _wtoi(Argument)) : Fail(L"no display");
    }
    HWND Window = Control(Argument);
    if (!Window)
        return Fail(L"no such control");
    if (Command == L"text") {
        Print(TextOf(Window));
        return 0;
    }
    if (Command == L"name")
        return Name(Window);
    if (Command == L"states")
        return States(Window);
    if (Command == L"picture") {
        Print(SendMessageW(Window, BM_GETIMAGE, IMAGE_ICON, 0) ? L"1" : L"0");
        return 0;
    }
    if (Command == L"rect") {
        RECT R{};
        GetWindowRect(Window, &R);
        Print(Number(R.left) + L" " + Number(R.top) + L" " + Number(R.right) + L" " +
              Number(R.bottom));
        return 0;
    }
    return Fail(L"unknown command");
}
