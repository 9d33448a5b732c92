#pragma once

#include "core/Stopwatch.h"

// The system's clocks: the steady one counts on through sleep and never steps.
const TClocks &SystemClocks();

// The date and time in the user's regional formats: the short date and the time format.
const TRegionalText &SystemRegionalText();
