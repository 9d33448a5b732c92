/*
 * Places a window one axis at a time, so a frame too wide for the area is still centred or clamped
 * vertically.
 */
#include "core/Placement.h"

#include <algorithm>

namespace
{

int Centred(int Start, int Room, int Length)
{
    return Length <= Room ? Start + (Room - Length) / 2 : Start;
}

int Within(int Start, int Room, int From, int Length)
{
    // The length test keeps clamp's upper bound from falling below its lower one.
    return Length <= Room ? std::clamp(From, Start, Start + Room - Length) : Start;
}

} // namespace

TPoint OpeningPosition(TRect Area, int Width, int Height)
{
    return {Centred(Area.Left, Area.Width, Width), Centred(Area.Top, Area.Height, Height)};
}

TPoint ReachablePosition(TRect Area, TRect Frame)
{
    return {Within(Area.Left, Area.Width, Frame.Left, Frame.Width),
            Within(Area.Top, Area.Height, Frame.Top, Frame.Height)};
}
