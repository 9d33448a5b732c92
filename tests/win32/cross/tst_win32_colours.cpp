// The display's, the log's and the face's text colours for the system's colours, with high
// contrast off and on. Wine cannot switch high contrast on, so this is where that case is run.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "Colours.h"

#include <string>

TEST_CASE("the view's colours follow the system's where they must and stay legible")
{
    const COLORREF Black = RGB(0, 0, 0);
    const COLORREF White = RGB(255, 255, 255);
    const COLORREF Silver = RGB(192, 192, 192);
    const COLORREF Face = RGB(240, 240, 240);
    const COLORREF Blue = RGB(0, 0, 255);
    const COLORREF Aqua = RGB(0, 255, 255);
    const COLORREF Navy = RGB(0, 0, 128);
    struct TRow {
        const char *Name;
        TSystemColours System;
        TViewColours Expected;
    };
    const TRow Rows[] = {
        {"the default scheme",
         {false, White, Black, Face, Black},
         {Aqua, Blue, Black, Silver, Black}},
        {"a dark text colour that reads on silver is kept",
         {false, White, Navy, Face, Black},
         {Aqua, Blue, Navy, Silver, Navy}},
        {"white window text on a light face: black in the log, the face's text in the strip",
         {false, Black, White, Face, Navy},
         {Aqua, Blue, Black, Silver, Navy}},
        {"a dark face with white text and the default black window text: white on the face",
         {false, White, Black, RGB(40, 40, 40), White},
         {Aqua, Blue, Black, Silver, White}},
        {"high contrast, white on black: the window's colours for the display and the log",
         {true, Black, White, Black, White},
         {White, Black, White, Black, White}},
        {"high contrast, black on white",
         {true, White, Black, White, Black},
         {Black, White, Black, White, Black}},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        const TViewColours Got = ViewColours(Row.System);
        CHECK(Got.DisplayText == Row.Expected.DisplayText);
        CHECK(Got.DisplayBack == Row.Expected.DisplayBack);
        CHECK(Got.LogText == Row.Expected.LogText);
        CHECK(Got.LogBack == Row.Expected.LogBack);
        CHECK(Got.FaceText == Row.Expected.FaceText);
    }
}
