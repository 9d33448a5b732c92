/*
 * Converts between calendar fields and fractional day counts, reads the system's steady and wall
 * clocks in that unit, and turns a count into regional text. Both platform branches share the
 * calendar arithmetic: Wall packs local time through EncodeDateTime, while DateTimeText and
 * TimeText unpack it through Decode before formatting. Windows formats with QLocale, Unix with
 * wcsftime under the process's LC_TIME locale. Apart from the Unix DateTimeText, which keeps its
 * last result per thread, the conversions hold no state.
 */
#include "window/__Clock.h"

#include <cmath>
#include <cstdint>

#if defined(Q_OS_WIN)
#include <QDateTime>
#include <QLocale>
#include <realtimeapiset.h>
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <clocale>
#include <ctime>
#include <cwchar>
#include <string>
#else
#error "No clocks for this platform"
#endif

namespace
{

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
int64_t DaysFromCivil(int64_t Y, unsigned M, unsigned D)
{
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month. For 1970-01-01, Y becomes 1969, Era 4, Yoe 369, Doy 306 and Doe 135080; 4 * 146097 +
    // 135080 - 719468 gives 0.
    Y -= M <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down and keep
    // Yoe within 0 to 399.
    const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
    const unsigned Yoe = static_cast<unsigned>(Y - Era * 400);
    const unsigned Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
    return Era * 146097 + static_cast<int64_t>(Doe) - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(int64_t Z, int &Year, int &Month, int &Day)
{
    Z += 719468;
    const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const unsigned Doe = static_cast<unsigned>(Z - Era * 146097);
    // Takes the leap days out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
    // 145999 gives year 399; without the last term it would spill into 400.
    const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
    const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
    const unsigned Mp = (5 * Doy + 2) / 153;
    Day = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
    Month = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
    // January and February belong to the previous March-based year, so they get one added back.
    Year = static_cast<int>(Yoe + Era * 400 + (Month <= 2));
}

const int64_t UnixEpoch = 25569; // 1970-01-01 as a date-time value

struct TDecoded {
    int Year, Month, Day, Hour, Min, Sec, MSec, WeekDay, YearDay;
};

TDecoded Decode(double DateTime)
{
    // Rounding to whole milliseconds before splitting absorbs floating-point error and lets a
    // carry reach every field, even the date.
    const int64_t MSecs = std::llround(DateTime * MSecsPerDay);
    int64_t Days = MSecs / 86400000;
    int64_t Rest = MSecs % 86400000;
    // Before day zero the remainder is negative, so a day is borrowed: -0.25 becomes day -1 at
    // 18:00.
    if (Rest < 0) {
        Rest += 86400000;
        --Days;
    }
    TDecoded D{};
    const int64_t Unix = Days - UnixEpoch;
    CivilFromDays(Unix, D.Year, D.Month, D.Day);
    D.Hour = static_cast<int>(Rest / 3600000);
    D.Min = static_cast<int>(Rest / 60000 % 60);
    D.Sec = static_cast<int>(Rest / 1000 % 60);
    D.MSec = static_cast<int>(Rest % 1000);
    // The remainder lies between -6 and 6; adding 11 keeps it positive and makes day 0 come out as
    // 4, counting from Sunday as 0.
    D.WeekDay = static_cast<int>(((Unix % 7) + 11) % 7); // 1970-01-01 was a Thursday
    D.YearDay = static_cast<int>(Unix - DaysFromCivil(D.Year, 1, 1));
    return D;
}

} // namespace

double EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec)
{
    const int64_t Days =
        DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) + UnixEpoch;
    const int64_t MSecs = ((int64_t(Hour) * 60 + Min) * 60 + Sec) * 1000 + MSec;
    return static_cast<double>(Days) + static_cast<double>(MSecs) / MSecsPerDay;
}

#if defined(Q_OS_WIN)

namespace
{

class TSystemClocks final : public TClocks
{
public:
    double Steady() const override
    {
        // Interrupt time counts 100 ns units and, unlike the unbiased count, includes sleep.
        ULONGLONG Ticks = 0;
        QueryInterruptTimePrecise(&Ticks);
        // Ten thousand ticks make a millisecond.
        return static_cast<double>(Ticks) / (MSecsPerDay * 10000.0);
    }
    double Wall() const override
    {
        SYSTEMTIME T;
        GetLocalTime(&T);
        return EncodeDateTime(T.wYear, T.wMonth, T.wDay, T.wHour, T.wMinute, T.wSecond,
                              T.wMilliseconds);
    }
};

QDateTime ToQDateTime(double DateTime)
{
    const TDecoded D = Decode(DateTime);
    return QDateTime(QDate(D.Year, D.Month, D.Day), QTime(D.Hour, D.Min, D.Sec, D.MSec));
}

} // namespace

