#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/Design.h"
#include "core/Enter.h"
#include "core/Placement.h"
#include "tests/support/Form.h"

#include <string>
#include <string_view>

TEST_CASE("Enter: a new line in the log, else a click of the focused or the default button")
{
    const uint32_t Shift = 1, Alt = 2, Ctrl = 4;
    // Settings stands for a page other than WorkPage, where the buttons are hidden and Enter has
    // no default button to click.
    const int Work = Design::WorkPage, Settings = Design::WorkPage + 1;
    struct TRow {
        const char *Name;
        TFocusKind Focus;
        uint32_t Modifiers;
        int Page;
        TEnterAction Expected;
    };
    // In the log the modifiers make no difference; elsewhere any set bit stops the click.
    // 0x10000000 is none of the three bits above, so code that tested for just those would answer
    // ClickDefault and fail.
    const TRow Rows[] = {
        {"in the log", TFocusKind::Log, 0, Work, TEnterAction::PassOn},
        {"in the log with Shift", TFocusKind::Log, Shift, Work, TEnterAction::PassOn},
        {"in the log with Ctrl", TFocusKind::Log, Ctrl, Work, TEnterAction::PassOn},
        {"on a button", TFocusKind::PushButton, 0, Work, TEnterAction::ClickFocused},
        {"on a button with Shift", TFocusKind::PushButton, Shift, Work, TEnterAction::Nothing},
        {"on a button with Ctrl", TFocusKind::PushButton, Ctrl, Work, TEnterAction::Nothing},
        {"on a button with Alt", TFocusKind::PushButton, Alt, Work, TEnterAction::Nothing},
        {"on the tabs, buttons shown", TFocusKind::Other, 0, Work, TEnterAction::ClickDefault},
        {"on the tabs, buttons hidden", TFocusKind::Other, 0, Settings, TEnterAction::Nothing},
        {"on the check box with Ctrl+Shift", TFocusKind::Other, Ctrl | Shift, Work,
         TEnterAction::Nothing},
        {"with a modifier of the platform's own", TFocusKind::Other, 0x10000000, Work,
         TEnterAction::Nothing},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(EnterAction(Row.Focus, Row.Modifiers, Row.Page) == Row.Expected);
    }
}

TEST_CASE("A window opens centred where it fits, else at the work area's start")
{
    struct TRow {
        const char *Name;
        TRect Area;
        // Only ReachablePosition is given Left and Top; OpeningPosition gets the size alone.
        TRect Frame;
        TPoint Opening;
        TPoint Reachable;
    };
    const TRect Screen{0, 0, 1024, 768};
    // A panel at the top, as the work area leaves it out.
    const TRect BelowPanel{0, 30, 1024, 738};
    // Each axis is settled on its own. Opening adds half the spare room, rounded down: (1024 -
    // 301) / 2 gives 361, and under the panel 30 + (738 - 199) / 2 gives 299. Reachable moves a
    // frame only as far as needed: Left 900 becomes 1024 - 301 = 723. On an axis too small for the
    // frame both give the area's start.
    const TRow Rows[] = {
        {"fits, inside", Screen, {100, 100, 301, 199}, {361, 284}, {100, 100}},
        {"fits, off the bottom right", Screen, {900, 700, 301, 199}, {361, 284}, {723, 569}},
        {"fits, title bar under the panel", BelowPanel, {10, 0, 301, 199}, {361, 299}, {10, 30}},
        {"fits exactly", {0, 0, 301, 199}, {-5, 3, 301, 199}, {0, 0}, {0, 0}},
        {"larger than the screen", {0, 0, 213, 160}, {-43, -7, 300, 182}, {0, 0}, {0, 0}},
        {"wider only", {0, 0, 200, 600}, {50, 500, 301, 199}, {0, 200}, {0, 401}},
        {"a second screen to the left",
         {-1280, 0, 1280, 1024},
         {100, 100, 301, 199},
         {-791, 412},
         {-301, 100}},
        // 299 x 174 at 192 dpi with a frame, on 640 x 360: too high, so the title bar goes to
        // the top while the frame stays centred across.
        {"higher only, 192 dpi", {0, 0, 640, 360}, {13, -17, 614, 394}, {13, 0}, {13, 0}},
        {"higher only, below a panel", {0, 24, 640, 336}, {13, 600, 614, 394}, {13, 24}, {13, 24}},
        {"one pixel too wide", {0, 0, 300, 400}, {7, 7, 301, 199}, {0, 100}, {0, 7}},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(OpeningPosition(Row.Area, Row.Frame.Width, Row.Frame.Height) == Row.Opening);
        CHECK(ReachablePosition(Row.Area, Row.Frame) == Row.Reachable);
    }
}

