#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "core/Contrast.h"
#include "core/Geometry.h"
#include "core/Stopwatch.h"
#include "core/Texts.h"

// The form as it was drawn, at 96 dpi: each control's rectangle in its parent's client area, its
// font and its colours. Both editions lay the window out from it, scaled to the screen; a control
// that fills or is aligned in its parent keeps the room the drawing leaves around it.
namespace Design
{

struct TFont {
    const char *Face;
    int Height; // of the characters, in pixels: 11 is 8 points, 13 is 10, 16 is 12
    int Weight; // 400 normal, 700 bold
    bool Fixed; // a monospaced face, for which only a monospaced one may stand in
};

inline constexpr int Normal = 400;
inline constexpr int Bold = 700;

inline constexpr const char *SansFace = "MS Sans Serif";
inline constexpr const char *MonoFace = "Courier New";

// The window's own, which every control takes that names none, the tabs too.
inline constexpr TFont FormFont{SansFace, 11, Normal, false};
inline constexpr TFont ButtonFont{SansFace, 13, Bold, false};
inline constexpr TFont LabelSecFont{SansFace, 16, Bold, false};
inline constexpr TFont Memo1Font{MonoFace, 11, Normal, true};
inline constexpr TFont Panel4Font{SansFace, 11, Bold, false};

inline constexpr TRgb ClBlue{0, 0, 255};
inline constexpr TRgb ClAqua{0, 255, 255};
inline constexpr TRgb ClSilver{192, 192, 192};
inline constexpr TRgb ClOlive{128, 128, 0};

// The time display, cyan on blue; the log's background.
inline constexpr TRgb LabelSecText = ClAqua;
inline constexpr TRgb LabelSecBack = ClBlue;
inline constexpr TRgb Memo1Back = ClSilver;

// Each button's picture holds two square glyphs of this side next to each other, the enabled
// one at the left; where it is of this colour (its bottom-left pixel), it is transparent.
inline constexpr int PictureSide = 16;
inline constexpr TRgb PictureClear = ClOlive;

// The window's client area: the tabbed notebook above the status strip.
inline constexpr TRect Client{0, 0, 299, 174};
inline constexpr TRect TN1{0, 0, 299, 154};
inline constexpr TRect Panel1{0, 154, 299, 20};
// In the status strip; the clock's text keeps to the right edge and its width follows the text.
inline constexpr TRect CheckBox1{8, 2, 121, 17};
inline constexpr TRect LabelTime{288, 2, 9, 16};

// In the pages of TN1. Page 0: the buttons' panel at the left, the rest beside it.
inline constexpr int WorkPage = 0;
inline constexpr TRect Panel2{0, 0, 101, 126};
inline constexpr TRect Panel3{101, 0, 190, 126};
// In Panel3: the time display's group box at the top, the log's below it.
inline constexpr TRect GroupBox1{2, 2, 186, 47};
inline constexpr TRect LabelSec{2, 15, 182, 30};
inline constexpr TRect GroupBox2{2, 49, 186, 75};
inline constexpr TRect Memo1{2, 15, 182, 58};
// Page 1 holds only its placeholder.
inline constexpr TRect Panel4{0, 0, 291, 126};
// Each page of TN1: the notebook less its tabs and border.
inline constexpr TRect Page{0, 0, 291, 126};

// The buttons in Panel2, in the tab order and in the order of TButton.
struct TButtonDesign {
    const char *Name; // the control's, and its picture's
    TButton Button;
    TRect Rect;
    const char *Caption;
    const char *Hint;
    void (TStopwatch::*OnClick)();
    bool Default; // Enter clicks it where no other push button has the focus
};

inline constexpr TButtonDesign Buttons[] = {
    {"BitBtn1",
     TButton::Start,
     {2, 8, 97, 33},
     Texts::BitBtn1,
     Texts::BitBtn1Hint,
     &TStopwatch::BitBtn1Click,
     true},
    {"BitBtn2",
     TButton::Stop,
     {2, 48, 97, 33},
     Texts::BitBtn2,
     Texts::BitBtn2Hint,
     &TStopwatch::BitBtn2Click,
     false},
    {"BitBtn3",
     TButton::Lap,
     {2, 88, 97, 33},
     Texts::BitBtn3,
     Texts::BitBtn3Hint,
     &TStopwatch::BitBtn3Click,
     false},
};
inline constexpr std::size_t ButtonCount = std::size(Buttons);

constexpr std::size_t DefaultButton()
{
    for (std::size_t I = 0; I < ButtonCount; ++I)
        if (Buttons[I].Default)
            return I;
    return ButtonCount;
}

// The button that a stopwatch's Click(Button) stands for.
constexpr std::size_t ButtonIndex(TButton Button)
{
    return static_cast<std::size_t>(Button);
}

constexpr bool ButtonsInOrder()
{
    for (std::size_t I = 0; I < ButtonCount; ++I)
        if (ButtonIndex(Buttons[I].Button) != I)
            return false;
    return true;
}
static_assert(ButtonsInOrder(), "the buttons follow the order of TButton");
static_assert(DefaultButton() < ButtonCount, "one button is the default");

// How a control keeps to its parent when the window is resized: flush with one side and as
// long as it, filling what its aligned siblings leave, or where it was drawn.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

// The control's class on the form.
enum class TKind { Notebook, Panel, Button, GroupBox, Label, Memo, CheckBox };

struct TControlDesign {
    const char *Name;
    const char *Parent; // "Form1" for the window itself
    int Page;           // the page of TN1 it is on, when its parent is TN1; else -1
    TKind Kind;
    TAlign Align;
    TRect Rect;
    const TFont *Font;
    const char *Text; // its caption or initial text; null where it shows none
};

inline constexpr const char *FormName = "Form1";
// The buttons' panel.
inline constexpr const char *ButtonsParent = "Panel2";

// The controls beside the buttons, in the order of creation.
inline constexpr TControlDesign OtherControls[] = {
    {"TN1", FormName, -1, TKind::Notebook, TAlign::Client, TN1, &FormFont, nullptr},
    {"Panel2", "TN1", WorkPage, TKind::Panel, TAlign::Left, Panel2, &FormFont, nullptr},
    {"Panel3", "TN1", WorkPage, TKind::Panel, TAlign::Client, Panel3, &FormFont, nullptr},
    {"GroupBox1", "Panel3", -1, TKind::GroupBox, TAlign::Top, GroupBox1, &FormFont,
     Texts::GroupBox1},
    {"LabelSec", "GroupBox1", -1, TKind::Label, TAlign::Client, LabelSec, &LabelSecFont,
     Texts::LabelSec},
    {"GroupBox2", "Panel3", -1, TKind::GroupBox, TAlign::Client, GroupBox2, &FormFont,
     Texts::GroupBox2},
    {"Memo1", "GroupBox2", -1, TKind::Memo, TAlign::Client, Memo1, &Memo1Font, nullptr},
    {"Panel4", "TN1", WorkPage + 1, TKind::Panel, TAlign::Client, Panel4, &Panel4Font,
     Texts::Panel4},
    {"Panel1", FormName, -1, TKind::Panel, TAlign::Bottom, Panel1, &FormFont, nullptr},
    // Its width follows its text.
    {"LabelTime", "Panel1", -1, TKind::Label, TAlign::Right, LabelTime, &FormFont,
     Texts::LabelTime},
    {"CheckBox1", "Panel1", -1, TKind::CheckBox, TAlign::None, CheckBox1, &FormFont,
     Texts::CheckBox1},
};

// Every control of the form in the order of creation, which is the tab order: the buttons
// right after their panel.
inline constexpr auto Controls = [] {
    std::array<TControlDesign, std::size(OtherControls) + ButtonCount> All{};
    std::size_t At = 0;
    for (const TControlDesign &Control : OtherControls) {
        All[At++] = Control;
        if (std::string_view(Control.Name) == ButtonsParent)
            for (const TButtonDesign &Button : Buttons)
                All[At++] = {Button.Name,  ButtonsParent, -1,          TKind::Button,
                             TAlign::None, Button.Rect,   &ButtonFont, Button.Caption};
    }
    return All;
}();
static_assert(Controls.back().Name != nullptr, "the buttons' panel is one of the controls");

} // namespace Design
