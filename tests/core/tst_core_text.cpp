// The text units and the date-time value, in tables: padded numbers, the elapsed-time text and
// the calendar conversions every clock reading passes through.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/DateTime.h"
#include "core/__Date.h"
#include "core/__Str.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{

// Turns milliseconds into the fraction of a day that the time functions take, so 1500 ms becomes
// 1500 / MSecsPerDay. The quotient is a rounded double, which is why a half millisecond can come
// back slightly off the tie.
double MSecs(double MS)
{
    return MS / MSecsPerDay;
}

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// A value and the parts it decodes to.
struct TDecodeRow {
    const char *Name;
    TDateTime Value;
    int Year, Month, Day, Hour, Min, Sec, MSec;
};

TDateTimeParts CheckDecoded(const TDecodeRow &Row)
{
    INFO(std::string(Row.Name));
    const TDateTimeParts P = DecodeDateTime(Row.Value);
    CHECK(P.Year == Row.Year);
    CHECK(P.Month == Row.Month);
    CHECK(P.Day == Row.Day);
    CHECK(P.Hour == Row.Hour);
    CHECK(P.Min == Row.Min);
    CHECK(P.Sec == Row.Sec);
    CHECK(P.MSec == Row.MSec);
    return P;
}

} // namespace

TEST_CASE("PadStr pads to a width counted in characters and never cuts")
{
    // AtRight puts the padding after the text, otherwise it goes in front. Width is the length
    // wanted for the whole result, not the number of characters to add.
    struct TRow {
        const char *Name;
        std::string Text;
        char PadChar;
        int Width;
        bool AtRight;
        std::string Expected;
    };
    // Widths up to 255 pad: 254 dashes plus "x" make 255 characters. Width 256 and negative widths
    // leave the text as it was. "Сек" is 3 characters in 6 bytes, so width 5 must add two spaces,
    // where a byte count would add none.
    const TRow Rows[] = {
        {"left", "ab", ' ', 5, false, "   ab"},
        {"right", "ab", '*', 5, true, "ab***"},
        {"empty at right", "", '.', 3, true, "..."},
        {"already wide", "abc", ' ', 3, false, "abc"},
        {"longer is not cut", "abcdef", ' ', 3, true, "abcdef"},
        {"width 0", "x", ' ', 0, false, "x"},
        {"negative width", "x", ' ', -4, true, "x"},
        {"width 255", "x", '-', 255, false, std::string(254, '-') + "x"},
        {"width 256", "x", '-', 256, false, "x"},
        {"cyrillic left", "Сек", ' ', 5, false, "  Сек"},
        // 10 characters but 20 bytes: padding must count characters.
        {"cyrillic right", "Секундомер", '_', 12, true, "Секундомер__"},
        {"cyrillic wide enough", "Секундомер", '_', 10, true, "Секундомер"},
        {"three-byte char", "€", ' ', 2, false, " €"},
    };
    for (const TRow &Row : Rows) {
        // INFO is printed only when a check in the same scope fails, so it names the table row at
        // fault.
        INFO(std::string(Row.Name));
        // PadStr changes its argument in place and the row is const, so each run works on a copy.
        std::string S = Row.Text;
        PadStr(S, Row.PadChar, Row.Width, Row.AtRight);
        CHECK(S == Row.Expected);
    }
}

