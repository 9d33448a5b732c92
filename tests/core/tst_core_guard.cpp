// The single-instance guard's naming and its messages, for Linux and Windows paths alike.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/Guard.h"

#include <string>
#include <string_view>

namespace
{

constexpr std::string_view Posix = "/";
constexpr std::string_view Windows = "\\/:";

} // namespace

TEST_CASE("InstanceName: the file-name part less its last extension, a leading dot kept")
{
    struct TRow {
        const char *Name;
        std::string_view Path;
        std::string_view Separators;
        std::string Expected;
    };
    const TRow Rows[] = {
        {"plain", "/usr/bin/stopwatch", Posix, "stopwatch"},
        {"extension", "/opt/stopwatch.exe", Posix, "stopwatch"},
        {"last extension only", "/opt/a.b.exe", Posix, "a.b"},
        {"case kept", "/opt/StopWatch.EXE", Posix, "StopWatch"},
        {"dotted directory, no extension", "/opt/v1.2/stopwatch", Posix, "stopwatch"},
        {"hidden file", "/opt/.clock", Posix, ".clock"},
        {"hidden with extension", "/opt/.clock.exe", Posix, ".clock"},
        {"trailing dot", "/opt/stopwatch.", Posix, "stopwatch"},
        {"bare name", "stopwatch.exe", Posix, "stopwatch"},
        {"blanks and quotes", "/opt/my \"fast\" watch.bin", Posix, "my \"fast\" watch"},
        {"cyrillic", "/opt/секундомер.exe", Posix, "секундомер"},
        // A backslash is an ordinary character in a Linux file name.
        {"backslash on Linux", "/tmp/C:\\Tools\\a.b.exe", Posix, "C:\\Tools\\a.b"},
        {"Windows path", "C:\\Program Files\\Секундомер\\stopwatch.exe", Windows, "stopwatch"},
        {"Windows dotted folder", "C:\\Tools\\v1.2\\stopwatch", Windows, "stopwatch"},
        {"Windows forward slashes", "C:/Tools/a.b.exe", Windows, "a.b"},
        {"drive only", "D:stopwatch.exe", Windows, "stopwatch"},
        {"network share", "\\\\server\\share\\.clock", Windows, ".clock"},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(InstanceName(Row.Path, Row.Separators) == Row.Expected);
    }
}

TEST_CASE("The default separators are the platform's")
{
#if defined(_WIN32)
    CHECK(InstanceName("C:\\Tools\\a.b.exe") == "a.b");
    CHECK(InstanceMessage(TInstanceCheck::AlreadyRunning, "C:\\Tools\\a.b.exe") ==
          "Одна копия приложения : \"a.b.exe\" - уже работает");
#else
    CHECK(InstanceName("/opt/a.b.exe") == "a.b");
    CHECK(InstanceName("C:\\Tools\\a.b.exe") == "C:\\Tools\\a.b");
#endif
}

TEST_CASE("The refusal names the file with its extension; a failure has its own words")
{
    struct TRow {
        const char *Name;
        TInstanceCheck Check;
        std::string_view Path;
        std::string_view Separators;
        std::string Expected;
    };
    const TRow Rows[] = {
        {"running", TInstanceCheck::AlreadyRunning, "/opt/a.b.exe", Posix,
         "Одна копия приложения : \"a.b.exe\" - уже работает"},
        {"running, hidden", TInstanceCheck::AlreadyRunning, "/opt/.clock", Posix,
         "Одна копия приложения : \".clock\" - уже работает"},
        {"running, quotes in the name", TInstanceCheck::AlreadyRunning, "/opt/my \"fast\" watch",
         Posix, "Одна копия приложения : \"my \"fast\" watch\" - уже работает"},
        {"running, Windows path", TInstanceCheck::AlreadyRunning,
         "C:\\Program Files\\Секундомер\\Секундомер.exe", Windows,
         "Одна копия приложения : \"Секундомер.exe\" - уже работает"},
        {"failed", TInstanceCheck::Failed, "/opt/a.b.exe", Posix, "Ошибка выделения памяти"},
        {"first: nothing to say", TInstanceCheck::First, "/opt/a.b.exe", Posix, ""},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(InstanceMessage(Row.Check, Row.Path, Row.Separators) == Row.Expected);
    }
}
