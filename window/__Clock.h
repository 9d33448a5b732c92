#pragma once

#include <QString>

// Date-time values count days since 1899-12-30; the fraction is the time of day.
constexpr double MSecsPerDay = 86400000.0;

double EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);

// The two clocks the stopwatch reads, injectable so tests can run a day in no time.
class TClocks
{
public:
    virtual ~TClocks() = default;
    // Days on a clock that never steps and keeps counting while the machine sleeps.
    virtual double Steady() const = 0;
    // The local wall-clock date-time, with milliseconds.
    virtual double Wall() const = 0;
};

// The system's clocks.
TClocks &SystemClocks();

// A date-time as the short date, a blank and the long time of the user's regional settings;
// the date alone at midnight.
QString DateTimeText(double DateTime);
// A date-time's time of day in the long time format of the user's regional settings.
QString TimeText(double DateTime);
