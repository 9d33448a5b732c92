// The display's, the log's and the face's text colours for the system's colours, with high
// contrast off and on. Wine cannot switch high contrast on, so this is where that case is run.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "Colours.h"
#include "core/Design.h"
#include "tests/support/Form.h"

#include <string>

TEST_CASE("the view's colours follow the system's where they must and stay legible")
{
    const COLORREF Black = RGB(0, 0, 0);
    const COLORREF White = RGB(255, 255, 255);
    const COLORREF Face = RGB(240, 240, 240);
    const COLORREF Navy = RGB(0, 0, 128);
    // The form's own: the display's pair and the log's background.
    const COLORREF Text = Colour(Design::LabelSecText);
    const COLORREF Back = Colour(Design::LabelSecBack);
    const COLORREF Log = Colour(Design::Memo1Back);
    struct TRow {
        const char *Name;
        TSystemColours System;
        TViewColours Expected;
    };
    const TRow Rows[] = {
        {"the default scheme", {false, White, Black, Face, Black}, {Text, Back, Black, Log, Black}},
        {"a dark text colour that reads on the log is kept",
         {false, White, Navy, Face, Black},
         {Text, Back, Navy, Log, Navy}},
        {"white window text on a light face: black in the log, the face's text in the strip",
         {false, Black, White, Face, Navy},
         {Text, Back, Black, Log, Navy}},
        {"a dark face with white text and the default black window text: white on the face",
         {false, White, Black, RGB(40, 40, 40), White},
         {Text, Back, Black, Log, White}},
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
        CHECK(Rgb(Got.DisplayText) == Rgb(Row.Expected.DisplayText));
        CHECK(Rgb(Got.DisplayBack) == Rgb(Row.Expected.DisplayBack));
        CHECK(Rgb(Got.LogText) == Rgb(Row.Expected.LogText));
        CHECK(Rgb(Got.LogBack) == Rgb(Row.Expected.LogBack));
        CHECK(Rgb(Got.FaceText) == Rgb(Row.Expected.FaceText));
        // Whatever the scheme, the display and the log read.
        INFO("display " << Rgb(Got.DisplayText) << " on " << Rgb(Got.DisplayBack) << ", log "
                        << Rgb(Got.LogText) << " on " << Rgb(Got.LogBack));
        CHECK(Form::Readable(Rgb(Got.DisplayText), Rgb(Got.DisplayBack)));
        CHECK(Form::Readable(Rgb(Got.LogText), Rgb(Got.LogBack)));
    }
}
