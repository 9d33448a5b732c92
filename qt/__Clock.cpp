#include "qt/__Clock.h"

#include <QString>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <ctime>
#include <cwchar>
#else
#error "No clocks for this platform: the Windows edition has its own"
#endif

namespace
{

class TSystemClocks final : public TClocks
{
public:
    TDateTime Steady() const override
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
    TDateTime Wall() const override
    {
        timespec T;
        clock_gettime(CLOCK_REALTIME, &T);
        // localtime_r keeps the zone it first read; tzset looks again (one stat of
        // /etc/localtime while it is unchanged), so a new zone shows at the next reading.
        tzset();
        tm L;
        localtime_r(&T.tv_sec, &L);
        return EncodeDateTime(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday, L.tm_hour, L.tm_min,
                              L.tm_sec, static_cast<int>(T.tv_nsec / 1000000));
    }
};

// The wide form takes the names straight from the locale, whatever its byte encoding.
std::string Format(TDateTime DateTime, const wchar_t *Pattern)
{
    const TDateTimeParts D = DecodeDateTime(DateTime);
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
    const size_t Length = wcsftime(Buffer, sizeof Buffer / sizeof *Buffer, Pattern, &T);
    // A field with nothing to say, such as the zone that begins the Arabic time formats (this
    // reading carries none), leaves its blank behind: a line would have two before the time.
    return QString::fromWCharArray(Buffer, static_cast<qsizetype>(Length)).trimmed().toStdString();
}

class TSystemRegionalText final : public TRegionalText
{
public:
    std::string DateText(TDateTime DateTime) const override { return Format(DateTime, L"%x"); }
    std::string TimeText(TDateTime DateTime) const override { return Format(DateTime, L"%X"); }
};

} // namespace

const TClocks &SystemClocks()
{
    static const TSystemClocks Clocks;
    return Clocks;
}

const TRegionalText &SystemRegionalText()
{
    static const TSystemRegionalText Text;
    return Text;
}
