#include "Colours.h"

#include "core/Contrast.h"
#include "core/Design.h"

namespace
{

TRgb Rgb(COLORREF Colour)
{
    return {GetRValue(Colour), GetGValue(Colour), GetBValue(Colour)};
}

COLORREF Colour(TRgb Rgb)
{
    return RGB(Rgb.R, Rgb.G, Rgb.B);
}

} // namespace

TViewColours ViewColours(const TSystemColours &System)
{
    const COLORREF OnFace =
        Colour(ReadableOn(Rgb(System.WindowText), Rgb(System.Face), Rgb(System.FaceText)));
    if (System.HighContrast)
        return {System.WindowText, System.Window, System.WindowText, System.Window, OnFace};
    const COLORREF Log = Colour(ReadableOn(Rgb(System.WindowText), Design::Memo1Back));
    return {Colour(Design::LabelSecText), Colour(Design::LabelSecBack), Log,
            Colour(Design::Memo1Back), OnFace};
}

TSystemColours SystemColours()
{
    HIGHCONTRASTW Contrast{};
    Contrast.cbSize = sizeof Contrast;
    const bool High = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof Contrast, &Contrast, 0) &&
                      (Contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return {High, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT),
            GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
}
