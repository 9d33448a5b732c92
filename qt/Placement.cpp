/*
 * Forwards both placement questions to the core's overloads, picked by their TRect arguments,
 * converting rectangles on the way in and points on the way out.
 */
#include "qt/Placement.h"

#include "core/Placement.h"

namespace
{

TRect Rect(const QRect &Qt)
{
    return {Qt.x(), Qt.y(), Qt.width(), Qt.height()};
}

QPoint Point(TPoint Core)
{
    return QPoint(Core.X, Core.Y);
}

} // namespace

QPoint OpeningPosition(const QRect &Area, const QSize &Frame)
{
    return Point(::OpeningPosition(Rect(Area), Frame.width(), Frame.height()));
}

QPoint ReachablePosition(const QRect &Area, const QRect &Frame)
{
    return Point(::ReachablePosition(Rect(Area), Rect(Frame)));
}
