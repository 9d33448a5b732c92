// append MODE N | paste MODE SHAPE BYTES: a bare multi-line, word-wrapped edit control of the
// log's size and font, and nothing else. MODE: wrap (the control's own word breaks), proc (a
// word-break procedure of the program's, breaking after blanks), nowrap (no word wrap).
// append: N lines like a lap's, each by EM_SETSEL + EM_REPLACESEL at the end, the window
// painted after each; prints the mean cost of the ten lines up to 10, 100, 1,000 ... (and of the
// first alone), of it the time inside EM_REPLACESEL, and the process's memory there. paste: BYTES
// of text of one SHAPE (line: no blanks, no breaks; paragraph: words, no breaks; lines: lines of
// 60) put in with one EM_REPLACESEL.
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace
{

int CALLBACK BreakAfterBlanks(LPWSTR Text, int At, int Count, int Action)
{
    const auto Blank = [&](int I) { return Text[I] == L' ' || Text[I] == L'\t'; };
    const auto Starts = [&](int I) { return I > 0 && Blank(I - 1) && !Blank(I); };
    switch (Action) {
    case WB_LEFT:
        if (At > 0)
            --At;
        while (At > 0 && !Starts(At))
            --At;
        return At;
    case WB_RIGHT:
        while (At < Count && !Starts(At))
            ++At;
        return At;
    default:
        return At < Count && Blank(At);
    }
}

void Pump()
{
    MSG Msg;
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
}

double RssMb()
{
    PROCESS_MEMORY_COUNTERS Counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
    return Counters.WorkingSetSize / 1048576.0;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: append MODE N | paste MODE SHAPE BYTES\n");
        return 2;
    }
    const std::wstring Task = argv[1], Mode = argv[2];
    const DWORD Wrap = Mode == L"nowrap" ? ES_AUTOHSCROLL | WS_HSCROLL : 0;
    HWND Edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_OVERLAPPED | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | Wrap,
                                100, 100, 182, 58, nullptr, nullptr, nullptr, nullptr);
    HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, 0, 0, 0,
                             FIXED_PITCH | FF_MODERN, L"Courier New");
    SendMessageW(Edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
    SendMessageW(Edit, EM_SETLIMITTEXT, 0, 0);
    if (Mode == L"proc")
        SendMessageW(Edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(BreakAfterBlanks));
    Pump();
    if (Task == L"append") {
        const int N = _wtoi(argv[3]);
        std::printf("line us replacesel_us rss_mb\n");
        double Sum = 0, InReplace = 0;
        int InSum = 0;
        for (int I = 1; I <= N; ++I) {
            wchar_t Line[64];
            std::swprintf(Line, 64, L"%ls%4d. 000:%02d:%02d.%02d  12:%02d:%02d",
                          I > 1 ? L"\r\n" : L"", I, I / 60 % 60, I % 60, I % 100, I / 60 % 60,
                          I % 60);
            const double T0 = Now();
            const LRESULT Length = SendMessageW(Edit, WM_GETTEXTLENGTH, 0, 0);
            SendMessageW(Edit, EM_SETSEL, Length, Length);
            SendMessageW(Edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Line));
            InReplace += Now() - T0;
            Pump();
            Sum += Now() - T0;
            ++InSum;
            for (int At = 1; At <= N; At *= 10)
                if (I == At) {
                    std::printf("%d %.0f %.0f %.1f\n", I, 1e6 * Sum / InSum,
                                1e6 * InReplace / InSum, RssMb());
                    std::fflush(stdout);
                }
            if (I % 10 == 0) {
                Sum = 0;
                InReplace = 0;
                InSum = 0;
            }
        }
    } else {
        const std::wstring Shape = argv[3];
        const long Bytes = _wtol(argv[4]);
        std::wstring Text;
        Text.reserve(Bytes + 64);
        const wchar_t *Word = L"секундомер";
        for (long I = 0; static_cast<long>(Text.size()) < Bytes; ++I) {
            if (Shape == L"line")
                Text += static_cast<wchar_t>(L'a' + I % 26);
            else if (Shape == L"paragraph")
                Text += std::wstring(Word, 1 + I % 10) + L' ';
            else
                Text += std::wstring(58, static_cast<wchar_t>(L'a' + I % 26)) + L"\r\n";
        }
        Text.resize(Bytes);
        const double T0 = Now();
        SendMessageW(Edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
        Pump();
        std::printf("%ls %ls %ld chars: %.2f s, rss %.1f MB, length %ld\n", Shape.c_str(),
                    Mode.c_str(), Bytes, Now() - T0, RssMb(),
                    static_cast<long>(SendMessageW(Edit, WM_GETTEXTLENGTH, 0, 0)));
    }
    DestroyWindow(Edit);
    return 0;
}