TEST_CASE("IntToStrZero and IntToStrPad write the number in full, padded on the left")
{
    // Value has 64 bits to hold the whole range of IntToStrPad. Rows meant for IntToStrZero must
    // stay within 32 bits, because the loop narrows them before the call.
    struct TRow {
        const char *Name;
        int64_t Value;
        int32_t Width;
        char PadChar;
        std::string Expected;
    };
    // IntToStrZero is IntToStrPad with '0'; its rows are checked through both.
    const TRow ZeroRows[] = {
        {"zero", 0, 0, '0', "0"},
        {"zero width 2", 0, 2, '0', "00"},
        {"no padding", 42, 0, '0', "42"},
        {"padded", 7, 3, '0', "007"},
        {"not cut", 100, 2, '0', "100"},
        // Zeros go in front of the whole text, the sign included, as for any other padding; no
        // caller pads a negative number.
        {"zeros before sign", -5, 4, '0', "00-5"},
        {"negative width", 5, -3, '0', "5"},
        {"width 256", 5, 256, '0', "5"},
        {"INT32_MAX", Int32Max, 0, '0', "2147483647"},
        {"INT32_MIN", Int32Min, 0, '0', "-2147483648"},
        {"INT32_MIN padded", Int32Min, 12, '0', "0-2147483648"},
    };
    // The sign counts towards the width and the padding goes before it: -42 is three characters,
    // so width 5 adds two stars. INT64_MIN has no positive counterpart in 64 bits, so code that
    // negates the value first would overflow on that row.
    const TRow PadRows[] = {
        {"spaces", 1, 4, ' ', "   1"},
        {"not cut", 12345, 4, ' ', "12345"},
        {"zeros", 7, 3, '0', "007"},
        {"negative", -42, 5, '*', "**-42"},
        {"width 0", 9, 0, ' ', "9"},
        {"negative width", 9, -1, ' ', "9"},
        {"width 256", 9, 256, ' ', "9"},
        {"INT32_MIN exact width", Int32Min, 11, ' ', "-2147483648"},
        // Lap counts go past 32 bits.
        {"past INT32_MAX", int64_t(Int32Max) + 1, 4, ' ', "2147483648"},
        {"INT64_MAX", INT64_MAX, 4, ' ', "9223372036854775807"},
        {"INT64_MIN", INT64_MIN, 4, ' ', "-9223372036854775808"},
    };
    for (const TRow &Row : ZeroRows) {
        INFO("IntToStrZero ", std::string(Row.Name));
        CHECK(IntToStrZero(static_cast<int32_t>(Row.Value), Row.Width) == Row.Expected);
    }
    for (const TRow &Row : PadRows) {
        INFO("IntToStrPad ", std::string(Row.Name));
        CHECK(IntToStrPad(Row.Value, Row.Width, Row.PadChar) == Row.Expected);
    }
}

