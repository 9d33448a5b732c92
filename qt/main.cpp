#include <QApplication>
#include <QTimer>

#include "core/Texts.h"
#include "qt/AppTitle.h"
#include "qt/Bus.h"
#include "qt/Display.h"
#include "qt/KeysFirst.h"
#include "qt/Platform.h"
#include "qt/StartWatch.h"
#include "qt/TForm1.h"
#include "qt/Translation.h"
#include "qt/WindowGone.h"
#include "qt/XNames.h"
#include "qt/__Net.h"

int main(int argc, char *argv[])
{
    // Until the window is up, a start that hangs ends with a line instead.
    WatchStart(FileNamePart(OwnExecutablePath()));
    // The platform is loaded with the application object, so it is chosen first.
    SelectPlatform();
    // Without a window system to talk to, a line on standard error instead of Qt's abort.
    TDisplayCheck Display(argc, argv);
    // An XDG_RUNTIME_DIR that names no directory would be created by Qt; it is pointed at the
    // lock's own directory first, so the bus below is looked for where the user's would be.
    SettleRuntimeDir();
    // No bus daemon started for the program alone, to outlive it.
    SelectSessionBus();
    // Before it repaints an area last sent through shared memory, Qt's X backing store waits
    // for a round trip to the server: three wake-ups for each second of the idle clock instead
    // of one. The few pixels a tick changes travel as cheaply in the request itself.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // The message box of a refused start needs the application object.
    QApplication App(argc, argv);
    if (!Display.Reached())
        return 1;
    TranslateToolkit(App);
    UseUtf8CharacterType();
    // The window is laid out left to right whatever -reverse says; its texts follow too, as
    // every painter starts with the application's direction, not its widget's.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Lets desktops match the window to the installed desktop file and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(STOPWATCH_APP_ID));
    if (!IsFirstInstance(true))
        return 1;

    TAppTitle::Instance().SetTitle(QString::fromUtf8(Texts::AppTitle));
    TForm1 Window;
    AdaptToPlatform(Window, QGuiApplication::platformName());
    KeepLegacyNames(Window);
    CloseWhenDestroyed(Window);
    KeysBeforeInputMethod(Window);
    Window.show();
    // Once the loop runs with the window shown, the start is done.
    QTimer::singleShot(0, &Window, [] { StartDone(); });
    return App.exec();
}
