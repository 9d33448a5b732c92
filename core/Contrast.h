#pragma once

#include <cstdint>

// A colour of 8 bits per channel, in sRGB.
struct TRgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TRgb &) const = default;
};

// The relative luminance of a colour, 0 for black to 1 for white, as the Web Content
// Accessibility Guidelines define it.
double RelativeLuminance(TRgb Colour);

// The contrast ratio of two colours, 1 (the same) to 21 (black and white), in either order.
double ContrastRatio(TRgb A, TRgb B);

// The least contrast at which ordinary text reads (WCAG level AA).
constexpr double ReadableContrast = 4.5;

// Text when it reads on Background (a contrast of at least ReadableContrast), else Fallback.
TRgb ReadableOn(TRgb Text, TRgb Background, TRgb Fallback = {0, 0, 0});