// The sign is dropped and the time is rounded once, as a total in milliseconds, before it is split
// into fields. That is how 999.5 ms becomes a full second instead of leaving 1000 in the
// millisecond field.
TEST_CASE("DecodeElapsed: milliseconds half to even, days kept as hours, saturation")
{
    struct TRow {
        const char *Name;
        double Days;
        int Hour, Min, Sec, MSec;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    // The last millisecond whose hour still fits in 16 bits: 235929600000 - 1, or 65535:59:59.999.
    // The factor 65536.0 must stay a double, since the product would overflow a 32-bit int.
    const double LastMSec = 65536.0 * 3600000 - 1;
    // A tie goes to the even neighbour: 1.5 and 2.5 ms both give 2, and 0.5 ms gives 0. Half a
    // millisecond past LastMSec can round up to 65536 hours, so the limit has to hold for the
    // rounded total and not just for the input.
    const TRow Rows[] = {
        {"zero", 0.0, 0, 0, 0, 0},
        {"1.5 s", MSecs(1500), 0, 0, 1, 500},
        {"negative 1.5 s", MSecs(-1500), 0, 0, 1, 500},
        {"1h2m3.456s", MSecs(3723456), 1, 2, 3, 456},
        {"summed from parts", 1.0 / 24 + 2.0 / 1440 + 3.456 / 86400, 1, 2, 3, 456},
        {"59.996 s", MSecs(59996), 0, 0, 59, 996},
        {"23:59:59.995", MSecs(86399995), 23, 59, 59, 995},

        // Milliseconds round half to even.
        {"0.49 ms", MSecs(0.49), 0, 0, 0, 0},
        {"0.5 ms", MSecs(0.5), 0, 0, 0, 0},
        {"0.51 ms", MSecs(0.51), 0, 0, 0, 1},
        {"1.5 ms", MSecs(1.5), 0, 0, 0, 2},
        {"2.5 ms", MSecs(2.5), 0, 0, 0, 2},
        {"negative 2.5 ms", MSecs(-2.5), 0, 0, 0, 2},
        // These two come back one ulp below and above the half after the trip through days.
        {"175.5 ms", MSecs(175.5), 0, 0, 0, 176},
        {"46.5 ms", MSecs(46.5), 0, 0, 0, 46},
        {"999.5 ms carries", MSecs(999.5), 0, 0, 1, 0},

        // Whole days stay in the hours.
        {"one day", 1.0, 24, 0, 0, 0},
        {"25h0m1s", MSecs(90001000), 25, 0, 1, 0},
        {"1000 h", 1000.0 / 24, 1000, 0, 0, 0},
        {"65535 h", 65535.0 / 24, 65535, 0, 0, 0},
        {"last before saturation", MSecs(LastMSec), 65535, 59, 59, 999},

        // Beyond 65535 hours everything clamps to the largest time; NaN means nothing elapsed.
        {"65536 h", 65536.0 / 24, 65535, 59, 59, 999},
        {"rounds past last", MSecs(LastMSec + 0.5), 65535, 59, 59, 999},
        {"huge negative", -1e9, 65535, 59, 59, 999},
        {"DBL_MAX", DBL_MAX, 65535, 59, 59, 999},
        {"+inf", Inf, 65535, 59, 59, 999},
        {"-inf", -Inf, 65535, 59, 59, 999},
        {"NaN", std::nan(""), 0, 0, 0, 0},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        // Start from junk so that a field left unset shows up.
        uint16_t H = 1, M = 2, S = 3, MS = 4;
        DecodeElapsed(Row.Days, H, M, S, MS);
        // The fields are widened to int to match the row's type, so 65535 is compared as a plain
        // positive number.
        CHECK(int(H) == Row.Hour);
        CHECK(int(M) == Row.Min);
        CHECK(int(S) == Row.Sec);
        CHECK(int(MS) == Row.MSec);
    }
}

TEST_CASE("ElapsedToStr: HHH:MM:SS.CC, hundredths half to even, carries all the way")
{
    struct TRow {
        const char *Name;
        int Hour, Min, Sec, MSec;
        std::string Expected;
    };
    // The time is rounded as one total in hundredths: 995 ms is 99.5, a tie that goes to 100, so
    // 23:59:59.995 carries through seconds and minutes to hour 24. 985 ms is 98.5 and goes down to
    // 98. Three digits are the least the hours take, not the most, and after a carry they can
    // reach 65536, which no longer fits in 16 bits.
    const TRow Rows[] = {
        {"zero", 0, 0, 0, 0, "000:00:00.00"},
        {"1h2m3.456s", 1, 2, 3, 456, "001:02:03.46"},
        {"25h0m1s", 25, 0, 1, 0, "025:00:01.00"},
        {"1000 h", 1000, 0, 0, 0, "1000:00:00.00"},

        // Hundredths round half to even.
        {"4 ms", 0, 0, 0, 4, "000:00:00.00"},
        {"5 ms", 0, 0, 0, 5, "000:00:00.00"},
        {"6 ms", 0, 0, 0, 6, "000:00:00.01"},
        {"15 ms", 0, 0, 0, 15, "000:00:00.02"},
        {"25 ms", 0, 0, 0, 25, "000:00:00.02"},
        {"994 ms", 0, 0, 0, 994, "000:00:00.99"},
        {"23:59:59.985", 23, 59, 59, 985, "023:59:59.98"},

        // Rounding up to 100 hundredths carries as far as it needs to.
        {"carry into seconds", 0, 0, 1, 995, "000:00:02.00"},
        {"carry into minutes", 0, 0, 59, 996, "000:01:00.00"},
        {"carry into hours", 23, 59, 59, 995, "024:00:00.00"},
        {"carry past 999 h", 999, 59, 59, 999, "1000:00:00.00"},
        {"65535 h no carry", 65535, 59, 59, 994, "65535:59:59.99"},
        {"carry past 65535 h", 65535, 59, 59, 999, "65536:00:00.00"},
        // Fields out of their range are added up like any other time.
        {"1500 ms", 0, 0, 0, 1500, "000:00:01.50"},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        // The casts lose nothing as long as each field in the table stays within 0 to 65535.
        CHECK(ElapsedToStr(uint16_t(Row.Hour), uint16_t(Row.Min), uint16_t(Row.Sec),
                           uint16_t(Row.MSec)) == Row.Expected);
    }
}

// The two functions round one after the other, and merging them into one step would change what is
// shown. For example, 5.4 ms becomes 5 ms and then 0 hundredths, while rounding 0.54 hundredths
// directly would give 1.
TEST_CASE("DecodeElapsed then ElapsedToStr, as the display shows a time")
{
    struct TRow {
        const char *Name;
        double Days;
        std::string Expected;
    };
    // A saturated time leaves DecodeElapsed as 65535:59:59.999, and the carry in ElapsedToStr then
    // turns it into 65536:00:00.00.
    const TRow Rows[] = {
        {"zero", 0.0, "000:00:00.00"},
        {"59.996 s", MSecs(59996), "000:01:00.00"},
        {"23:59:59.995", MSecs(86399995), "024:00:00.00"},
        {"23:59:59.985", MSecs(86399985), "023:59:59.98"},
        {"1h2m3.456s", MSecs(3723456), "001:02:03.46"},
        {"negative 1.5 s", MSecs(-1500), "000:00:01.50"},
        {"25h0m1s", MSecs(90001000), "025:00:01.00"},
        {"1000 h", 1000.0 / 24, "1000:00:00.00"},
        // 5.5 ms rounds to 6 ms, which then rounds to one hundredth.
        {"5.5 ms", MSecs(5.5), "000:00:00.01"},
        {"saturated", 1e9, "65536:00:00.00"},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        uint16_t H = 0, M = 0, S = 0, MS = 0;
        DecodeElapsed(Row.Days, H, M, S, MS);
        CHECK(ElapsedToStr(H, M, S, MS) == Row.Expected);
    }
}

TEST_CASE("EncodeDateTime and DecodeDateTime: days since 1899-12-30, weekday and day of year")
{
    struct TRow {
        const char *Name;
        int Year, Month, Day;
        double Days;
        int WeekDay; // 0 is Sunday
        int YearDay; // 0 is the first of January
    };
    // Day 0 is a Saturday, so the weekday is (days + 6) modulo 7: day 61 gives 67 modulo 7 = 4, a
    // Thursday. Days before the epoch need a remainder that is not negative, as with -1, which
    // gives 5.
    const TRow Rows[] = {
        {"the epoch, a Saturday", 1899, 12, 30, 0, 6, 363},
        {"the day before", 1899, 12, 29, -1, 5, 362},
        {"1900 begins", 1900, 1, 1, 2, 1, 0},
        // 1900 is no leap year: March follows February 28.
        {"1900-02-28", 1900, 2, 28, 60, 3, 58},
        {"1900-03-01", 1900, 3, 1, 61, 4, 59},
        {"2000 is a leap year", 2000, 2, 29, 36585, 2, 59},
        {"2024-02-29", 2024, 2, 29, 45351, 4, 59},
        {"last day of a leap year", 2024, 12, 31, 45657, 2, 365},
        {"last day of a common year", 2023, 12, 31, 45291, 0, 364},
        {"2026-12-18", 2026, 12, 18, 46374, 5, 351},
        {"2027 begins", 2027, 1, 1, 46388, 5, 0},
        {"1600 leap day, long before", 1600, 2, 29, -109512, 2, 59},
        {"first day of year 1", 1, 1, 1, -693593, 1, 0},
        {"last day of year 9999", 9999, 12, 31, 2958465, 5, 364},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        const TDateTime Midnight = EncodeDateTime(Row.Year, Row.Month, Row.Day, 0, 0, 0, 0);
        // Exact comparison of doubles is fine here, because whole day numbers of this size have no
        // rounding error.
        CHECK(Midnight == Row.Days);
        // Each date is decoded at midnight and again at 13:45:30.250. For negative days the second
        // value catches truncation towards zero: day -1 plus that time is about -0.43, which must
        // still belong to day -1 and not to day 0.
        for (const TDateTime Value :
             {Midnight, EncodeDateTime(Row.Year, Row.Month, Row.Day, 13, 45, 30, 250)}) {
            const TDateTimeParts P = DecodeDateTime(Value);
            CHECK(P.Year == Row.Year);
            CHECK(P.Month == Row.Month);
            CHECK(P.Day == Row.Day);
            CHECK(P.WeekDay == Row.WeekDay);
            CHECK(P.YearDay == Row.YearDay);
        }
    }
}

TEST_CASE("The time of day counts forwards from the day's start, also before 1899-12-30")
{
    const TDecodeRow Rows[] = {
        {"noon after the epoch", 0.5, 1899, 12, 30, 12, 0, 0, 0},
        // Differences of readings are durations, so an hour before the epoch is -1/24.
        {"an hour before the epoch", -1.0 / 24, 1899, 12, 29, 23, 0, 0, 0},
        {"a quarter day before", -0.25, 1899, 12, 29, 18, 0, 0, 0},
        {"a day and a half before", -1.5, 1899, 12, 28, 12, 0, 0, 0},
        {"a millisecond before", -MSecs(1), 1899, 12, 29, 23, 59, 59, 999},
        {"13:45:30.250 of 2026-12-18", 46374 + MSecs(49530250), 2026, 12, 18, 13, 45, 30, 250},
        // Rounded as a whole, not field by field: no second 60, no day 32.
        {"0.4 ms before 2027 rounds into it", 46388 - MSecs(0.4), 2027, 1, 1, 0, 0, 0, 0},
        {"0.6 ms before 2027", 46388 - MSecs(0.6), 2026, 12, 31, 23, 59, 59, 999},
    };
    for (const TDecodeRow &Row : Rows) {
        INFO(std::string(Row.Name));
        const TDateTimeParts P = CheckDecoded(Row);
        CHECK(DateTimeMSecs(EncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Min, P.Sec, P.MSec)) ==
              DateTimeMSecs(Row.Value));
    }
    // The span across the epoch is the real one.
    CHECK(DateTimeMSecs(EncodeDateTime(1899, 12, 30, 0, 30, 0, 0) -
                        EncodeDateTime(1899, 12, 29, 23, 30, 0, 0)) == 3600000);
    CHECK(DateTimeMSecs(-0.25) == -21600000);
}

