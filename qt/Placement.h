#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The core's placement in Qt's terms: where a frame of the given size opens in a screen's
// available area, and where a frame goes to be back inside it.
QPoint OpeningPosition(const QRect &Area, const QSize &Frame);
QPoint ReachablePosition(const QRect &Area, const QRect &Frame);
