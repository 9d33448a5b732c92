#pragma once

#include "qt/__Clock.h"

// Both clocks stand still until the benchmark moves them, in whole milliseconds.
class TBenchClocks : public TClocks
{
public:
    qint64 Ms = 0;
    double Steady() const override { return double(Ms) / MSecsPerDay; }
    double Wall() const override
    {
        return EncodeDateTime(2026, 12, 18, 21, 11, 7, 0) + double(Ms) / MSecsPerDay;
    }
};
