#include "SwitchLook.h"

#include "QtForm.h"

#include <algorithm>

namespace
{

int Luma(QRgb Pixel)
{
    return (qRed(Pixel) * 299 + qGreen(Pixel) * 587 + qBlue(Pixel) * 114) / 1000;
}

} // namespace

TSwitchLook LookAtSwitch(const QImage &Shot)
{
    TSwitchLook Look;
    if (Shot.isNull())
        return Look;
    const int Top = Shot.height() - 18;
    int DarkInBox = 0;
    int DarkestCaption = 255;
    for (int Y = Top; Y < Top + 15; ++Y) {
        for (int X = 8; X < 24; ++X)
            DarkInBox += Luma(Shot.pixel(X, Y)) < 90;
        for (int X = 26; X < 120; ++X)
            DarkestCaption = std::min(DarkestCaption, Luma(Shot.pixel(X, Y)));
    }
    // The window is there, uncovered, when the blue of its display shows, and between the
    // switch and the clock there is only the strip itself.
    int Blue = 0;
    for (int Y = 0; Y < Shot.height() / 2; ++Y)
        for (int X = Shot.width() / 2; X < Shot.width(); ++X)
            Blue += Form::RgbOf(Shot.pixel(X, Y)) == Design::LabelSecBack;
    Look.Drawn = Blue > 500 && Luma(Shot.pixel(135, Shot.height() - 10)) > 150;
    Look.Ticked = DarkInBox > 6;
    Look.Enabled = DarkestCaption < 80;
    return Look;
}