namespace
{

// Child counts from the parent's top left corner, so the parent's own Left and Top play no part.
// Touching an edge is still inside.
bool Inside(TRect Parent, TRect Child)
{
    return Child.Left >= 0 && Child.Top >= 0 && Child.Right() <= Parent.Width &&
           Child.Bottom() <= Parent.Height;
}

} // namespace

// The editions derive the room around aligned controls from the drawing: a control outside its
// parent, or aligned ones that do not add up, would give negative room or overlaps.
TEST_CASE("The form's controls lie inside their parents and fill them where aligned")
{
    const TRect Page = Design::Page;
    for (const Design::TControlDesign &Control : Design::Controls) {
        INFO(std::string(Control.Name));
        CHECK(Inside(Form::ParentRect(Control), Control.Rect));
        // Laid out in a parent of the drawn size, an aligned control is where it was drawn.
        const TRect Parent = Form::ParentRect(Control);
        CHECK(Form::Placed(Control, Parent.Width, Parent.Height) == Control.Rect);
    }
    // The strip under the notebook, the two panels side by side, the group boxes one on the other.
    CHECK(Design::TN1.Bottom() == Design::Panel1.Top);
    CHECK(Design::Panel1.Bottom() == Design::Client.Height);
    CHECK(Design::Panel2.Right() == Design::Panel3.Left);
    CHECK(Design::Panel3.Right() == Page.Width);
    CHECK(Design::Panel2.Height == Page.Height);
    CHECK(Design::Panel3.Height == Page.Height);
    CHECK(Design::GroupBox1.Bottom() == Design::GroupBox2.Top);
    // The buttons one below the other, without overlapping.
    for (std::size_t I = 1; I < Design::ButtonCount; ++I)
        CHECK(Design::Buttons[I - 1].Rect.Bottom() < Design::Buttons[I].Rect.Top);
}

namespace
{

std::string Str(const char *Text)
{
    return Text ? Text : "(none)";
}

} // namespace

