#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/Design.h"
#include "core/Enter.h"
#include "core/Placement.h"

#include <string>

TEST_CASE("Enter: a new line in the log, else a click of the focused or the default button")
{
    const uint32_t Shift = 1, Alt = 2, Ctrl = 4;
    const int Work = Design::WorkPage, Settings = Design::WorkPage + 1;
    struct TRow {
        const char *Name;
        TFocusKind Focus;
        uint32_t Modifiers;
        int Page;
        TEnterAction Expected;
    };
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
        TRect Frame;
        TPoint Opening;
        TPoint Reachable;
    };
    const TRect Screen{0, 0, 1024, 768};
    // A panel at the top, as the work area leaves it out.
    const TRect BelowPanel{0, 30, 1024, 738};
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
    struct TRow {
        const char *Name;
        TRect Parent;
        TRect Child;
    };
    // Panel4 fills its page.
    const TRect Page{0, 0, Design::Panel4.Width, Design::Panel4.Height};
    const TRow Rows[] = {
        {"TN1", Design::Client, Design::TN1},
        {"Panel1", Design::Client, Design::Panel1},
        {"CheckBox1", Design::Panel1, Design::CheckBox1},
        {"LabelTime", Design::Panel1, Design::LabelTime},
        {"Panel2", Page, Design::Panel2},
        {"Panel3", Page, Design::Panel3},
        {"GroupBox1", Design::Panel3, Design::GroupBox1},
        {"GroupBox2", Design::Panel3, Design::GroupBox2},
        {"LabelSec", Design::GroupBox1, Design::LabelSec},
        {"Memo1", Design::GroupBox2, Design::Memo1},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(Inside(Row.Parent, Row.Child));
    }
    for (const Design::TButtonDesign &Button : Design::Buttons) {
        INFO(std::string(Button.Name));
        CHECK(Inside(Design::Panel2, Button.Rect));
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