TEST_CASE("A value beyond the calendar's years decodes to its first or last millisecond")
{
    const double Inf = std::numeric_limits<double>::infinity();
    const TDecodeRow Rows[] = {
        // Once past year 32767 the year wrapped (2e7 days gave -8878), and past 1.07e11 days
        // the count of milliseconds overflowed.
        {"2e7 days", 2e7, 32767, 12, 31, 23, 59, 59, 999},
        {"-2e7 days", -2e7, -32767, 1, 1, 0, 0, 0, 0},
        {"1.1e11 days", 1.1e11, 32767, 12, 31, 23, 59, 59, 999},
        {"-1.1e11 days", -1.1e11, -32767, 1, 1, 0, 0, 0, 0},
        {"largest double", DBL_MAX, 32767, 12, 31, 23, 59, 59, 999},
        {"infinity", Inf, 32767, 12, 31, 23, 59, 59, 999},
        {"minus infinity", -Inf, -32767, 1, 1, 0, 0, 0, 0},
        {"not a number", std::nan(""), 1899, 12, 30, 0, 0, 0, 0},
        // Inside the years, nothing moves.
        {"noon of the last day", EncodeDateTime(32767, 12, 31, 12, 0, 0, 0), 32767, 12, 31, 12, 0,
         0, 0},
        {"the last millisecond", EncodeDateTime(32767, 12, 31, 23, 59, 59, 999), 32767, 12, 31, 23,
         59, 59, 999},
        {"after the first millisecond", EncodeDateTime(-32767, 1, 1, 0, 0, 0, 1), -32767, 1, 1, 0,
         0, 0, 1},
        {"year 10000", EncodeDateTime(10000, 6, 15, 8, 30, 0, 0), 10000, 6, 15, 8, 30, 0, 0},
    };
    for (const TDecodeRow &Row : Rows)
        CheckDecoded(Row);
}

