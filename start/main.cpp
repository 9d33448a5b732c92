#include <QApplication>

#include "start/__Net.h"
#include "window/AppTitle.h"
#include "window/TForm1.h"

int main(int argc, char *argv[])
{
    // The message box of a refused start needs the application object.
    QApplication App(argc, argv);
    // Lets desktops match the window to the installed desktop file and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(STOPWATCH_APP_ID));
    if (!IsFirstInstance(true))
        return 1;

    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
    TForm1 Window;
    Window.show();
    return App.exec();
}
