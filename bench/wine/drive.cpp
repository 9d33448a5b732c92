// Drives a running stopwatch.exe (its window found by class) from another program, as a user
// would, and measures it:
//   drive laps N: F5, then N spaces posted to the window one at a time, each waited for until
//     the log has grown. Prints the mean time of the ten laps up to 1, 1,000, 10,000 ... (the
//     first alone) and the stopwatch's memory there.
//   drive paste SHAPE CHARS: puts CHARS characters of one SHAPE on the clipboard (line: no
//     blanks, no breaks; paragraph: words, no breaks; lines: lines of 60), selects the whole
//     log and pastes. Prints how long until the log holds them and the longest time the
//     window did not answer in between.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The log's length; the time the window took to answer goes into Longest.
LRESULT Length(HWND Log, double &Longest)
{
    DWORD_PTR Result = 0;
    const double T0 = Now();
    SendMessageTimeoutW(Log, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 3600000, &Result);
    Longest = std::max(Longest, Now() - T0);
    return static_cast<LRESULT>(Result);
}

// Posts the key and waits until the log has taken its line.
bool Press(HWND Form, HWND Log, WPARAM Key)
{
    double Longest = 0;
    const LRESULT Before = Length(Log, Longest);
    PostMessageW(Form, WM_KEYDOWN, Key, 1);
    PostMessageW(Form, WM_KEYUP, Key, 0xC0000001);
    for (const double Until = Now() + 30; Now() < Until;)
        if (Length(Log, Longest) != Before)
            return true;
    return false;
}

std::wstring Shape(const char *Name, long Chars)
{
    std::wstring Text;
    const wchar_t *Word = L"секундомер";
    for (long I = 0; static_cast<long>(Text.size()) < Chars; ++I) {
        if (!std::strcmp(Name, "line"))
            Text += static_cast<wchar_t>(L'a' + I % 26);
        else if (!std::strcmp(Name, "paragraph"))
            Text += std::wstring(Word, 1 + I % 10) + L' ';
        else
            Text += std::wstring(58, static_cast<wchar_t>(L'a' + I % 26)) + L"\r\n";
    }
    Text.resize(Chars);
    return Text;
}

bool SetClipboard(const std::wstring &Text)
{
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, (Text.size() + 1) * sizeof(wchar_t));
    if (!Block)
        return false;
    std::memcpy(GlobalLock(Block), Text.c_str(), (Text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(Block);
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool Set = SetClipboardData(CF_UNICODETEXT, Block) != nullptr;
    CloseClipboard();
    return Set;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: drive laps N | drive paste SHAPE CHARS\n");
        return 2;
    }
    HWND Form = nullptr;
    for (int Try = 0; Try < 300 && !Form; ++Try, Sleep(100))
        Form = FindWindowW(L"TForm1", nullptr);
    HWND Log = nullptr;
    EnumChildWindows(
        Form,
        [](HWND Child, LPARAM Out) {
            wchar_t Class[16];
            if (GetClassNameW(Child, Class, 16) && lstrcmpiW(Class, L"Edit") == 0) {
                *reinterpret_cast<HWND *>(Out) = Child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&Log));
    if (!Form || !Log) {
        std::fprintf(stderr, "no stopwatch window\n");
        return 1;
    }
    if (!std::strcmp(argv[1], "paste")) {
        const long Chars = argc > 3 ? std::atol(argv[3]) : 100000;
        const std::wstring Text = Shape(argv[2], Chars);
        if (!SetClipboard(Text))
            return 1;
        double Longest = 0;
        SendMessageW(Log, EM_SETSEL, 0, -1);
        const double T0 = Now();
        PostMessageW(Log, WM_PASTE, 0, 0);
        // A line a minute, for a paste cut off before it is in.
        for (double Told = T0; Length(Log, Longest) != Chars; Sleep(5))
            if (Now() - Told >= 60) {
                Told = Now();
                std::printf("after %.0f s: %ld characters in, longest without an answer %.2f s\n",
                            Told - T0, static_cast<long>(Length(Log, Longest)), Longest);
                std::fflush(stdout);
            }
        std::printf("%s %ld chars: in the log after %.2f s, longest without an answer %.2f s\n",
                    argv[2], Chars, Now() - T0, Longest);
        return 0;
    }
    const int Laps = std::atoi(argv[2]);
    DWORD Pid = 0;
    GetWindowThreadProcessId(Form, &Pid);
    HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, Pid);
    const auto RssMb = [&] {
        PROCESS_MEMORY_COUNTERS Counters{};
        GetProcessMemoryInfo(Process, &Counters, sizeof Counters);
        return Counters.WorkingSetSize / 1048576.0;
    };
    if (!Press(Form, Log, VK_F5))
        return 1;
    std::printf("lap ms rss_mb\n0 - %.1f\n", RssMb());
    double Sum = 0;
    int InSum = 0;
    for (int I = 1; I <= Laps; ++I) {
        const double T0 = Now();
        if (!Press(Form, Log, VK_SPACE)) {
            std::fprintf(stderr, "lap %d never came\n", I);
            return 1;
        }
        Sum += Now() - T0;
        ++InSum;
        for (int At = 1; At <= Laps; At *= 10)
            if (I == At) {
                std::printf("%d %.2f %.1f\n", I, 1e3 * Sum / InSum, RssMb());
                std::fflush(stdout);
            }
        if (I % 10 == 0) {
            Sum = 0;
            InSum = 0;
        }
    }
    Press(Form, Log, VK_ESCAPE);
    return 0;
}