TEST_CASE("Every millisecond of a second comes back whole from a present-day reading")
{
    // A truncating conversion loses one now and then: 0.999999... is not 1.
    for (const int Year : {1900, 2026, 9999}) {
        // Precision is lowest in the year 9999, where neighbouring doubles near day 2958465 lie
        // about 0.04 ms apart. That is still far below half a millisecond, so rounding to the
        // nearest one recovers the exact value.
        for (int MSec = 0; MSec < 1000; ++MSec) {
            const TDateTime Value = EncodeDateTime(Year, 12, 31, 23, 59, 59, MSec);
            const TDateTimeParts P = DecodeDateTime(Value);
            INFO(Year, " ms ", MSec);
            // REQUIRE ends the test case at the first mismatch, so one broken conversion does not
            // report thousands of failures.
            REQUIRE(P.MSec == MSec);
            REQUIRE(P.Sec == 59);
            REQUIRE(P.Day == 31);
            // A day is a whole number of seconds, so the remainder of the total is the millisecond
            // field. This works with a plain % because these dates all lie after the epoch and the
            // total is positive.
            REQUIRE(DateTimeMSecs(Value) % 1000 == MSec);
        }
    }
}

TEST_CASE("Consecutive days follow the calendar from 1600 to 2400")
{
    // Midnights are whole numbers, so the cast to int drops nothing, even though the first one is
    // negative.
    const int First = static_cast<int>(EncodeDateTime(1600, 1, 1, 0, 0, 0, 0));
    const int Last = static_cast<int>(EncodeDateTime(2400, 12, 31, 0, 0, 0, 0));
    TDateTimeParts Before = DecodeDateTime(First);
    REQUIRE(Before.Year == 1600);
    REQUIRE(Before.YearDay == 0);
    // Each day is judged only against the one before it, so the loop starts at the second day and
    // the first is checked on its own above.
    for (int Day = First + 1; Day <= Last; ++Day) {
        // Three quarters of a day is 18:00, also for negative days: -1 + 0.75 is -0.25, still day
        // -1. A conversion that truncates towards zero would land on the wrong date.
        const TDateTimeParts P = DecodeDateTime(Day + 0.75);
        INFO("day ", Day);
        // The leap rule is worked out here independently of the tested code, from the previous
        // day's year, since it decides whether that day ended its month. In this range 1700, 1800,
        // 1900, 2100, 2200 and 2300 are common years, while 1600, 2000 and 2400 are leap years.
        const bool Leap =
            Before.Year % 4 == 0 && (Before.Year % 100 != 0 || Before.Year % 400 == 0);
        const int MonthDays[] = {31, Leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (Before.Day < MonthDays[Before.Month - 1]) {
            // The inner parentheses are needed: doctest takes a single comparison apart for its
            // report and does not accept a bare && in the macro.
            REQUIRE((P.Year == Before.Year && P.Month == Before.Month && P.Day == Before.Day + 1));
        } else if (Before.Month < 12) {
            REQUIRE((P.Year == Before.Year && P.Month == Before.Month + 1 && P.Day == 1));
        } else {
            REQUIRE((P.Year == Before.Year + 1 && P.Month == 1 && P.Day == 1));
        }
        REQUIRE(P.WeekDay == (Before.WeekDay + 1) % 7);
        // The day of the year restarts at 0 on the first of January and otherwise grows by one, so
        // a leap year ends at 365 and a common year at 364.
        REQUIRE(P.YearDay == (P.Month == 1 && P.Day == 1 ? 0 : Before.YearDay + 1));
        REQUIRE(P.Hour == 18);
        // Only calendar fields of Before are read, so it does not matter that it now holds 18:00
        // instead of the midnight it started with.
        Before = P;
    }
    // Before now holds the last decoded day. 2400 is divisible by 400 and so a leap year, which
    // makes December 31 its day 365 counted from 0.
    CHECK(Before.Year == 2400);
    CHECK(Before.YearDay == 365);
}
