#pragma once

#include <cstdint>

// A point in time as a count of days since 1899-12-30 whose fraction is the time of day.
using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);

// A date-time taken apart, rounded to the millisecond. The years are those of std::chrono::year,
// -32767 to 32767: a value before or after them, infinity included, gives their first or last
// millisecond, and not a number gives the epoch.
struct TDateTimeParts {
    int Year = 0;
    int Month = 0; // 1-12
    int Day = 0;   // 1-31
    int Hour = 0;
    int Min = 0;
    int Sec = 0;
    int MSec = 0;
    int WeekDay = 0; // 0 is Sunday
    int YearDay = 0; // 0 is the first of January
};

TDateTimeParts DecodeDateTime(TDateTime DateTime);

// Whole milliseconds since the epoch, rounded to nearest.
int64_t DateTimeMSecs(TDateTime DateTime);
