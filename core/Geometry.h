#pragma once

// A rectangle in pixels: its top-left corner and its size.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    constexpr int Right() const { return Left + Width; }
    constexpr int Bottom() const { return Top + Height; }
    bool operator==(const TRect &) const = default;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint &) const = default;
};

// The room a child rectangle leaves to each side of its parent; the child is in the parent's
// coordinates.
struct TInset {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

constexpr TInset Inset(TRect Parent, TRect Child)
{
    return {Child.Left, Child.Top, Parent.Width - Child.Right(), Parent.Height - Child.Bottom()};
}
