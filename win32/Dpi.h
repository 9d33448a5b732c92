#pragma once

#include <windows.h>

#include <commctrl.h>

#include "core/Design.h"

// The resolution of a window (of the primary screen without one), in dots per inch.
UINT WindowDpi(HWND Window);

// The outer size of a window whose client area is Width x Height, at the given resolution.
RECT OuterRect(int Width, int Height, DWORD Style, DWORD ExStyle, UINT Dpi);

// A length of the design at 96 dpi, at the given resolution.
inline int Scaled(int Pixels96, UINT Dpi)
{
    return MulDiv(Pixels96, static_cast<int>(Dpi), 96);
}

// The window's fonts and the buttons' pictures for one resolution, made again when it changes.
class TDpiResources final
{
public:
    TDpiResources() = default;
    ~TDpiResources() { Free(); }
    TDpiResources(const TDpiResources &) = delete;
    TDpiResources &operator=(const TDpiResources &) = delete;

    // Frees what there was and makes everything for Dpi; the pictures come from Instance's
    // bitmaps named after the buttons.
    void Make(HINSTANCE Instance, UINT Dpi);
    void Free();

    HFONT FontUi = nullptr;
    HFONT FontButton = nullptr;
    HFONT FontLabelSec = nullptr;
    HFONT FontMemo = nullptr;
    HFONT FontPanel4 = nullptr;
    // One picture per button, in the order of Design::Buttons.
    HICON Pictures[Design::ButtonCount] = {};
};
