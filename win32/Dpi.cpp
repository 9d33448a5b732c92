#include "Dpi.h"

#include <algorithm>

#include "Utf.h"

namespace
{

// Windows 10 services, looked up so that the program still loads on Windows 7.
template <typename TProc> TProc User32(const char *Name)
{
    return reinterpret_cast<TProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

// The face Design:: names, left to Windows to map. The Cyrillic character set makes the mapper
// pick a face that has the letters when the named one does not; a fixed pitch falls back to
// another monospaced face where the named one is missing.
HFONT MakeFont(const Design::TFont &Font, UINT Dpi)
{
    return CreateFontW(-Scaled(Font.Height, Dpi), 0, 0, 0, Font.Weight, FALSE, FALSE, FALSE,
                       RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       Font.Fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_DONTCARE,
                       Wide(Font.Face).c_str());
}

// A picture holds the enabled glyph at the left and the disabled one at the right, each as high
// as the picture; the button shows the enabled one as an icon, transparent where the glyph has
// Design::PictureClear (a disabled button, which the program never has, is drawn grey by the
// system). Scaled by whole pixels, so the pixel art stays sharp.
HICON MakePicture(HINSTANCE Instance, const wchar_t *Name, int Side)
{
    HBITMAP Strip =
        static_cast<HBITMAP>(LoadImageW(Instance, Name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!Strip)
        return nullptr;
    BITMAP Info{};
    GetObjectW(Strip, sizeof Info, &Info);
    const int Source = Info.bmHeight;
    HDC Screen = GetDC(nullptr);
    HDC From = CreateCompatibleDC(Screen);
    HDC To = CreateCompatibleDC(Screen);
    HBITMAP Glyph = CreateCompatibleBitmap(Screen, Side, Side);
    HGDIOBJ OldFrom = SelectObject(From, Strip);
    HGDIOBJ OldTo = SelectObject(To, Glyph);
    SetStretchBltMode(To, COLORONCOLOR);
    StretchBlt(To, 0, 0, Side, Side, From, 0, 0, Source, Source, SRCCOPY);
    SelectObject(From, OldFrom);
    SelectObject(To, OldTo);
    DeleteDC(From);
    DeleteDC(To);
    ReleaseDC(nullptr, Screen);
    HICON Icon = nullptr;
    if (HIMAGELIST List = ImageList_Create(Side, Side, ILC_COLOR24 | ILC_MASK, 1, 0)) {
        const TRgb Clear = Design::PictureClear;
        if (ImageList_AddMasked(List, Glyph, RGB(Clear.R, Clear.G, Clear.B)) >= 0)
            Icon = ImageList_GetIcon(List, 0, ILD_NORMAL);
        ImageList_Destroy(List);
    }
    DeleteObject(Glyph);
    DeleteObject(Strip);
    return Icon;
}

} // namespace

UINT WindowDpi(HWND Window)
{
    static const auto GetDpi = User32<UINT(WINAPI *)(HWND)>("GetDpiForWindow");
    if (GetDpi && Window)
        if (const UINT Dpi = GetDpi(Window))
            return Dpi;
    HDC Screen = GetDC(nullptr);
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? static_cast<UINT>(Dpi) : 96;
}

RECT OuterRect(int Width, int Height, DWORD Style, DWORD ExStyle, UINT Dpi)
{
    RECT R{0, 0, Width, Height};
    static const auto Adjust =
        User32<BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (!Adjust || !Adjust(&R, Style, FALSE, ExStyle, Dpi))
        AdjustWindowRectEx(&R, Style, FALSE, ExStyle);
    return R;
}

void TDpiResources::Make(HINSTANCE Instance, UINT Dpi)
{
    Free();
    FontUi = MakeFont(Design::FormFont, Dpi);
    FontButton = MakeFont(Design::ButtonFont, Dpi);
    FontLabelSec = MakeFont(Design::LabelSecFont, Dpi);
    FontMemo = MakeFont(Design::Memo1Font, Dpi);
    FontPanel4 = MakeFont(Design::Panel4Font, Dpi);
    const int Side = Design::PictureSide * std::max(1, static_cast<int>((Dpi + 48) / 96));
    // Resource names are found whatever their case.
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        Pictures[I] = MakePicture(Instance, Wide(Design::Buttons[I].Name).c_str(), Side);
}

void TDpiResources::Free()
{
    for (HFONT *Font : {&FontUi, &FontButton, &FontLabelSec, &FontMemo, &FontPanel4})
        if (*Font) {
            DeleteObject(*Font);
            *Font = nullptr;
        }
    for (HICON &Picture : Pictures)
        if (Picture) {
            DestroyIcon(Picture);
            Picture = nullptr;
        }
}
