#pragma once

#include "core/Stopwatch.h"

// The system's clocks: the steady one counts on through suspend and never steps.
const TClocks &SystemClocks();

// The date and time in the user's LC_TIME formats: %x and %X.
const TRegionalText &SystemRegionalText();
