#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame of the given size opens in a screen's available area: centred along
// each side where it fits, else at the area's start there, so that its title bar and its
// top-left corner are always on the screen.
QPoint OpeningPosition(const QRect &Area, const QSize &Frame);

// Where a frame goes so that it is back in the area: moved only as far as needed, and to the
// area's start along a side where it does not fit. Frame itself when it is inside already.
QPoint ReachablePosition(const QRect &Area, const QRect &Frame);
