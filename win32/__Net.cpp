#include "__Net.h"

#include "Utf.h"

#include <string>

std::wstring ExePath()
{
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0)
            return {};
        if (Length < Path.size()) {
            Path.resize(Length);
            return Path;
        }
        Path.resize(Path.size() * 2);
    }
}

namespace
{

// Raises the message box into the topmost band as it is activated. MB_TOPMOST alone leaves it
// below the running copy's topmost window under Wine.
LRESULT CALLBACK RaiseBox(int Code, WPARAM W, LPARAM L)
{
    if (Code == HCBT_ACTIVATE) {
        HWND Box = reinterpret_cast<HWND>(W);
        SetWindowPos(Box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return CallNextHookEx(nullptr, Code, W, L);
}

// The name in capitals.
std::wstring FoldedName(const std::wstring &Name)
{
    // The invariant locale, so that the fold is the same whatever the user's language (no
    // Turkish dotless i).
    const int Length =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Name.c_str(),
                      static_cast<int>(Name.size()), nullptr, 0, nullptr, nullptr, 0);
    if (Length <= 0)
        return Name;
    std::wstring Folded(static_cast<std::size_t>(Length), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Name.c_str(),
                      static_cast<int>(Name.size()), Folded.data(), Length, nullptr, nullptr,
                      0) != Length)
        return Name;
    return Folded;
}

// The text as the box draws it. The box breaks lines only at blanks, and grows with a longer
// piece, past the screen's edge: a name without blanks is broken into lines of Longest
// characters (a surrogate pair kept whole). Windows lays out the directional isolates around
// the name as the invisible controls they are; Wine's GDI has no glyph for them and draws two
// boxes, so there they are left out.
std::wstring BoxText(const std::wstring &Text, std::size_t Longest = 64)
{
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool Wine = Ntdll && GetProcAddress(Ntdll, "wine_get_version");
    std::wstring Out;
    std::size_t Run = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const wchar_t C = Text[I];
        if (Wine && (C == L'\u2068' || C == L'\u2069'))
            continue;
        if (C == L' ' || C == L'\n') {
            Run = 0;
        } else if (Run >= Longest && !(C >= 0xDC00 && C <= 0xDFFF)) {
            Out += L'\n';
            Run = 0;
        }
        Out += C;
        if (C != L' ' && C != L'\n')
            ++Run;
    }
    return Out;
}

} // namespace

TInstanceCheck TakeInstance(const std::wstring &Name, HANDLE &Handle)
{
    Handle = nullptr;
    // Windows' file names ignore letter case, so STOPWATCH.EXE is the same program as
    // stopwatch.exe: the object is named after the folded name. The wide call: the ANSI one
    // spells every letter its code page lacks as '?', so that two such names would become one
    // object and block each other.
    HANDLE Mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32,
                                        FoldedName(Name).c_str());
    if (!Mapping)
        return TInstanceCheck::Failed;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(Mapping);
        return TInstanceCheck::AlreadyRunning;
    }
    Handle = Mapping;
    return TInstanceCheck::First;
}

bool IsFirstInstance(bool ShowMessages)
{
    const std::string Path = Narrow(ExePath());
    const std::wstring Name = Wide(InstanceName(Path));
    // Deliberately never closed: the system removes the object when this process ends,
    // however it ends, and a later start succeeds again.
    HANDLE Handle = nullptr;
    const TInstanceCheck Check = Name.empty() ? TInstanceCheck::Failed : TakeInstance(Name, Handle);
    if (Check == TInstanceCheck::First)
        return true;
    if (ShowMessages) {
        // Topmost, or it would open behind the running copy's window, which stays on top.
        HHOOK Hook = SetWindowsHookExW(WH_CBT, RaiseBox, nullptr, GetCurrentThreadId());
        MessageBoxW(nullptr, BoxText(Wide(InstanceMessage(Check, Path))).c_str(), Name.c_str(),
                    MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
        if (Hook)
            UnhookWindowsHookEx(Hook);
    }
    return false;
}
