// The stopwatch's keys and buttons in the real window while an input method (IBus, fcitx5) holds
// an unfinished sequence in the idle log: a dead key, a Compose sequence.
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include "E2eTest.h"
#include "LogLines.h"
#include "RunningCopy.h"
#include "XSession.h"
#include "core/Design.h"

class TestE2eInputMethod : public TE2eTest
{
    Q_OBJECT

public:
    // A copy of each function's own, started once its input method is up.
    TestE2eInputMethod()
        : TE2eTest({QStringLiteral("ibus-daemon"), QStringLiteral("ibus"), QStringLiteral("fcitx5"),
                    QStringLiteral("fcitx5-remote"), QStringLiteral("xclip"),
                    QStringLiteral("setxkbmap"), QStringLiteral("xmodmap")},
                   false)
    {
    }

private:
    QProcess *Daemon = nullptr;

    // The input method's daemon on the session's bus, with the keyboard that its sequences
    // need; the program started after it.
    bool StartInputMethod(const QString &Method, QString &Why)
    {
        QProcessEnvironment Env = X->Environment();
        QStringList Layout{QStringLiteral("-option"), QString()};
        if (Method == QLatin1String("ibus")) {
            // Its engine for the German keyboard, whose dead keys it composes itself.
            Layout << QStringLiteral("de");
            Daemon =
                X->Launch(QStringLiteral("ibus-daemon"),
                          // One that the last function ended may still hold its name on the bus.
                          {QStringLiteral("--replace"), QStringLiteral("--panel=disable"),
                           QStringLiteral("--emoji-extension=disable")});
            const auto Ready = [&] {
                return X
                    ->Run(QStringLiteral("ibus"),
                          {QStringLiteral("engine"), QStringLiteral("xkb:de::deu")})
                    .Ok;
            };
            if (!Daemon || !QTest::qWaitFor(Ready, 20000)) {
                Why = QStringLiteral("IBus did not come up: ") + X->Why() +
                      (Daemon ? QString::fromLocal8Bit(Daemon->readAllStandardError()) : QString());
                return false;
            }
            Env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
        } else {
            // Compose on the right Alt key, set before the daemon reads the keyboard.
            Layout << QStringLiteral("us") << QStringLiteral("-option")
                   << QStringLiteral("compose:ralt");
            if (!X->Run(QStringLiteral("setxkbmap"), Layout).Ok) {
                Why = QStringLiteral("setxkbmap failed");
                return false;
            }
            // Only its own bus interface, which Qt's plugin talks to: no tray, panel or
            // imitation of IBus.
            Daemon = X->Launch(QStringLiteral("fcitx5"),
                               {QStringLiteral("--disable=wayland,notificationitem,classicui,"
                                               "kimpanel,ibusfrontend")});
            const auto Ready = [&] { return X->Run(QStringLiteral("fcitx5-remote"), {}).Ok; };
            if (!Daemon || !QTest::qWaitFor(Ready, 20000)) {
                Why = QStringLiteral("fcitx5 did not come up: ") + X->Why() +
                      (Daemon ? QString::fromLocal8Bit(Daemon->readAllStandardError()) : QString());
                return false;
            }
            Env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
        }
        const TRun Set = X->Run(QStringLiteral("setxkbmap"), Layout);
        if (!Set.Ok) {
            Why = Set.Why;
            return false;
        }
        return StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why, Env);
    }

    // A key by its code where its symbol is on a key's first level: xdotool would pick any key
    // that has it, on any level, and press that level's modifier too.
    QString KeyCode(const QString &KeySym) const
    {
        const QRegularExpression Line(QStringLiteral("^keycode\\s+(\\d+) = (\\S+)"),
                                      QRegularExpression::MultilineOption);
        const QString Map = X->Run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).Text();
        for (auto It = Line.globalMatch(Map); It.hasNext();) {
            const QRegularExpressionMatch M = It.next();
            if (M.captured(2) == KeySym)
                return M.captured(1);
        }
        return KeySym;
    }

    bool Type(const QStringList &Keys) const
    {
        for (const QString &Key : Keys)
            if (!X->Key(KeyCode(Key)))
                return false;
        return true;
    }

    bool Running() const
    {
        return ElapsedSeconds(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME"))) >= 0;
    }

    // Into the log, at its end, on a line of its own.
    bool AtLogEnd() const
    {
        return ClickLog() && X->Key(QStringLiteral("ctrl+End")) && X->Key(QStringLiteral("Return"));
    }

    // The whole log as the user copies it, once it ends with Tail.
    QString CopyLog(const QString &Tail) const
    {
        return TE2eTest::CopyLog([&](const QString &Text) { return Text.endsWith(Tail); });
    }

private slots:
    // fcitx5 offers itself on the session bus.
    void initTestCase()
    {
        TE2eTest::initTestCase();
        QVERIFY2(X->StartBus(), qPrintable(X->Why()));
    }

    void cleanup()
    {
        TE2eTest::cleanup();
        X->End(Daemon);
        Daemon = nullptr;
        (void)X->Run(QStringLiteral("setxkbmap"),
                     {QStringLiteral("-option"), QString(), QStringLiteral("us")});
    }

    void pendingSequence_data()
    {
        QTest::addColumn<QString>("method");
        // The keys that leave a sequence pending, the key that would finish it, and the
        // character they make together.
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("composed");
        const QStringList Dead{QStringLiteral("dead_circumflex")};
        const QStringList Compose{QStringLiteral("Multi_key"), QStringLiteral("e")};
        for (const char *Action : {"F5", "Esc", "Stop"}) {
            QTest::addRow("IBus, dead key, %s", Action)
                << "ibus" << Dead << QStringLiteral("e") << QStringLiteral("ê");
            QTest::addRow("fcitx5, Compose, %s", Action)
                << "fcitx" << Compose << QStringLiteral("apostrophe") << QStringLiteral("é");
        }
    }

    // F5 starts the run, and Esc and the "Стоп" button do their work, whatever the input method
    // holds: what it holds is dropped, neither written into the log nor kept to finish the
    // next keys, and the input method composes as before afterwards.
    void pendingSequence()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, pending);
        QFETCH(QString, finish);
        QFETCH(QString, composed);
        const QString Action = QString::fromLatin1(QTest::currentDataTag()).section(' ', -1);
        QString Why;
        QVERIFY2(StartInputMethod(method, Why), qPrintable(Why));
        // The input method composes in the idle log, once it and the program have the new
        // keyboard map: tried on a fresh line until then.
        QString Probe;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         Probe = AtLogEnd() && Type(QStringList{QStringLiteral("a")} + pending +
                                                    QStringList{finish})
                                     ? CopyLog(QStringLiteral("a") + composed).right(40)
                                     : QString();
                         return Probe.endsWith(QStringLiteral("a") + composed);
                     },
                     30000),
                 qPrintable(QStringLiteral("the input method composes nothing here: ") + Probe));

        QVERIFY(AtLogEnd());
        QVERIFY(Type(QStringList{QStringLiteral("x")} + pending));
        if (Action == QLatin1String("F5")) {
            QVERIFY(X->Key(QStringLiteral("F5")));
            QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
            QVERIFY(X->Key(QStringLiteral("space")));
            QVERIFY(X->Key(QStringLiteral("Escape")));
            QTRY_VERIFY_WITH_TIMEOUT(!Running(), 5000);
            // The run's log alone, with its one lap.
            const QString Text = CopyLog(TLogLines::Separator() + QLatin1Char('\n'));
            const QStringList Lines = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY2(Lines.size() == 5, qPrintable(Text));
            QCOMPARE(Lines.first(), TLogLines::Separator());
            QVERIFY2(TLogLines().Start().match(Lines[1]).hasMatch(), qPrintable(Text));
            QVERIFY2(TLogLines().Lap(1).match(Lines[2]).hasMatch(), qPrintable(Text));
            return;
        }
        if (Action == QLatin1String("Esc")) {
            QVERIFY(X->Key(QStringLiteral("Escape")));
        } else {
            // "Стоп", from the form's design, below the notebook's tabs.
            const TRect &Stop = Design::Buttons[Design::ButtonIndex(TButton::Stop)].Rect;
            QVERIFY(
                X->Click(Sw.Window, Design::Panel2.Left + Stop.Left + Stop.Width / 2,
                         Design::TN1.Height - Design::Panel2.Height + Stop.Top + Stop.Height / 2));
            QVERIFY(AtLogEnd());
        }
        // Nothing of the sequence was written, and it finishes nothing now; the next one
        // composes.
        QVERIFY(Type(QStringList{QStringLiteral("y")} + pending + QStringList{finish}));
        const QString Tail = QStringLiteral("y") + composed;
        const QString Text = CopyLog(Tail);
        QVERIFY2(Text.endsWith(Tail), qPrintable(Text.right(200)));
        const QString Since = Text.mid(Text.lastIndexOf(QLatin1Char('x')));
        if (Action == QLatin1String("Esc")) {
            QCOMPARE(Since, QStringLiteral("x") + Tail);
        } else {
            // The stop's two lines between.
            const QStringList Lines = Since.split(QLatin1Char('\n'));
            QVERIFY2(Lines.size() == 4 && Lines[0] == QLatin1String("x") &&
                         Lines[1].startsWith(QStringLiteral("СТОП : ")) &&
                         Lines[2] == TLogLines::Separator() && Lines[3] == Tail,
                     qPrintable(Since));
        }
    }
};

QTEST_GUILESS_MAIN(TestE2eInputMethod)
#include "tst_e2e_im.moc"
