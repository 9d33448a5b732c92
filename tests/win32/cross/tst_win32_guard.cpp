// The guard's named object under Wine: each name its own object, whatever the ANSI code page
// can spell, names that differ only in letter case one object, and a refused start holds
// nothing.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "__Net.h"

namespace
{

// Closes the first copy's handle when a case ends.
struct THeld {
    HANDLE Handle = nullptr;
    ~THeld()
    {
        if (Handle)
            CloseHandle(Handle);
    }
};

} // namespace

TEST_CASE("names no single-byte code page spells are still told apart")
{
    // Equal lengths, so that spelt as '?' they would be one name. No ANSI code page has both
    // the Cyrillic and the Greek letters.
    const std::pair<const wchar_t *, const wchar_t *> Pairs[] = {
        {L"секунд", L"минуты"},
        {L"χρόνος", L"στιγμή"},
    };
    for (const auto &[A, B] : Pairs) {
        THeld First, Other;
        CHECK(TakeInstance(A, First.Handle) == TInstanceCheck::First);
        CHECK(TakeInstance(B, Other.Handle) == TInstanceCheck::First);
        CHECK(First.Handle != nullptr);
        CHECK(Other.Handle != nullptr);
        // The same name again is refused, as a second copy is.
        THeld Second;
        CHECK(TakeInstance(A, Second.Handle) == TInstanceCheck::AlreadyRunning);
        CHECK(Second.Handle == nullptr);
    }
}

TEST_CASE("names that differ only in letter case are one program, as Windows' file names are")
{
    struct TRow {
        const wchar_t *Running, *Started;
        TInstanceCheck Check;
    };
    const TRow Rows[] = {
        {L"stopwatch", L"STOPWATCH", TInstanceCheck::AlreadyRunning},
        {L"STOPWATCH", L"stopwatch", TInstanceCheck::AlreadyRunning},
        {L"stopwatch", L"StopWatch", TInstanceCheck::AlreadyRunning},
        {L"секундомер", L"СЕКУНДОМЕР", TInstanceCheck::AlreadyRunning},
        {L"Ёлка", L"ёЛКА", TInstanceCheck::AlreadyRunning},
        // Different letters stay apart.
        {L"stopwatch", L"stopwatch2", TInstanceCheck::First},
        {L"стоп", L"CTOП", TInstanceCheck::First}, // Latin C, T, O
    };
    for (std::size_t I = 0; I < std::size(Rows); ++I) {
        const TRow &Row = Rows[I];
        INFO("row ", I + 1);
        THeld First, Second;
        REQUIRE(TakeInstance(Row.Running, First.Handle) == TInstanceCheck::First);
        CHECK(TakeInstance(Row.Started, Second.Handle) == Row.Check);
        CHECK((Second.Handle != nullptr) == (Row.Check == TInstanceCheck::First));
    }
}

TEST_CASE("a refused start keeps nothing alive")
{
    const std::wstring Name = L"stopwatch-guard-test";
    HANDLE First = nullptr;
    REQUIRE(TakeInstance(Name, First) == TInstanceCheck::First);
    // A second copy, refused, whose box would still be open.
    HANDLE Refused = nullptr;
    CHECK(TakeInstance(Name, Refused) == TInstanceCheck::AlreadyRunning);
    CHECK(Refused == nullptr);
    // The first copy ends: the object goes with it, though the refused copy runs on.
    CloseHandle(First);
    THeld Next;
    CHECK(TakeInstance(Name, Next.Handle) == TInstanceCheck::First);
}

TEST_CASE("the executable's path is found whole")
{
    const std::wstring Path = ExePath();
    REQUIRE(Path.size() > 4);
    CHECK(Path.substr(Path.size() - 4) == L".exe");
    CHECK(GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES);
}
