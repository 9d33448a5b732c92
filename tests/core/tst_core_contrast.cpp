// The contrast of text on its background, by the WCAG formula, and the choice of a readable
// text colour on a fixed background.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/Contrast.h"

#include <string>

namespace
{

// Channels run from 0 to 255 in the order red, green, blue. Silver's equal channels give a
// relative luminance of about 0.527, so it lies far from black (0.577 / 0.05 = 11.54) and close to
// white (1.05 / 0.577 = 1.82).
const TRgb Black{0, 0, 0};
const TRgb White{255, 255, 255};
const TRgb Silver{192, 192, 192};

} // namespace

TEST_CASE("ContrastRatio follows the WCAG formula, in either order")
{
    struct TRow {
        const char *Name;
        TRgb A;
        TRgb B;
        double Expected;
    };
    const TRow Rows[] = {
        {"black on white", Black, White, 21.0},
        {"the same colour", Silver, Silver, 1.0},
        {"black on silver", Black, Silver, 11.54},
        {"white on silver", White, Silver, 1.82},
        {"grey 118 on white, just readable", TRgb{118, 118, 118}, White, 4.54},
        {"grey 119 on white, just not", TRgb{119, 119, 119}, White, 4.48},
        {"aqua on blue", TRgb{0, 255, 255}, TRgb{0, 0, 255}, 6.85},
        {"red on black", TRgb{255, 0, 0}, Black, 5.25},
        {"a dark channel on the linear part of the curve", TRgb{10, 10, 10}, Black, 1.06},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        // Approx scales its tolerance by one plus the larger value: near 4.5 it is 0.002 * 5.5 =
        // 0.011, wide enough for expectations rounded to two decimals and narrow enough to tell
        // 4.48 from 4.54.
        CHECK(ContrastRatio(Row.A, Row.B) == doctest::Approx(Row.Expected).epsilon(0.002));
        // The lighter colour has to go on top of the fraction whichever argument it is, or a
        // swapped pair would give the reciprocal.
        CHECK(ContrastRatio(Row.B, Row.A) == doctest::Approx(ContrastRatio(Row.A, Row.B)));
    }
}

TEST_CASE("ReadableOn keeps a text colour that reads on its background, else gives black")
{
    struct TRow {
        const char *Name;
        TRgb Text;
        TRgb Background;
        TRgb Expected;
    };
    // The limit lies between greys 118 (4.54) and 119 (4.48), where WCAG's 4.5 falls. White on
    // black shows that black is only the fallback.
    const TRow Rows[] = {
        {"black on silver", Black, Silver, Black},
        {"navy on silver", TRgb{0, 0, 128}, Silver, TRgb{0, 0, 128}},
        {"white on silver", White, Silver, Black},
        {"yellow on silver", TRgb{255, 255, 0}, Silver, Black},
        {"grey 118 on white, at the limit", TRgb{118, 118, 118}, White, TRgb{118, 118, 118}},
        {"grey 119 on white, below it", TRgb{119, 119, 119}, White, Black},
        {"white on black", White, Black, White},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(ReadableOn(Row.Text, Row.Background) == Row.Expected);
    }
}
