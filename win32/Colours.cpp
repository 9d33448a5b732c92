#include "Colours.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "core/Contrast.h"
#include "core/Design.h"

TRgb Rgb(COLORREF Colour)
{
    return {GetRValue(Colour), GetGValue(Colour), GetBValue(Colour)};
}

COLORREF Colour(TRgb Rgb)
{
    return RGB(Rgb.R, Rgb.G, Rgb.B);
}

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
    // Windows checks the size, so it must be set before the call.
    Contrast.cbSize = sizeof Contrast;
    const bool High = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof Contrast, &Contrast, 0) &&
                      (Contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return {High, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT),
            GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT)};
}

bool StyleTextReadsOn(const wchar_t *Class, int Part, int State, COLORREF Back)
{
    HTHEME Theme = OpenThemeData(nullptr, Class);
    if (!Theme)
        return true;
    COLORREF Text = 0;
    const bool Named = SUCCEEDED(GetThemeColor(Theme, Part, State, TMT_TEXTCOLOR, &Text));
    CloseThemeData(Theme);
    return !Named || ContrastRatio(Rgb(Text), Rgb(Back)) >= ReadableContrast;
}
