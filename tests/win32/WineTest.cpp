#include "WineTest.h"

#include <QTest>

void TWineTest::initTestCase()
{
    if (const QString Why = NoneBuilt(); !Why.isEmpty())
        QSKIP(qPrintable(Why));
    TE2eTest::initTestCase();
    // A failed check in the base class returns only from its own function, so the failure has to
    // be looked up here before going on.
    if (QTest::currentTestFailed())
        return;
    Wine = std::make_unique<TWine>();
    QVERIFY2(Wine->Make(), qPrintable(Wine->Why()));
}

void TWineTest::init()
{
    Arch.clear();
    Exe.clear();
    Why.clear();
    const QString Tag = QString::fromUtf8(QTest::currentDataTag());
    for (const TArch &A : Arches())
        if (Tag == A.Name || Tag.startsWith(A.Name + QLatin1Char(' '))) {
            Arch = A.Name;
            Exe = A.Exe;
        }
    if (Arch.isEmpty())
        return;
    if (const QString Missing = NotRunHere(Arch); !Missing.isEmpty())
        QSKIP(qPrintable(Missing));
}

void TWineTest::cleanup()
{
    // Ends the copies a test left open, for example after a failed check, while the session is
    // still there. The list is then emptied so the next test does not meet old pointers.
    for (QProcess *Copy : std::as_const(FCopies))
        X->End(Copy);
    FCopies.clear();
    TE2eTest::cleanup();
}

void TWineTest::cleanupTestCase()
{
    TE2eTest::cleanupTestCase();
    // Destroys TWine, which ends its wineserver and then deletes the prefix.
    Wine.reset();
}

bool TWineTest::Start(const QString &Arch, const QString &Exe, TRunningCopy &Out, QString &Why,
                      const QString &Locale)
{
    // Kept for Probe(), so that the probe runs in the same locale as the program. Another locale
    // would make Wine rewrite the regional values in the registry.
    FLocale = Locale;
    Out.Process = Wine->Launch(*X, Arch, Exe, {}, Locale);
    if (!Out.Process) {
        Why = X->Why();
        return false;
    }
    FCopies << Out.Process;
    // The first start in a prefix also brings up its services: allow for it.
    Out.Window = X->WaitForWindow(Out.Process->processId(),
                                  QStringLiteral("^") + Caption() + QStringLiteral("$"), 60000);
    // Every failure after the launch goes through here, so the copy is ended at once and cleanup()
    // does not end it again.
    const auto Failed = [&](const QString &Reason) {
        Why = Reason;
        X->End(Out.Process);
        FCopies.removeAll(Out.Process);
        return false;
    };
    if (Out.Window.isEmpty())
        return Failed(QStringLiteral("no window \"%1\" came; the program %2")
                          .arg(Caption(),
                               Out.Process->state() == QProcess::Running
                                   ? QStringLiteral("runs")
                                   : QStringLiteral("ended with %1").arg(Out.Process->exitCode())));
    // Key() names no window, so later key presses depend on this one having the focus. The wait
    // below decides success, not the result of xdotool.
    X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Out.Window});
    if (!QTest::qWaitFor([&] { return X->ActiveWindow() == Out.Window; }, 10000))
        return Failed(QStringLiteral("the window never got the focus"));
    return true;
}

bool TWineTest::Close(TRunningCopy &Copy)
{
    const bool Closed =
        CloseByWindowManager(*X, Copy.Window) &&
        QTest::qWaitFor([&] { return Copy.Process->state() == QProcess::NotRunning; }, 10000);
    // Read before End() is called on the process. If the program did not end by itself the value
    // means nothing, but Closed is then false and decides the result.
    const int Status = Copy.Process->exitCode();
    X->End(Copy.Process);
    FCopies.removeAll(Copy.Process);
    return Closed && Status == 0;
}

QString TWineTest::Title(const TRunningCopy &Copy) const
{
    return X->Property(Copy.Window, QStringLiteral("_NET_WM_NAME"));
}

bool TWineTest::StartRun(const TRunningCopy &Copy)
{
    // A key press can be lost, so F5 is sent up to five times with a wait of up to 10 seconds
    // after each. It is repeated only while the title shows no time.
    for (int Try = 0; Try < 5; ++Try) {
        if (!X->Key(QStringLiteral("F5")))
            return false;
        if (QTest::qWaitFor([&] { return ElapsedSeconds(Title(Copy)) >= 0; }, 10000))
            return true;
    }
    return false;
}

bool TWineTest::StopRun(const TRunningCopy &Copy)
{
    // Esc comes after the keys before it, which Wine's edit control takes at its own pace.
    return X->Key(QStringLiteral("Escape")) &&
           QTest::qWaitFor([&] { return Title(Copy) == Caption(); }, 60000);
}

TRun TWineTest::Probe(const QString &Arch, const QStringList &Args) const
{
    // On the session's display, as the program it reads: a Windows program that starts COM
    // makes a window of its own.
    return X->Run(QStringLiteral("env"), Wine->Command(Arch, ProbeOf(Arch), Args, FLocale), 60000);
}

QMap<QString, int> TWineTest::ProbeNumbers(const QString &Arch, const QStringList &Args) const
{
    QMap<QString, int> Numbers;
    const TRun Run = Probe(Arch, Args);
    if (!Run.Ok)
        return Numbers;
    // An answer such as "a=1 b=20" becomes a map of a to 1 and b to 20. A value that is not a
    // number is stored as 0, and a failed run gives an empty map.
    for (const QString &Pair : Run.Text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        Numbers.insert(Pair.section(QLatin1Char('='), 0, 0),
                       Pair.section(QLatin1Char('='), 1).toInt());
    return Numbers;
}

QRect TWineTest::ProbeRect(const QString &Arch, const QString &Control) const
{
    const TRun Run = Probe(Arch, {QStringLiteral("rect"), Control});
    const QStringList Edges = Run.Text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!Run.Ok || Edges.size() != 4)
        return {};
    // Windows' right and bottom edges lie outside the rectangle.
    return QRect(QPoint(Edges[0].toInt(), Edges[1].toInt()),
                 QPoint(Edges[2].toInt() - 1, Edges[3].toInt() - 1));
}

QString TWineTest::ProbeText(const QString &Arch, const QString &Control) const
{
    const TRun Run = Probe(Arch, {QStringLiteral("text"), Control});
    if (!Run.Ok)
        return {};
    QString Text = QString::fromUtf8(Run.Out);
    // The probe ends its answer with a line break of its own.
    if (Text.endsWith(QLatin1Char('\n')))
        Text.chop(1);
    return Text;
}
