/*
 * Starts the program in an X session, reads its elapsed time from text and closes it through the
 * window manager. The session needs its display and manager running first, and it keeps ownership
 * of the process.
 */
#include "Stopwatch.h"

#include <QTest>

// Captures 1, 2, 3 and 45 give 3600 + 120 + 3 + 0.45 = 3723.45. Text that does not match gives -1,
// distinct from a reading of zero.
double ElapsedSeconds(const QString &Text)
{
    const QRegularExpressionMatch M = ElapsedPattern().match(Text);
    if (!M.hasMatch())
        return -1;
    return M.captured(1).toInt() * 3600.0 + M.captured(2).toInt() * 60.0 + M.captured(3).toInt() +
           M.captured(4).toInt() / 100.0;
}

// On failure Why is set, and Out may already hold a process that is still running.
bool StartStopwatch(TXSession &X, const QString &Program, TStopwatch &Out, QString &Why)
{
    Out.Process = X.Launch(Program);
    if (!Out.Process) {
        Why = X.Why();
        return false;
    }
    Out.Window = X.WaitForWindow(Out.Process->processId(),
                                 QStringLiteral("^") + Caption() + QStringLiteral("$"));
    if (Out.Window.isEmpty()) {
        Why = QStringLiteral("no window titled \"%1\" appeared; the program said: %2")
                  .arg(Caption(), QString::fromLocal8Bit(Out.Process->readAllStandardError()));
        return false;
    }
    // Keys go to the focused window; the manager gives a new window the focus a little later.
    if (!QTest::qWaitFor([&] { return X.ActiveWindow() == Out.Window; }, 10000)) {
        Why = QStringLiteral("the window never got the focus");
        return false;
    }
    return true;
}

bool CloseByWindowManager(TXSession &X, const QString &Window)
{
    // If activation fails the key is not sent, as it would reach another window. True means the
    // key was sent, not that the window has closed.
    return X.Run(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window})
               .Ok &&
           X.Key(QStringLiteral("alt+F4"));
}
