#include "core/__Date.h"

#include "core/__Str.h"

#include <cmath>

namespace
{

constexpr double MSecsPerDay = 86400000.0;
constexpr int64_t MSecsPerHour = 3600000;
constexpr int64_t MSecsPerMin = 60000;
constexpr int64_t MSecsPerSec = 1000;
constexpr int64_t HourLimit = 65535;
// Largest time whose total hours still fit in uint16_t: 65535:59:59.999.
constexpr int64_t MaxMSecs = (HourLimit + 1) * MSecsPerHour - 1;

// Rounds a finite non-negative millisecond count half to even. A half built as
// (n + 0.5) / MSecsPerDay comes back up to one ulp off after the multiplication,
// so anything within two ulps of a half is taken as that half; otherwise the
// usual nearest rounding applies.
double RoundMSecs(double A)
{
    const double Whole = std::floor(A);
    const double Ulp = std::nextafter(A, INFINITY) - A;
    if (std::fabs((A - Whole) - 0.5) <= 2 * Ulp)
        return std::fmod(Whole, 2.0) == 0.0 ? Whole : Whole + 1.0;
    return std::nearbyint(A);
}

} // namespace

void DecodeElapsed(double Elapsed, uint16_t &Hour, uint16_t &Min, uint16_t &Sec, uint16_t &MSec)
{
    int64_t MS = 0;
    if (!std::isnan(Elapsed)) {
        const double A = std::fabs(Elapsed * MSecsPerDay);
        // Checked before converting: an out-of-range double-to-integer cast is UB.
        if (!std::isfinite(A) || A >= static_cast<double>(MaxMSecs + 1))
            MS = MaxMSecs;
        else
            MS = static_cast<int64_t>(RoundMSecs(A));
        if (MS > MaxMSecs)
            MS = MaxMSecs;
    }
    // Whole days are kept as hours: a stopwatch can run longer than a day.
    Hour = static_cast<uint16_t>(MS / MSecsPerHour);
    Min = static_cast<uint16_t>(MS / MSecsPerMin % 60);
    Sec = static_cast<uint16_t>(MS % MSecsPerMin / MSecsPerSec);
    MSec = static_cast<uint16_t>(MS % MSecsPerSec);
}

std::string ElapsedToStr(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec)
{
    // Round to hundredths half to even in integers, then rebuild the fields from
    // the total so that 59.996 s shows as 1:00.00 rather than 59.100. The wide
    // type keeps the carry out of 65535 hours from wrapping.
    int64_t Hundredths = MSec / 10;
    const int Rest = MSec % 10;
    if (Rest > 5 || (Rest == 5 && Hundredths % 2 != 0))
        ++Hundredths;
    const int64_t Total = ((static_cast<int64_t>(Hour) * 60 + Min) * 60 + Sec) * 100 + Hundredths;

    const auto H = static_cast<int32_t>(Total / 360000);
    const auto M = static_cast<int32_t>(Total / 6000 % 60);
    const auto S = static_cast<int32_t>(Total / 100 % 60);
    const auto C = static_cast<int32_t>(Total % 100);
    return IntToStrPad(H, 3, '0') + ":" + IntToStrPad(M, 2, '0') + ":" + IntToStrPad(S, 2, '0') +
           "." + IntToStrZero(C, 2);
}