QString DateTimeText(double DateTime)
{
    const QDateTime T = ToQDateTime(DateTime);
    const QLocale L = QLocale::system();
    QString Text = L.toString(T.date(), QLocale::ShortFormat);
    if (T.time().hour() != 0 || T.time().minute() != 0 || T.time().second() != 0)
        Text += QLatin1Char(' ') + L.toString(T.time(), QLocale::LongFormat);
    return Text;
}

QString TimeText(double DateTime)
{
    return QLocale::system().toString(ToQDateTime(DateTime).time(), QLocale::LongFormat);
}

#elif defined(Q_OS_UNIX)

namespace
{

class TSystemClocks final : public TClocks
{
public:
    double Steady() const override
    {
#if defined(CLOCK_BOOTTIME)
        const clockid_t Clock = CLOCK_BOOTTIME; // counts suspended time too
#else
        const clockid_t Clock = CLOCK_MONOTONIC;
#endif
        timespec T;
        clock_gettime(Clock, &T);
        return (static_cast<double>(T.tv_sec) * 1000.0 + static_cast<double>(T.tv_nsec) / 1e6) /
               MSecsPerDay;
    }
    double Wall() const override
    {
        timespec T;
        clock_gettime(CLOCK_REALTIME, &T);
        tm L;
        localtime_r(&T.tv_sec, &L);
        return EncodeDateTime(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday, L.tm_hour, L.tm_min,
                              L.tm_sec, static_cast<int>(T.tv_nsec / 1000000));
    }
};

// The wide form takes the names straight from the locale, whatever its byte encoding.
QString Format(const TDecoded &D, const wchar_t *Pattern)
{
    tm T{};
    T.tm_year = D.Year - 1900;
    T.tm_mon = D.Month - 1;
    T.tm_mday = D.Day;
    T.tm_hour = D.Hour;
    T.tm_min = D.Min;
    T.tm_sec = D.Sec;
    T.tm_wday = D.WeekDay;
    T.tm_yday = D.YearDay;
    T.tm_isdst = -1;
    wchar_t Buffer[128];
    // Returns 0 when the text does not fit the buffer, which yields an empty string.
    const size_t Length = wcsftime(Buffer, sizeof Buffer / sizeof *Buffer, Pattern, &T);
    return QString::fromWCharArray(Buffer, static_cast<qsizetype>(Length));
}

} // namespace

QString DateTimeText(double DateTime)
{
    // Asked for on every tick, but the text changes once a second: the last one is kept for its
    // second and the regional format it was made in.
    struct TLast {
        int64_t Second = INT64_MIN;
        std::string Locale;
        QString Text;
    };
    static thread_local TLast Last;
    const int64_t MSecs = std::llround(DateTime * MSecsPerDay);
    // Rounds down for negative values too, so -1 ms belongs to second -1, not 0.
    const int64_t Second = MSecs / 1000 - (MSecs % 1000 < 0);
    // A null second argument only queries the locale; the name is copied into Last because later
    // setlocale calls may overwrite it.
    const char *Locale = std::setlocale(LC_TIME, nullptr);
    if (Second == Last.Second && Locale && Last.Locale == Locale)
        return Last.Text;

    const TDecoded D = Decode(DateTime);
    // Milliseconds are ignored, so the whole first second of a day shows the date alone, which
    // also lets one cached text serve that second.
    const bool Midnight = D.Hour == 0 && D.Min == 0 && D.Sec == 0;
    Last.Text = Format(D, Midnight ? L"%x" : L"%x %X");
    Last.Second = Second;
    Last.Locale = Locale ? Locale : "";
    return Last.Text;
}

QString TimeText(double DateTime)
{
    return Format(Decode(DateTime), L"%X");
}

#endif

TClocks &SystemClocks()
{
    // Built on the first call and kept until exit, so callers may hold the reference.
    static TSystemClocks Clocks;
    return Clocks;
}
