#pragma once

// The form as core/Design.h holds it, for the tests of both editions: where each control
// belongs once its parent has a given size, and colours as they are written in failures.
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "core/Contrast.h"
#include "core/Design.h"

namespace Form
{

inline const Design::TControlDesign *Find(std::string_view Name)
{
    for (const Design::TControlDesign &Control : Design::Controls)
        if (Name == Control.Name)
            return &Control;
    return nullptr;
}

// The parent's rectangle as drawn: the client area for the window's own controls, a page for
// those on a page of TN1.
inline TRect ParentRect(const Design::TControlDesign &Control)
{
    if (std::string_view(Control.Parent) == Design::FormName)
        return Design::Client;
    if (Control.Page >= 0)
        return Design::Page;
    const Design::TControlDesign *Parent = Find(Control.Parent);
    return Parent ? Parent->Rect : TRect{};
}

// The page of TN1 that holds the control, among its parents; -1 for one on no page.
inline int PageOf(const Design::TControlDesign &Control)
{
    for (const Design::TControlDesign *Up = &Control; Up; Up = Find(Up->Parent))
        if (Up->Page >= 0)
            return Up->Page;
    return -1;
}

// Where the control lies in a parent Width by Height: aligned to a side it keeps the room the
// drawing leaves to that side and grows along it; filling, it keeps the room on every side;
// unaligned, it stays where it was drawn.
inline TRect Placed(const Design::TControlDesign &Control, int Width, int Height)
{
    const TRect Drawn = Control.Rect;
    const TInset Room = Inset(ParentRect(Control), Drawn);
    const int Across = Width - Room.Left - Room.Right;
    const int Down = Height - Room.Top - Room.Bottom;
    switch (Control.Align) {
    case Design::TAlign::None:
        return Drawn;
    case Design::TAlign::Top:
        return {Drawn.Left, Drawn.Top, Across, Drawn.Height};
    case Design::TAlign::Bottom:
        return {Drawn.Left, Height - Room.Bottom - Drawn.Height, Across, Drawn.Height};
    case Design::TAlign::Left:
        return {Drawn.Left, Drawn.Top, Drawn.Width, Down};
    case Design::TAlign::Right:
        return {Width - Room.Right - Drawn.Width, Drawn.Top, Drawn.Width, Down};
    case Design::TAlign::Client:
        return {Drawn.Left, Drawn.Top, Across, Down};
    }
    return Drawn;
}

// The controls that take the focus, in the tab order: the notebook's tabs, the buttons, the log
// and the check box.
inline bool TakesFocus(const Design::TControlDesign &Control)
{
    switch (Control.Kind) {
    case Design::TKind::Notebook:
    case Design::TKind::Button:
    case Design::TKind::Memo:
    case Design::TKind::CheckBox:
        return true;
    default:
        return false;
    }
}

inline std::string RgbText(TRgb Colour)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "#%02x%02x%02x", Colour.R, Colour.G, Colour.B);
    return Text;
}

// Text that reads on its background, for a failure to say by how much it does not.
inline bool Readable(TRgb Text, TRgb Back)
{
    return ContrastRatio(Text, Back) >= ReadableContrast;
}

} // namespace Form

// As doctest and other streams print a colour and a rectangle.
inline std::ostream &operator<<(std::ostream &Out, const TRgb &Colour)
{
    return Out << Form::RgbText(Colour);
}

inline std::ostream &operator<<(std::ostream &Out, const TRect &Rect)
{
    return Out << '(' << Rect.Left << ", " << Rect.Top << ", " << Rect.Width << " x " << Rect.Height
               << ')';
}
