#pragma once

#include "core/Geometry.h"

// Where a window's frame of the given size opens in a screen's work area: centred along each
// side where it fits, else at the area's start there, so that its title bar and its top-left
// corner are always on the screen.
TPoint OpeningPosition(TRect Area, int Width, int Height);

// Where a frame goes so that it is back in the area: moved only as far as needed, and to the
// area's start along a side where it does not fit. Its own place when it is inside already.
TPoint ReachablePosition(TRect Area, TRect Frame);
