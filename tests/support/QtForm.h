#pragma once

// The form of core/Design.h in Qt's types, for the Qt edition's tests and the real-window tests
// of both editions. QCOMPARE prints a TRgb as #rrggbb.
#include <QColor>
#include <QRect>
#include <QString>
#include <QtTest/qtestcase.h>

#include "tests/support/Form.h"

namespace Form
{

inline QRect QtRect(const TRect &Rect)
{
    return QRect(Rect.Left, Rect.Top, Rect.Width, Rect.Height);
}

inline QColor QtColour(TRgb Rgb)
{
    return QColor(Rgb.R, Rgb.G, Rgb.B);
}

inline TRgb RgbOf(const QColor &Colour)
{
    return {static_cast<uint8_t>(Colour.red()), static_cast<uint8_t>(Colour.green()),
            static_cast<uint8_t>(Colour.blue())};
}

// A pixel of a picture, its alpha left out.
inline TRgb RgbOf(QRgb Pixel)
{
    return {static_cast<uint8_t>(qRed(Pixel)), static_cast<uint8_t>(qGreen(Pixel)),
            static_cast<uint8_t>(qBlue(Pixel))};
}

inline QString Text(const char *Utf8)
{
    return Utf8 ? QString::fromUtf8(Utf8) : QString();
}

} // namespace Form

// Found by QCOMPARE through the argument's namespace.
inline char *toString(const TRgb &Colour)
{
    return qstrdup(Form::RgbText(Colour).c_str());
}
