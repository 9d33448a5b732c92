/*
 * Judges whether text reads on a background by undoing each channel's gamma, weighting the results
 * into a luminance and comparing the two luminances as a ratio.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace
{

// One sRGB channel, linearised.
double Linear(uint8_t Channel)
{
    const double C = Channel / 255.0;
    return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(TRgb Colour)
{
    return 0.2126 * Linear(Colour.R) + 0.7152 * Linear(Colour.G) + 0.0722 * Linear(Colour.B);
}

double ContrastRatio(TRgb A, TRgb B)
{
    const double La = RelativeLuminance(A);
    const double Lb = RelativeLuminance(B);
    // The lighter colour goes on top; white on black gives 1.05 / 0.05 = 21.
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

TRgb ReadableOn(TRgb Text, TRgb Background, TRgb Fallback)
{
    return ContrastRatio(Text, Background) >= ReadableContrast ? Text : Fallback;
}
