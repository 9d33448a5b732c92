#pragma once

#include <cstdint>

#include "core/DateTime.h"
#include "core/Stopwatch.h"

// A local wall-clock reading in whole milliseconds since 1899-12-30.
inline int64_t WallAt(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec = 0)
{
    return DateTimeMSecs(EncodeDateTime(Year, Month, Day, Hour, Min, Sec, MSec));
}

// Both clocks move only when a test says so, in whole milliseconds; a test may also move the
// wall clock alone, as a user or a time server sets it.
class TFakeClocks : public TClocks
{
public:
    explicit TFakeClocks(int64_t Wall = WallAt(2026, 12, 18, 21, 11, 7)) : WallMs(Wall) {}
    int64_t SteadyMs = 3 * 3600000; // three hours since boot
    int64_t WallMs;

    TDateTime Steady() const override { return double(SteadyMs) / MSecsPerDay; }
    TDateTime Wall() const override { return double(WallMs) / MSecsPerDay; }
    void Pass(int64_t Ms)
    {
        SteadyMs += Ms;
        WallMs += Ms;
    }
};
