// What the task bar shows of a run: the window's caption, which panels like tint2 put on the
// button, and the button itself read off the screen.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

class TestE2eTaskbar : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eTaskbar()
        : TE2eTest({QStringLiteral("tint2"), QStringLiteral("import"), QStringLiteral("convert"),
                    QStringLiteral("tesseract")})
    {
    }

private:
    QRect Panel;

    QString Name() const { return X->Property(Sw.Window, QStringLiteral("_NET_WM_NAME")); }
    QString IconName() const { return X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")); }

    // The panel's text as the user reads it: the strip of the screen, enlarged, through OCR
    // as one line.
    QString ReadPanel(const QString &Languages, QString &Why) const
    {
        return X
            ->ReadScreen(
                Panel,
                {QStringLiteral("--psm"), QStringLiteral("7"), QStringLiteral("-l"), Languages},
                Why)
            .simplified();
    }

    bool Run()
    {
        return X->Key(QStringLiteral("F5")) &&
               QTest::qWaitFor([&] { return ElapsedSeconds(Name()) > 0; }, 5000);
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        // The panel of the test's own, with a larger font than tint2's default.
        QProcess *Tint2 =
            X->Launch(QStringLiteral("tint2"), {QStringLiteral("-c"), QStringLiteral(TINT2RC)});
        QVERIFY2(Tint2, qPrintable(X->Why()));
        QString PanelWindow;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(PanelWindow = X->Run(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("tint2")})
                                .Text()
                                .section(QLatin1Char('\n'), 0, 0))
                 .isEmpty(),
            10000);
        Panel = X->Geometry(PanelWindow);
        QVERIFY(Panel.isValid());
    }

    void captionIsTheRunningTime()
    {
        QCOMPARE(Name(), Caption());
        QVERIFY(Run());
        const double First = ElapsedSeconds(Name());
        // It advances with the ticks. The icon name and the caption change together, at most
        // four times a second, the icon name first: a reading that falls between the two finds
        // the icon name one change ahead, never behind.
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(Name()) > First + 0.2, 5000);
        for (int I = 0; I < 10; ++I) {
            // One xprop for both, so that no tick falls between the two readings.
            const QStringList Both =
                X->Run(QStringLiteral("xprop"),
                       {QStringLiteral("-notype"), QStringLiteral("-id"), Sw.Window,
                        QStringLiteral("_NET_WM_NAME"), QStringLiteral("_NET_WM_ICON_NAME")})
                    .Text()
                    .split(QLatin1Char('\n'));
            QCOMPARE(Both.size(), 2);
            const double Shown = ElapsedSeconds(Both[0].section(QLatin1Char('"'), 1, 1));
            const double Icon = ElapsedSeconds(Both[1].section(QLatin1Char('"'), 1, 1));
            QVERIFY2(Shown > 0 && Icon >= Shown && Icon - Shown < 0.35, qPrintable(Both.join(' ')));
        }

        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Name(), Caption(), 5000);
        QCOMPARE(IconName(), IdleTitle());
    }

    void buttonShowsTheRunningTime()
    {
        QVERIFY(Run());
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(Name()) > 1, 5000);
        // The button shows what the caption said around the moment of the picture; tint2
        // redraws a little after a change, so a reading may trail by a tick or two.
        QString Why;
        QString Read;
        double Before = -1;
        double After = -1;
        const auto Shown = [&] {
            Before = ElapsedSeconds(Name());
            Read = ReadPanel(QStringLiteral("eng"), Why);
            After = ElapsedSeconds(Name());
            const double Value = ElapsedSeconds(Read);
            return Why.isEmpty() && Value >= Before - 1.0 && Value <= After;
        };
        // The recogniser misreads a digit now and then; a few pictures give it a fair chance.
        QVERIFY2(QTest::qWaitFor(Shown, 15000),
                 qPrintable(QStringLiteral("the panel read \"%1\" while the caption went from "
                                           "%2 s to %3 s %4")
                                .arg(Read)
                                .arg(Before)
                                .arg(After)
                                .arg(Why)));

        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Name(), Caption(), 5000);
        QVERIFY2(QTest::qWaitFor([&] { return ReadPanel(QStringLiteral("rus"), Why) == Caption(); },
                                 15000),
                 qPrintable(QStringLiteral("after Stop the panel read \"%1\" %2")
                                .arg(ReadPanel(QStringLiteral("rus"), Why), Why)));
    }
};

QTEST_GUILESS_MAIN(TestE2eTaskbar)
#include "tst_e2e_taskbar.moc"
