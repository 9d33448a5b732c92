#include "Dpi.h"

#include <algorithm>

namespace
{

const wchar_t *const UiFamily = L"MS Sans Serif";
// The pictures' transparent colour.
const COLORREF ClOlive = RGB(128, 128, 0);

// Windows 10 services, looked up so that the program still loads on Windows 7.
template <typename TProc> TProc User32(const char *Name)
{
    return reinterpret_cast<TProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

// Fonts are given as character heights in pixels at 96 dpi. The Cyrillic character set makes
// the mapper pick a face that has the letters when the named one does not.
// A fixed pitch falls back to another monospaced face where the named one is missing.
HFONT MakeFont(int Height, bool Bold, const wchar_t *Family, bool Fixed = false)
{
    return CreateFontW(-Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       Fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_DONTCARE, Family);
}

// A 32 x 16 picture holds the enabled glyph at the left and the disabled one at the right; the
// button shows the enabled one as an icon, transparent where the glyph is olive (a disabled
// button, which the program never has, is drawn grey by the system). Scaled by whole pixels, so
// the pixel art stays sharp.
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
        if (ImageList_AddMasked(List, Glyph, ClOlive) >= 0)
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
    FontUi = MakeFont(Scaled(11, Dpi), false, UiFamily);
    FontButton = MakeFont(Scaled(13, Dpi), true, UiFamily);
    FontLabelSec = MakeFont(Scaled(16, Dpi), true, UiFamily);
    FontMemo = MakeFont(Scaled(11, Dpi), false, L"Courier New", true);
    FontPanel4 = MakeFont(Scaled(11, Dpi), true, UiFamily);
    const wchar_t *Names[3] = {L"BITBTN1", L"BITBTN2", L"BITBTN3"};
    const int Side = 16 * std::max(1, static_cast<int>((Dpi + 48) / 96));
    for (int I = 0; I < 3; ++I)
        Pictures[I] = MakePicture(Instance, Names[I], Side);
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
