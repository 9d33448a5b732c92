#include <QApplication>

#include "core/Texts.h"
#include "qt/AppTitle.h"
#include "qt/Platform.h"
#include "qt/TForm1.h"
#include "qt/XNames.h"
#include "qt/__Net.h"

int main(int argc, char *argv[])
{
    // The platform is loaded with the application object, so it is chosen first.
    SelectPlatform();
    // Before it repaints an area last sent through shared memory, Qt's X backing store waits
    // for a round trip to the server: three wake-ups for each second of the idle clock instead
    // of one. The few pixels a tick changes travel as cheaply in the request itself.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // The message box of a refused start needs the application object.
    QApplication App(argc, argv);
    // Lets desktops match the window to the installed desktop file and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(STOPWATCH_APP_ID));
    if (!IsFirstInstance(true))
        return 1;

    TAppTitle::Instance().SetTitle(QString::fromUtf8(Texts::AppTitle));
    TForm1 Window;
    AdaptToPlatform(Window, QGuiApplication::platformName());
    KeepLegacyNames(Window);
    Window.show();
    return App.exec();
}
