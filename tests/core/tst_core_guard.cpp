// The single-instance guard's naming and its messages, for Linux and Windows paths alike.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/Guard.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Each string is a set of single characters, any of which ends the directory part. Passing the set
// explicitly lets the rules of both platforms be checked on either one.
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
    // The directory has to go before the extension is looked for: searching all of
    // "/opt/v1.2/stopwatch" for its last dot would leave "/opt/v1". Within the file name a dot
    // counts only past the first position, so ".clock.exe" loses ".exe" while ".clock" stays
    // whole.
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
          "Одна копия приложения : \"\u2068a.b.exe\u2069\" - уже работает");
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
        std::string Path;
        std::string_view Separators;
        std::string Expected;
    };
    const std::string Long(251, 'n');
    const TRow Rows[] = {
        {"running", TInstanceCheck::AlreadyRunning, "/opt/a.b.exe", Posix,
         "Одна копия приложения : \"\u2068a.b.exe\u2069\" - уже работает"},
        {"running, hidden", TInstanceCheck::AlreadyRunning, "/opt/.clock", Posix,
         "Одна копия приложения : \"\u2068.clock\u2069\" - уже работает"},
        {"running, quotes in the name", TInstanceCheck::AlreadyRunning, "/opt/my \"fast\" watch",
         Posix, "Одна копия приложения : \"\u2068my \"fast\" watch\u2069\" - уже работает"},
        {"running, Windows path", TInstanceCheck::AlreadyRunning,
         "C:\\Program Files\\Секундомер\\Секундомер.exe", Windows,
         "Одна копия приложения : \"\u2068Секундомер.exe\u2069\" - уже работает"},
        // A right-to-left override in the name ends at the isolate's end: the words after it
        // keep their order.
        {"running, right-to-left override", TInstanceCheck::AlreadyRunning,
         "/opt/name\u202eevil.exe", Posix,
         "Одна копия приложения : \"\u2068name\u202eevil.exe\u2069\" - уже работает"},
        {"running, an isolate's end in the name", TInstanceCheck::AlreadyRunning,
         "/opt/a\u2069\u202eb", Posix,
         "Одна копия приложения : \"\u2068a\u2069\u202eb\u2069\" - уже работает"},
        {"running, right-to-left letters", TInstanceCheck::AlreadyRunning, "/opt/שעון.exe", Posix,
         "Одна копия приложения : \"\u2068שעון.exe\u2069\" - уже работает"},
        {"running, a 255-byte name, whole", TInstanceCheck::AlreadyRunning, "/opt/" + Long + ".bin",
         Posix, "Одна копия приложения : \"\u2068" + Long + ".bin\u2069\" - уже работает"},
        {"failed", TInstanceCheck::Failed, "/opt/a.b.exe", Posix, "Ошибка выделения памяти"},
        {"first: nothing to say", TInstanceCheck::First, "/opt/a.b.exe", Posix, ""},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(InstanceMessage(Row.Check, Row.Path, Row.Separators) == Row.Expected);
    }
}

