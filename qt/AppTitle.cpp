#include "qt/AppTitle.h"

TAppTitle &TAppTitle::Instance()
{
    static TAppTitle Title;
    return Title;
}

void TAppTitle::SetTitle(const QString &Title)
{
    // Every tick sets it; only a change is worth telling the window system about.
    if (Title == FTitle)
        return;
    FTitle = Title;
    emit TitleChanged(FTitle);
}
