#include "WindowGone.h"

namespace
{

const wchar_t *const WholeWindow = L"__wine_x11_whole_window";

} // namespace

bool TWindowWatch::Gone(HWND Window)
{
    if (!Window || !IsWindow(Window))
        return false;
    const bool Has = GetPropW(Window, WholeWindow) != nullptr;
    const bool Lost = FHad && !Has;
    FHad = Has;
    return Lost;
}