// The form as drawn, value by value. The editions and their tests follow Design::; this table
// alone repeats it, so that a change to the form is made here too, on purpose.
TEST_CASE("The form as drawn: each control's place, alignment, font and text")
{
    CHECK(Design::Client == TRect{0, 0, 299, 174});
    CHECK(Design::Page == TRect{0, 0, 291, 126});
    CHECK(Design::WorkPage == 0);
    CHECK(std::string_view(Design::FormFont.Face) == "MS Sans Serif");
    CHECK(Design::FormFont.Height == 11);
    CHECK(Design::FormFont.Weight == 400);

    using enum Design::TAlign;
    const char *const Sans = "MS Sans Serif";
    const char *const Mono = "Courier New";
    struct TRow {
        const char *Name;
        const char *Parent;
        Design::TAlign Align;
        TRect Rect;
        const char *Face;
        int Height;
        int Weight;
        const char *Text;
    };
    const TRow Rows[] = {
        {"TN1", "Form1", Client, {0, 0, 299, 154}, Sans, 11, 400, nullptr},
        {"Panel2", "TN1", Left, {0, 0, 101, 126}, Sans, 11, 400, nullptr},
        {"BitBtn1", "Panel2", None, {2, 8, 97, 33}, Sans, 13, 700, "Старт"},
        {"BitBtn2", "Panel2", None, {2, 48, 97, 33}, Sans, 13, 700, "Стоп"},
        {"BitBtn3", "Panel2", None, {2, 88, 97, 33}, Sans, 13, 700, "Отсечка"},
        {"Panel3", "TN1", Client, {101, 0, 190, 126}, Sans, 11, 400, nullptr},
        {"GroupBox1",
         "Panel3",
         Top,
         {2, 2, 186, 47},
         Sans,
         11,
         400,
         "Текущее время секундомера : "},
        {"LabelSec", "GroupBox1", Client, {2, 15, 182, 30}, Sans, 16, 700, "Привет, как дела ?"},
        {"GroupBox2", "Panel3", Client, {2, 49, 186, 75}, Sans, 11, 400, "Отсечки : "},
        {"Memo1", "GroupBox2", Client, {2, 15, 182, 58}, Mono, 11, 400, nullptr},
        {"Panel4",
         "TN1",
         Client,
         {0, 0, 291, 126},
         Sans,
         11,
         700,
         "Это потом (может быть, когда-нибудь) ..."},
        {"Panel1", "Form1", Bottom, {0, 154, 299, 20}, Sans, 11, 400, nullptr},
        {"LabelTime", "Panel1", Right, {288, 2, 9, 16}, Sans, 11, 400, "..."},
        {"CheckBox1", "Panel1", None, {8, 2, 121, 17}, Sans, 11, 400, "Всегда наверху"},
    };
    // The controls in the order of creation, then each one's values.
    std::string Drawn, Designed;
    for (const TRow &Row : Rows)
        Drawn += std::string(Row.Name) + ' ';
    for (const Design::TControlDesign &Control : Design::Controls)
        Designed += Str(Control.Name) + ' ';
    CHECK(Designed == Drawn);
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        const Design::TControlDesign *Control = Form::Find(Row.Name);
        REQUIRE(Control);
        CHECK(Str(Control->Parent) == Str(Row.Parent));
        CHECK(Control->Align == Row.Align);
        CHECK(Control->Rect == Row.Rect);
        REQUIRE(Control->Font);
        CHECK(Str(Control->Font->Face) == Str(Row.Face));
        CHECK(Control->Font->Height == Row.Height);
        CHECK(Control->Font->Weight == Row.Weight);
        CHECK(Str(Control->Text) == Str(Row.Text));
    }
}

TEST_CASE("The form as drawn: the buttons' tooltips, the colours and the window's texts")
{
    struct TButtonRow {
        const char *Hint;
        bool Default;
    };
    const TButtonRow Buttons[] = {
        {"F5-старт", true},
        {"Esc - стоп", false},
        {"Пробел (или другая клавиша) - отсечка", false},
    };
    CHECK(Design::ButtonCount == std::size(Buttons));
    for (std::size_t I = 0; I < std::size(Buttons) && I < Design::ButtonCount; ++I) {
        INFO(std::string(Design::Buttons[I].Name));
        CHECK(Str(Design::Buttons[I].Hint) == Str(Buttons[I].Hint));
        CHECK(Design::Buttons[I].Default == Buttons[I].Default);
    }

    CHECK(Design::LabelSecText == TRgb{0, 255, 255});
    CHECK(Design::LabelSecBack == TRgb{0, 0, 255});
    CHECK(Design::Memo1Back == TRgb{192, 192, 192});
    CHECK(Design::PictureClear == TRgb{128, 128, 0});
    CHECK(Design::PictureSide == 16);
    CHECK(Str(Texts::FormCaption) == "Что-то вроде секундомера");
    CHECK(Str(Texts::PageWork) == "Работа");
    CHECK(Str(Texts::PageSettings) == "Настройка");
}

// What a new button needs beside its place: both editions show each of these.
TEST_CASE("Every button has a caption, a tooltip and a handler")
{
    for (const Design::TButtonDesign &Button : Design::Buttons) {
        INFO(Str(Button.Name));
        CHECK(!Str(Button.Name).empty());
        CHECK(Button.Caption);
        CHECK(Button.Hint);
        CHECK(!std::string_view(Button.Caption ? Button.Caption : "").empty());
        CHECK(!std::string_view(Button.Hint ? Button.Hint : "").empty());
        CHECK(Button.OnClick);
    }
}

TEST_CASE("The display's and the log's colours read")
{
    INFO(Design::LabelSecText << " on " << Design::LabelSecBack);
    CHECK(Form::Readable(Design::LabelSecText, Design::LabelSecBack));
    // The log's text falls back to black where the scheme's does not read on its background.
    CHECK(Form::Readable(TRgb{0, 0, 0}, Design::Memo1Back));
}
