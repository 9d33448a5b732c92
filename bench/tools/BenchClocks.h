#pragma once

#include "qt/__Clock.h"

// Both clocks stand still until the benchmark moves them, in whole milliseconds; or the wall
// clock is the system's, to count what reading it costs.
class TBenchClocks : public TClocks
{
public:
    qint64 Ms = 0;
    bool SystemWall = false;
    double Steady() const override { return double(Ms) / MSecsPerDay; }
    double Wall() const override
    {
        if (SystemWall)
            return SystemClocks().Wall();
        return EncodeDateTime(2026, 12, 18, 21, 11, 7, 0) + double(Ms) / MSecsPerDay;
    }
};
