#include "RunningCopy.h"

#include <QTest>

double ElapsedSeconds(const QString &Text)
{
    const QRegularExpressionMatch M = ElapsedPattern().match(Text);
    if (!M.hasMatch())
        return -1;
    return M.captured(1).toInt() * 3600.0 + M.captured(2).toInt() * 60.0 + M.captured(3).toInt() +
           M.captured(4).toInt() / 100.0;
}

bool StartStopwatch(TXSession &X, const QString &Program, TRunningCopy &Out, QString &Why)
{
    return StartStopwatch(X, Program, Out, Why, X.Environment());
}

bool StartStopwatch(TXSession &X, const QString &Program, TRunningCopy &Out, QString &Why,
                    const QProcessEnvironment &Env, const QStringList &Args)
{
    Out.Process = X.Launch(Program, Args, Env);
    if (!Out.Process) {
        Why = X.Why();
        return false;
    }
    Out.Window = X.WaitForWindow(Out.Process->processId(),
                                 QStringLiteral("^") + Caption() + QStringLiteral("$"));
    if (Out.Window.isEmpty()) {
        QStringList Shown;
        for (const QString &W : X.Windows(Out.Process->processId()))
            Shown << X.Property(W, QStringLiteral("_NET_WM_NAME"));
        Why = QStringLiteral("no window titled \"%1\" appeared on %2; the program %3, showing "
                             "[%4], said: %5")
                  .arg(Caption(), X.Display(),
                       Out.Process->state() == QProcess::Running
                           ? QStringLiteral("runs")
                           : QStringLiteral("ended with %1").arg(Out.Process->exitCode()),
                       Shown.join(QStringLiteral(", ")),
                       QString::fromLocal8Bit(Out.Process->readAllStandardError()));
        // Not left holding the single-instance lock against the next test.
        X.End(Out.Process);
        Out.Process = nullptr;
        return false;
    }
    // Keys go to the focused window; the manager gives a new window the focus a little later.
    if (!QTest::qWaitFor([&] { return X.ActiveWindow() == Out.Window; }, 10000)) {
        Why = QStringLiteral("the window never got the focus");
        X.End(Out.Process);
        Out.Process = nullptr;
        return false;
    }
    return true;
}

bool CloseByWindowManager(TXSession &X, const QString &Window)
{
    // The close button, the rightmost one of the title bar, as square as the bar is high.
    // Clicked rather than Alt+F4: under load the manager now and then lost the key binding.
    const QRect Client = X.Geometry(Window);
    const QStringList Edges =
        X.Property(Window, QStringLiteral("_NET_FRAME_EXTENTS")).split(QStringLiteral(", "));
    if (!Client.isValid() || Edges.size() != 4)
        return false;
    const int Right = Edges[1].toInt();
    const int Top = Edges[2].toInt();
    const QPoint Button(Client.right() + Right - Top / 2, Client.top() - Top / 2);
    return X.Run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(Button.x()),
                  QString::number(Button.y())})
               .Ok &&
           X.Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}).Ok;
}

void CheckRefusalWhole(TXSession &X, const QString &Box, const QString &Read)
{
    const QRect Screen = X.RootGeometry();
    const QRect Frame = X.FrameGeometry(Box);
    QVERIFY2(Screen.contains(Frame), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                    .arg(Frame.x())
                                                    .arg(Frame.y())
                                                    .arg(Frame.width())
                                                    .arg(Frame.height())));
    // The recogniser may read the blanks, around the dash too, as it likes, and the button
    // below as what it likes.
    const QString Text = Read.simplified().remove(QLatin1Char(' '));
    QVERIFY2(Text.startsWith(QStringLiteral("Однакопияприложения:\"")), qPrintable(Read));
    QVERIFY2(Text.contains(QStringLiteral("\"-ужеработает")), qPrintable(Read));
}
