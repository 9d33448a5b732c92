#include "core/DateTime.h"

#include <chrono>
#include <cmath>

using namespace std::chrono;

namespace
{

constexpr sys_days Epoch = sys_days{1899y / December / 30};

// The calendar holds the years of std::chrono::year; a value outside them (or not a number)
// has no date of its own, and shows the nearest one it holds rather than a year that wrapped.
constexpr int64_t FirstMSecs =
    duration_cast<milliseconds>(sys_days{year::min() / January / 1} - Epoch).count();
constexpr int64_t LastMSecs =
    duration_cast<milliseconds>(sys_days{year::max() / December / 31} + days{1} - Epoch).count() -
    1;

int64_t CalendarMSecs(TDateTime DateTime)
{
    if (std::isnan(DateTime))
        return 0;
    const double MSecs = DateTime * MSecsPerDay;
    if (MSecs <= static_cast<double>(FirstMSecs))
        return FirstMSecs;
    if (MSecs >= static_cast<double>(LastMSecs))
        return LastMSecs;
    return std::llround(MSecs);
}

} // namespace

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec)
{
    const sys_days Date{std::chrono::year{Year} / Month / Day};
    // Hours past their range carry over: hour 24 becomes midnight of the next day.
    const milliseconds Time = hours{Hour} + minutes{Min} + seconds{Sec} + milliseconds{MSec};
    return static_cast<double>((Date - Epoch).count()) +
           static_cast<double>(Time.count()) / MSecsPerDay;
}

int64_t DateTimeMSecs(TDateTime DateTime)
{
    // Most fractions of a day have no exact double, so truncating could lose a millisecond.
    return std::llround(DateTime * MSecsPerDay);
}

TDateTimeParts DecodeDateTime(TDateTime DateTime)
{
    const sys_time<milliseconds> Point = Epoch + milliseconds{CalendarMSecs(DateTime)};
    const sys_days Date = floor<days>(Point);
    const year_month_day Ymd{Date};
    const hh_mm_ss<milliseconds> Time{Point - Date};
    TDateTimeParts P;
    P.Year = static_cast<int>(Ymd.year());
    P.Month = static_cast<int>(static_cast<unsigned>(Ymd.month()));
    P.Day = static_cast<int>(static_cast<unsigned>(Ymd.day()));
    P.Hour = static_cast<int>(Time.hours().count());
    P.Min = static_cast<int>(Time.minutes().count());
    P.Sec = static_cast<int>(Time.seconds().count());
    P.MSec = static_cast<int>(Time.subseconds().count());
    P.WeekDay = static_cast<int>(weekday{Date}.c_encoding());
    P.YearDay = static_cast<int>((Date - sys_days{Ymd.year() / January / 1}).count());
    return P;
}
