// The real window on a real X server, seen and driven only from outside the program.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

class TestE2eWindow : public TE2eTest
{
    Q_OBJECT

    bool Above() const
    {
        return X->Property(Sw.Window, QStringLiteral("_NET_WM_STATE"))
            .split(QStringLiteral(", "))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // The check box sits at the left end of the status strip along the window's bottom edge.
    bool ClickStayOnTop() const
    {
        const QRect Client = X->Geometry(Sw.Window);
        return Client.isValid() && X->Click(Sw.Window, 15, Client.height() - 10);
    }

    QString IconName() const { return X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")); }

    // The program's windows that are shown now, its own one among them.
    QStringList Shown() const
    {
        return X
            ->Run(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(Sw.Process->processId())})
            .Text()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The program still runs and answers: F5 starts a run and Esc stops it. Whatever it was told
    // before these keys, it has acted on by their answers.
    bool StillAnswers(QString &Why) const
    {
        const auto Answered = [&](const char *Key, const std::function<bool()> &Then) {
            if (!X->Key(QString::fromLatin1(Key)) || !QTest::qWaitFor(Then, 10000)) {
                Why = QStringLiteral("%1 went unanswered; the program %2")
                          .arg(QString::fromLatin1(Key), Sw.Process->state() == QProcess::Running
                                                             ? QStringLiteral("runs")
                                                             : QStringLiteral("has ended"));
                return false;
            }
            return true;
        };
        if (!Answered("F5", [&] { return ElapsedSeconds(IconName()) >= 0; }) ||
            !Answered("Escape", [&] { return IconName() == IdleTitle(); }))
            return false;
        if (Sw.Process->state() != QProcess::Running) {
            Why = QStringLiteral("the program has ended");
            return false;
        }
        return true;
    }

private slots:
    void mapsCentredWithItsNames()
    {
        const QRect Client = X->Geometry(Sw.Window);
        QVERIFY2(Client.isValid(), "the window is not viewable");
        // The program centres its client area; a manager that puts the frame where the client
        // asked shifts it by no more than the frame's edges.
        const QStringList Edges = X->Property(Sw.Window, QStringLiteral("_NET_FRAME_EXTENTS"))
                                      .split(QStringLiteral(", "));
        QCOMPARE(Edges.size(), 4);
        const int Slack =
            1 + std::max({Edges[0].toInt(), Edges[1].toInt(), Edges[2].toInt(), Edges[3].toInt()});
        const QPoint Off = Client.center() - X->RootGeometry().center();
        QVERIFY2(std::abs(Off.x()) <= Slack && std::abs(Off.y()) <= Slack,
                 qPrintable(QStringLiteral("client area at %1,%2 %3x%4 is off centre by %5,%6")
                                .arg(Client.x())
                                .arg(Client.y())
                                .arg(Client.width())
                                .arg(Client.height())
                                .arg(Off.x())
                                .arg(Off.y())));

        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_NAME")), Caption());
        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")), IdleTitle());
        QVERIFY(Above());

        // Desktops group the window under the installed launcher by this class.
        QFile Desktop(QStringLiteral(DESKTOP_FILE));
        QVERIFY2(Desktop.open(QIODevice::ReadOnly), qPrintable(Desktop.fileName()));
        const QString WmClass = QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"),
                                                   QRegularExpression::MultilineOption)
                                    .match(QString::fromUtf8(Desktop.readAll()))
                                    .captured(1);
        QVERIFY(!WmClass.isEmpty());
        const QString Class = X->Property(Sw.Window, QStringLiteral("WM_CLASS"));
        QCOMPARE(Class.split(QStringLiteral(", ")).value(1),
                 QLatin1Char('"') + WmClass + QLatin1Char('"'));
    }

    void stayOnTopFollowsCheckBox()
    {
        const QRect Before = X->Geometry(Sw.Window);
        QVERIFY(Above());
        QVERIFY(ClickStayOnTop());
        QTRY_VERIFY_WITH_TIMEOUT(!Above(), 5000);
        QCOMPARE(X->Geometry(Sw.Window), Before);
        QVERIFY(ClickStayOnTop());
        QTRY_VERIFY_WITH_TIMEOUT(Above(), 5000);
        // Switching the flag must neither hide nor move the window.
        QCOMPARE(X->Geometry(Sw.Window), Before);
        QCOMPARE(X->Windows(Sw.Process->processId(), Caption()), QStringList{Sw.Window});
    }

    void closingEndsWithStatusZero_data()
    {
        QTest::addColumn<bool>("Running");
        QTest::newRow("idle") << false;
        QTest::newRow("running") << true;
    }

    void closingEndsWithStatusZero()
    {
        QFETCH(bool, Running);
        if (Running) {
            QVERIFY(X->Key(QStringLiteral("F5")));
            QTRY_VERIFY_WITH_TIMEOUT(
                ElapsedSeconds(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME"))) > 0,
                5000);
        }
        QVERIFY(CloseByWindowManager(*X, Sw.Window));
        QTRY_COMPARE_WITH_TIMEOUT(Sw.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Sw.Process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Sw.Process->exitCode(), 0);
    }

    // Alt+F4, the window manager's close, ends a run too, with status 0. The manager takes the
    // key before the program, which sees at most the Alt before it; under load openbox now and
    // then misses its binding, so the keys are pressed again until the program has ended.
    void altF4ClosesInARun()
    {
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(IconName()) > 0, 5000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                X->Key(QStringLiteral("alt+F4"));
                return QTest::qWaitFor([&] { return Sw.Process->state() == QProcess::NotRunning; },
                                       3000);
            },
            30000));
        QCOMPARE(Sw.Process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Sw.Process->exitCode(), 0);
    }

    // The program ends when its window is destroyed, and only then: minimised and restored, a
    // tooltip shown and gone, and the log's menu opened and closed, it goes on.
    void livesThroughMinimiseTooltipAndMenu()
    {
        QString Why;
        QVERIFY(
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Sw.Window}).Ok);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown().contains(Sw.Window), 10000);
        QVERIFY(
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Sw.Window}).Ok);
        QTRY_COMPARE_WITH_TIMEOUT(X->ActiveWindow(), Sw.Window, 10000);
        QVERIFY2(StillAnswers(Why), qPrintable(QStringLiteral("minimised: ") + Why));

        // Start's tooltip, under the mouse on the button, then gone with the mouse, its window
        // with it. Qt shows a tooltip only once the window is active for it too, which under
        // load can come after the first move; the mouse then moves again, a pixel at a time, so
        // that each try starts Qt's hover wait afresh.
        const QStringList Before = Shown();
        QString Tip;
        for (int Try = 0; Try < 6 && Tip.isEmpty(); ++Try) {
            QVERIFY(X->Run(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("--window"), Sw.Window,
                            QString::number(50 + Try % 2), QStringLiteral("50")})
                        .Ok);
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    for (const QString &W : Shown())
                        if (!Before.contains(W))
                            Tip = W;
                    return !Tip.isEmpty();
                },
                3000));
        }
        QVERIFY2(!Tip.isEmpty(), "Start's tooltip never showed");
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Sw.Window,
                        QStringLiteral("200"), QStringLiteral("10")})
                    .Ok);
        QTRY_VERIFY_WITH_TIMEOUT(
            !X->Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Tip}).Ok, 15000);
        QVERIFY2(StillAnswers(Why), qPrintable(QStringLiteral("tooltip: ") + Why));

        // The log's menu, opened with the right button and closed with Esc.
        const QRect Client = X->Geometry(Sw.Window);
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Sw.Window,
                        QString::number(Client.width() * 2 / 3),
                        QString::number(Client.height() * 3 / 5)})
                    .Ok);
        QVERIFY(
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")}).Ok);
        QString Menu;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString &W : Shown())
                    if (W != Sw.Window)
                        Menu = W;
                return !Menu.isEmpty();
            }(),
            10000);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_VERIFY_WITH_TIMEOUT(!Shown().contains(Menu), 10000);
        QVERIFY2(StillAnswers(Why), qPrintable(QStringLiteral("menu: ") + Why));
    }
};

QTEST_GUILESS_MAIN(TestE2eWindow)
#include "tst_e2e_window.moc"
