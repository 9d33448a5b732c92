#include "qt/Placement.h"

#include <algorithm>

namespace
{

int Centred(int Start, int Room, int Length)
{
    return Length <= Room ? Start + (Room - Length) / 2 : Start;
}

int Within(int Start, int Room, int From, int Length)
{
    return Length <= Room ? std::clamp(From, Start, Start + Room - Length) : Start;
}

} // namespace

QPoint OpeningPosition(const QRect &Area, const QSize &Frame)
{
    return QPoint(Centred(Area.x(), Area.width(), Frame.width()),
                  Centred(Area.y(), Area.height(), Frame.height()));
}

QPoint ReachablePosition(const QRect &Area, const QRect &Frame)
{
    return QPoint(Within(Area.x(), Area.width(), Frame.x(), Frame.width()),
                  Within(Area.y(), Area.height(), Frame.y(), Frame.height()));
}