TEST_CASE("LockFileName: the name itself while it fits, its start and a hash beyond")
{
    // The lengths sit around two limits. A hashed lock is 233 + 1 + 16 + 5 = 255 bytes, which
    // makes 233 the longest start that fits. A name of 250 bytes is the longest that would still
    // fit with ".lock" added.
    const std::string A233(233, 'a');
    const std::string A234(234, 'a');
    const std::string A250(250, 'a');
    const std::string A251(251, 'a');
    const std::string A255(255, 'a');
    // Cyrillic letters are two bytes each: 127 of them and a Latin letter make 255 bytes.
    std::string Cyrillic;
    for (int I = 0; I < 127; ++I)
        Cyrillic += "ж";
    Cyrillic += "x";
    struct TRow {
        const char *Name;
        std::string Instance;
        std::string Start; // what the lock's name begins with
        bool Whole;        // the lock is the name and ".lock"
    };
    const TRow Rows[] = {
        {"one byte", "a", "a", true},
        {"200 bytes", std::string(200, 's'), std::string(200, 's'), true},
        {"233 bytes, the longest kept whole", A233, A233, true},
        {"234 bytes", A234, A233, false},
        // It would fit with ".lock", but could then be the lock of a longer name.
        {"250 bytes", A250, A233, false},
        {"251 bytes", A251, std::string(233, 'a'), false},
        {"255 bytes", A255, std::string(233, 'a'), false},
        {"not UTF-8", "sw\xff", "sw\xff", true},
        {"cp1251", "\xd1\xe5\xea\xf3\xed\xe4\xee\xec\xe5\xf0",
         "\xd1\xe5\xea\xf3\xed\xe4\xee\xec\xe5\xf0", true},
        // 233 bytes would end inside the 117th letter; the cut goes before it.
        {"long cyrillic cut between letters", Cyrillic, Cyrillic.substr(0, 232), false},
        {"long and not UTF-8", std::string(255, '\xff'), std::string(233, '\xff'), false},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        const std::string Lock = LockFileName(Row.Instance);
        // Common Linux file systems allow 255 bytes in a file name, counted in bytes and not in
        // letters; a longer lock name could not be created.
        CHECK(Lock.size() <= 255);
        CHECK(Lock.ends_with(".lock"));
        CHECK(Lock.starts_with(Row.Start));
        if (Row.Whole) {
            CHECK(Lock == Row.Instance + ".lock");
        } else {
            // The start, a tilde and sixteen hex digits of the hash.
            CHECK(Lock.size() == Row.Start.size() + 1 + 16 + 5);
            // The tilde's place shows where the name was cut: at byte 233 for the Latin names, at
            // byte 232 for the Cyrillic one, whose lock is therefore 254 bytes long.
            CHECK(Lock[Row.Start.size()] == '~');
        }
    }
}

TEST_CASE("LockFileName: long names differing anywhere get locks of their own")
{
    const std::string Base(255, 'a');
    std::vector<std::string> Names;
    // Positions 0 and 232 are the first and last bytes of the start that is kept, so those two
    // locks differ in plain sight. Positions 240 and 254 lie beyond the cut, where only the hash
    // can tell the names apart.
    for (const std::size_t At :
         {std::size_t(0), std::size_t(232), std::size_t(240), std::size_t(254)}) {
        std::string Name = Base;
        Name[At] = 'b';
        Names.push_back(Name);
    }
    // The last three names are runs of the same letter, 255, 254 and 251 bytes long. Their kept
    // starts are equal, so the hash has to reflect the length as well.
    Names.push_back(Base);
    Names.push_back(Base.substr(0, 254));
    Names.push_back(Base.substr(0, 251));
    std::set<std::string> Locks;
    for (const std::string &Name : Names) {
        // The same name must give the same lock each time, or a second copy would lock another
        // file and not notice the first.
        CHECK(LockFileName(Name) == LockFileName(Name));
        Locks.insert(LockFileName(Name));
    }
    // A set drops duplicates, so the sizes agree only if all seven locks differ.
    CHECK(Locks.size() == Names.size());
}

TEST_CASE("LockFileName: no name kept whole has the lock of a hashed one")
{
    // A long name's lock less its ".lock" is itself a name of up to 250 bytes, which a user may
    // give a copy of the program: its lock must be its own.
    std::string Cyrillic;
    for (int I = 0; I < 127; ++I)
        Cyrillic += "ж";
    Cyrillic += "x";
    // 234 bytes is the shortest length that gets hashed; the Cyrillic name adds a cut moved back
    // by one byte, and the last one adds bytes that are not UTF-8.
    const std::string Longs[] = {std::string(255, 'a'), std::string(234, 'b'), Cyrillic,
                                 std::string(240, '\xff')};
    for (const std::string &Long : Longs) {
        INFO(Long.size(), " bytes");
        const std::string Lock = LockFileName(Long);
        // Taking off the five bytes of ".lock" leaves the start, the tilde and the hash: 250
        // bytes, or 249 for the Cyrillic name.
        const std::string Short = Lock.substr(0, Lock.size() - 5);
        // If names of up to 250 bytes were kept whole, Short would get ".lock" back and end up
        // with exactly Lock, and two differently named copies would block each other. Short is
        // longer than 233 bytes, so it is cut and hashed in its turn.
        CHECK(LockFileName(Short) != Lock);
    }
}
