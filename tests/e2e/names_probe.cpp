// A bare window titled with its first argument, set up in the program's locale as the program
// is but without its own writing of the legacy names: shows what the toolkit itself writes.
#include <QApplication>
#include <QWidget>

#include "qt/XNames.h"

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    UseUtf8CharacterType();
    QWidget Window;
    Window.setWindowTitle(QString::fromLocal8Bit(argc > 1 ? argv[1] : ""));
    Window.show();
    return App.exec();
}
