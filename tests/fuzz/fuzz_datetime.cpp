// The date-time value: any double decodes into a calendar date and a time of day in range,
// which encodes back to the same millisecond; any calendar date and time encodes into a value
// that decodes back to it, weekday and day of the year included.
#include "FuzzInput.h"

#include "core/DateTime.h"

#include <cmath>
#include <string>

namespace
{

bool Leap(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month)
{
    static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && Leap(Year) ? 29 : Days[Month - 1];
}

std::string Show(const TDateTimeParts &P)
{
    return std::to_string(P.Year) + "-" + std::to_string(P.Month) + "-" + std::to_string(P.Day) +
           " " + std::to_string(P.Hour) + ":" + std::to_string(P.Min) + ":" +
           std::to_string(P.Sec) + "." + std::to_string(P.MSec) + " weekday " +
           std::to_string(P.WeekDay) + " yearday " + std::to_string(P.YearDay);
}

void CheckInRange(const TDateTimeParts &P)
{
    const bool Ok = P.Month >= 1 && P.Month <= 12 && P.Day >= 1 &&
                    P.Day <= DaysInMonth(P.Year, P.Month) && P.Hour >= 0 && P.Hour < 24 &&
                    P.Min >= 0 && P.Min < 60 && P.Sec >= 0 && P.Sec < 60 && P.MSec >= 0 &&
                    P.MSec < 1000 && P.WeekDay >= 0 && P.WeekDay < 7 && P.YearDay >= 0 &&
                    P.YearDay < (Leap(P.Year) ? 366 : 365);
    FuzzCheck(Ok, "DecodeDateTime: a field out of range", Show(P));
}

// The calendar the value keeps: the years std::chrono::year holds.
constexpr int FirstYear = -32767;
constexpr int LastYear = 32767;

void CheckDecode(TDateTime Value)
{
    const TDateTimeParts P = DecodeDateTime(Value);
    CheckInRange(P);
    FuzzCheck(P.Year >= FirstYear && P.Year <= LastYear, "DecodeDateTime: no such year", Show(P));
    const TDateTime Again = EncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Min, P.Sec, P.MSec);
    const TDateTime First = EncodeDateTime(FirstYear, 1, 1, 0, 0, 0, 0);
    const TDateTime Last = EncodeDateTime(LastYear, 12, 31, 23, 59, 59, 999);
    if (std::isnan(Value))
        FuzzCheck(DateTimeMSecs(Again) == 0, "DecodeDateTime: not a number is not the epoch",
                  Show(P));
    else if (Value * MSecsPerDay <= DateTimeMSecs(First))
        FuzzCheck(Again == First, "DecodeDateTime: not the first day it holds", Show(P));
    else if (Value * MSecsPerDay >= DateTimeMSecs(Last))
        FuzzCheck(Again == Last, "DecodeDateTime: not the last day it holds", Show(P));
    else
        FuzzCheck(DateTimeMSecs(Again) == DateTimeMSecs(Value),
                  "DecodeDateTime: another millisecond", Show(P));
}

void CheckEncode(TFuzzInput &In)
{
    TDateTimeParts P;
    P.Year = FirstYear + static_cast<int>(In.Take<uint16_t>() % (LastYear - FirstYear + 1));
    P.Month = 1 + In.Take<uint8_t>() % 12;
    P.Day = 1 + In.Take<uint8_t>() % DaysInMonth(P.Year, P.Month);
    P.Hour = In.Take<uint8_t>() % 24;
    P.Min = In.Take<uint8_t>() % 60;
    P.Sec = In.Take<uint8_t>() % 60;
    P.MSec = In.Take<uint16_t>() % 1000;
    const TDateTime Value = EncodeDateTime(P.Year, P.Month, P.Day, P.Hour, P.Min, P.Sec, P.MSec);
    const TDateTimeParts Got = DecodeDateTime(Value);
    CheckInRange(Got);
    FuzzCheck(Got.Year == P.Year && Got.Month == P.Month && Got.Day == P.Day &&
                  Got.Hour == P.Hour && Got.Min == P.Min && Got.Sec == P.Sec && Got.MSec == P.MSec,
              "EncodeDateTime then DecodeDateTime", Show(P) + " came back as " + Show(Got));
    // 1899-12-30, day 0, was a Saturday.
    const auto Days = static_cast<long long>(std::floor(Value));
    FuzzCheck(Got.WeekDay == static_cast<int>(((Days + 6) % 7 + 7) % 7), "the weekday", Show(Got));
    const TDateTime NewYear = EncodeDateTime(P.Year, 1, 1, 0, 0, 0, 0);
    FuzzCheck(Got.YearDay == static_cast<int>(Days - static_cast<long long>(NewYear)),
              "the day of the year", Show(Got));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    if (In.TakeBool())
        CheckEncode(In);
    else
        CheckDecode(In.Take<double>());
    return 0;
}
