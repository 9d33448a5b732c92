// The program in a Wayland desktop session (headless mutter with XWayland), started as such a
// session starts programs: WAYLAND_DISPLAY and DISPLAY set, no platform chosen.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

class TestE2eWayland : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eWayland() : TE2eTest({QStringLiteral("xterm")}, false, ESession::Mutter) {}

private:
    std::vector<QProcess *> Started;

    bool Above(const QString &Window) const
    {
        return X->Property(Window, QStringLiteral("_NET_WM_STATE"))
            .split(QStringLiteral(", "))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

private slots:
    // A copy left by a failed check would hold the lock against the next test.
    void cleanup()
    {
        for (QProcess *Process : std::exchange(Started, {}))
            X->End(Process);
        TE2eTest::cleanup();
    }

    void staysAboveThroughXWayland()
    {
        // Found on the X display at all: an X11 client, not a Wayland one.
        TRunningCopy Sw;
        QString Why;
        QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why), qPrintable(Why));
        Started.push_back(Sw.Process);
        QVERIFY(Above(Sw.Window));

        // Another window, activated over it as a user clicks it, stays below.
        const auto Activate = [&](const QString &Window) {
            return X->Run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window})
                       .Ok &&
                   QTest::qWaitFor([&] { return X->ActiveWindow() == Window; }, 15000);
        };
        QProcess *Term = X->Launch(QStringLiteral("xterm"));
        QVERIFY2(Term, qPrintable(X->Why()));
        Started.push_back(Term);
        const QString Other = X->WaitForWindow(Term->processId(), QStringLiteral("."));
        QVERIFY2(!Other.isEmpty(), "xterm showed no window");
        QVERIFY(Activate(Other));
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Sw.Window, Other), 15000);
        QVERIFY(Above(Sw.Window));

        // The switch works here too: off, the other window can cover it; on, it stays above
        // again. mutter answers late on a loaded machine, and now and then a click never
        // arrives. A click is clicked again only when the switch looks as it did before it,
        // with the pointer away: a click that arrived changes the switch, by its mark or its
        // focus, and a second one would undo it.
        QTemporaryDir Pictures;
        QVERIFY(Pictures.isValid());
        const auto SwitchLook = [&] {
            const QRect Client = X->Geometry(Sw.Window);
            const QString File = Pictures.filePath(QStringLiteral("switch.png"));
            if (!Client.isValid() ||
                !X->Run(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), Sw.Window,
                         QString::number(Client.width() / 2), QStringLiteral("5")})
                     .Ok ||
                !X->Run(QStringLiteral("import"),
                        {QStringLiteral("-window"), Sw.Window, QStringLiteral("-crop"),
                         QStringLiteral("20x20+5+%1").arg(Client.height() - 20),
                         QStringLiteral("+repage"), File})
                     .Ok)
                return QImage();
            return QImage(File).convertToFormat(QImage::Format_RGB32);
        };
        const auto Switch = [&](bool On) {
            for (int Try = 0; Try < 2; ++Try) {
                const QImage Before = SwitchLook();
                const QRect Client = X->Geometry(Sw.Window);
                if (Before.isNull() || !X->Click(Sw.Window, 15, Client.height() - 10))
                    return false;
                if (QTest::qWaitFor([&] { return Above(Sw.Window) == On; }, 15000))
                    return true;
                if (SwitchLook() != Before)
                    return QTest::qWaitFor([&] { return Above(Sw.Window) == On; }, 30000);
                qWarning("the click on the switch did not arrive: clicked again");
            }
            return false;
        };
        QVERIFY(Switch(false));
        QVERIFY(Activate(Other));
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Other, Sw.Window), 30000);
        // Brought forward first, as the other window may cover the switch now.
        QVERIFY(Activate(Sw.Window));
        QVERIFY(Switch(true));
        QVERIFY(Activate(Other));
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Sw.Window, Other), 30000);
    }

    void refusalBoxOpensAboveTheFirstCopy()
    {
        // mutter stacks and focuses by rules of its own; the box must still be readable.
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), First, Why), qPrintable(Why));
        Started.push_back(First.Process);
        const QRect Place = X->Geometry(First.Window);
        QProcess *Second = X->Launch(QStringLiteral(STOPWATCH_EXE));
        QVERIFY2(Second, qPrintable(X->Why()));
        Started.push_back(Second);
        const QString Box = X->WaitForWindow(Second->processId(), QStringLiteral("."));
        QVERIFY2(!Box.isEmpty(), "the second copy showed no box");
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Box, First.Window), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(X->ActiveWindow(), Box, 5000);
        QCOMPARE(X->Geometry(First.Window), Place);
        QVERIFY(Above(First.Window));
    }

    void runsOnWaylandWithoutXServer_data()
    {
        QTest::addColumn<bool>("Dead");
        QTest::newRow("DISPLAY names no server") << true;
        QTest::newRow("no DISPLAY, no XWayland") << false;
    }

    void runsOnWaylandWithoutXServer()
    {
        QFETCH(bool, Dead);
        // A display number with no server behind it, or none at all: the program must not give
        // up, but come up on Wayland. The protocol log shows what it asks of the compositor.
        int Number = 4200;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(Number)))
            ++Number;
        QProcessEnvironment Env = X->Environment();
        if (Dead)
            Env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(Number));
        else
            Env.remove(QStringLiteral("DISPLAY"));
        Env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        QProcess *Sw = X->Launch(QStringLiteral(STOPWATCH_EXE), {}, Env);
        QVERIFY2(Sw, qPrintable(X->Why()));
        Started.push_back(Sw);
        QByteArray Log;
        const QByteArray Titled = QStringLiteral(".set_title(\"%1\")").arg(Caption()).toUtf8();
        const bool Shown = QTest::qWaitFor(
            [&] {
                Log += Sw->readAllStandardError();
                return Log.contains(Titled) || Sw->state() != QProcess::Running;
            },
            15000);
        QVERIFY2(Shown && Sw->state() == QProcess::Running,
                 qPrintable(QStringLiteral("no Wayland window titled \"%1\"; the program %2: %3")
                                .arg(Caption(),
                                     Sw->state() == QProcess::Running
                                         ? QStringLiteral("runs")
                                         : QStringLiteral("ended with %1").arg(Sw->exitCode()),
                                     QString::fromLocal8Bit(Log.right(2000)))));
        QVERIFY(Log.contains("xdg_wm_base"));
    }
};

QTEST_GUILESS_MAIN(TestE2eWayland)
#include "tst_e2e_wayland.moc"
