// What window managers do to the window from outside the program, under openbox and kwin: the
// stay-on-top state changed by the manager itself, and the window maximised, restored, resized
// and minimised during a run.
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "SwitchLook.h"
#include "XSession.h"
#include "core/Design.h"

class TestE2eWindowManager : public TE2eTest
{
    Q_OBJECT

public:
    // A session of each function's own, with the function's window manager.
    TestE2eWindowManager()
        : TE2eTest({QStringLiteral("wmctrl"), QStringLiteral("import"), QStringLiteral("tesseract"),
                    QStringLiteral("dbus-send"), QStringLiteral("kwin_x11")},
                   false, ESession::Own)
    {
    }

private:
    QTemporaryDir Scratch;
    int Scripts = 0;

    bool Session(const QString &Manager, QString &Why)
    {
        X = std::make_unique<TXSession>();
        const bool Up = X->StartServer(QStringLiteral("1280x800")) && X->StartManager(Manager) &&
                        StartStopwatch(*X, QStringLiteral(STOPWATCH_EXE), Sw, Why);
        if (Why.isEmpty())
            Why = X->Why();
        return Up;
    }

    TSwitchLook Switch() const
    {
        const QString File = Scratch.filePath(QStringLiteral("client.png"));
        if (!X->Run(QStringLiteral("import"), {QStringLiteral("-window"), Sw.Window, File}).Ok)
            return TSwitchLook();
        return LookAtSwitch(QImage(File));
    }

    // The switch as the window manager has the state, and offered.
    bool SwitchSays(bool Ticked) const
    {
        const TSwitchLook Look = Switch();
        return Look.Drawn && Look.Enabled && Look.Ticked == Ticked;
    }

    bool Above() const
    {
        return X->Property(Sw.Window, QStringLiteral("_NET_WM_STATE"))
            .split(QStringLiteral(", "))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // The manager keeps the window above others or no longer, as its menu does: told by the
    // EWMH message that wmctrl sends, or by kwin itself through a script of its own.
    bool ManagerSetsAbove(const QString &Way, bool On)
    {
        if (Way == QLatin1String("wmctrl"))
            return X
                ->Run(QStringLiteral("wmctrl"),
                      {QStringLiteral("-i"), QStringLiteral("-r"), Sw.Window, QStringLiteral("-b"),
                       (On ? QStringLiteral("add") : QStringLiteral("remove")) +
                           QStringLiteral(",above")})
                .Ok;
        const QString Name = QStringLiteral("above%1").arg(++Scripts);
        const QString File = Scratch.filePath(Name + QStringLiteral(".js"));
        QFile Script(File);
        if (!Script.open(QIODevice::WriteOnly) ||
            Script.write(QStringLiteral("for (const c of workspace.clientList())\n"
                                        "    if (c.windowId == %1) c.keepAbove = %2;\n")
                             .arg(Sw.Window, On ? QStringLiteral("true") : QStringLiteral("false"))
                             .toUtf8()) < 0)
            return false;
        Script.close();
        const auto Call = [&](const QString &Method, const QStringList &Args) {
            return X
                ->Run(QStringLiteral("dbus-send"),
                      QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                  QStringLiteral("--dest=org.kde.KWin"),
                                  QStringLiteral("/Scripting"),
                                  QStringLiteral("org.kde.kwin.Scripting.") + Method} +
                          Args)
                .Ok;
        };
        const bool Ran = Call(QStringLiteral("loadScript"), {QStringLiteral("string:") + File,
                                                             QStringLiteral("string:") + Name}) &&
                         Call(QStringLiteral("start"), {});
        return Call(QStringLiteral("unloadScript"), {QStringLiteral("string:") + Name}) && Ran;
    }

    bool ClickSwitch() const
    {
        const QRect Client = X->Geometry(Sw.Window);
        return Client.isValid() &&
               X->Click(Sw.Window, Design::CheckBox1.Left + 7,
                        Client.height() - Design::Panel1.Height + Design::CheckBox1.Top +
                            Design::CheckBox1.Height / 2);
    }

    // Whether the log comes to show lap Number's line: read off the screen, in the log's lower
    // part as the form lays it out, above its horizontal scroll bar. Read says what it showed.
    bool LapInView(int Number, QString &Read) const
    {
        const QRegularExpression Line(QStringLiteral("(^|\\s)%1\\.\\s").arg(Number));
        return QTest::qWaitFor(
            [&] {
                const QRect Client = X->Geometry(Sw.Window);
                if (!Client.isValid())
                    return false;
                const int Left =
                    Design::Panel3.Left + Design::GroupBox2.Left + Design::Memo1.Left + 3;
                const QRect Log(Client.x() + Left, Client.bottom() - Design::Panel1.Height - 66,
                                Client.width() - Left - 24, 44);
                QString Why;
                Read = X->ReadScreen(Log,
                                     {QStringLiteral("-l"), QStringLiteral("eng"),
                                      QStringLiteral("--psm"), QStringLiteral("6")},
                                     Why) +
                       Why;
                return Line.match(Read).hasMatch();
            },
            20000);
    }

    bool Running() const
    {
        return ElapsedSeconds(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME"))) >= 0;
    }

    bool Wmctrl(const QStringList &Args) const
    {
        return X
            ->Run(QStringLiteral("wmctrl"),
                  QStringList{QStringLiteral("-i"), QStringLiteral("-r"), Sw.Window} + Args)
            .Ok;
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        QVERIFY(Scratch.isValid());
    }

    void cleanup()
    {
        TE2eTest::cleanup();
        X.reset();
    }

    void onTopFollowsManager_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("way");
        QTest::newRow("openbox, its menu's message") << "openbox"
                                                     << "wmctrl";
        QTest::newRow("kwin, its menu's message") << "kwin_x11"
                                                  << "wmctrl";
        QTest::newRow("kwin, Keep Above itself") << "kwin_x11"
                                                 << "kwin";
    }

    // "Всегда наверху" follows the manager's own changes, both ways, and asks nothing back:
    // the state the manager set stays. The user's next click works at once, though Qt's own
    // record of the state is behind.
    void onTopFollowsManager()
    {
        QFETCH(QString, manager);
        QFETCH(QString, way);
        QString Why;
        QVERIFY2(Session(manager, Why), qPrintable(Why));
        QTRY_VERIFY_WITH_TIMEOUT(Above(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(SwitchSays(true), 10000);

        QVERIFY(ManagerSetsAbove(way, false));
        QTRY_VERIFY_WITH_TIMEOUT(SwitchSays(false), 10000);
        QVERIFY(!Above());
        QVERIFY(ManagerSetsAbove(way, true));
        QTRY_VERIFY_WITH_TIMEOUT(SwitchSays(true), 10000);
        QVERIFY(Above());

        QVERIFY(ManagerSetsAbove(way, false));
        QTRY_VERIFY_WITH_TIMEOUT(SwitchSays(false), 10000);
        QVERIFY(ClickSwitch());
        QTRY_VERIFY_WITH_TIMEOUT(Above(), 10000);
        QVERIFY(SwitchSays(true));
        QVERIFY(ClickSwitch());
        QTRY_VERIFY_WITH_TIMEOUT(!Above(), 10000);
        QVERIFY(SwitchSays(false));
    }

    void logFollowsResize_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("resize");
        for (const char *Manager : {"openbox", "kwin_x11"})
            for (const char *Resize : {"maximised and restored", "taller and back", "minimised"})
                QTest::addRow("%s, %s", Manager, Resize)
                    << QString::fromLatin1(Manager) << QString::fromLatin1(Resize);
    }

    // During a run the log shows its end through whatever the manager does to the window, and
    // the next lap shows there too.
    void logFollowsResize()
    {
        QFETCH(QString, manager);
        QFETCH(QString, resize);
        QString Why;
        QVERIFY2(Session(manager, Why), qPrintable(Why));
        QVERIFY(X->Key(QStringLiteral("F5")));
        QTRY_VERIFY_WITH_TIMEOUT(Running(), 5000);
        for (int I = 0; I < 12; ++I)
            QVERIFY(X->Key(QStringLiteral("space")));
        QString Read;
        QVERIFY2(LapInView(12, Read), qPrintable(Read));

        const QRect Design = X->Geometry(Sw.Window);
        if (resize == QLatin1String("minimised")) {
            QVERIFY(X->Run(QStringLiteral("xdotool"),
                           {QStringLiteral("windowminimize"), QStringLiteral("--sync"), Sw.Window})
                        .Ok);
            QVERIFY(X->Run(QStringLiteral("wmctrl"),
                           {QStringLiteral("-i"), QStringLiteral("-a"), Sw.Window})
                        .Ok);
            QTRY_VERIFY_WITH_TIMEOUT(X->Geometry(Sw.Window).isValid(), 10000);
        } else {
            const QStringList There =
                resize == QLatin1String("taller and back")
                    ? QStringList{QStringLiteral("-e"), QStringLiteral("0,-1,-1,%1,%2")
                                                            .arg(Design.width())
                                                            .arg(Design.height() + 25)}
                    : QStringList{QStringLiteral("-b"),
                                  QStringLiteral("toggle,maximized_vert,maximized_horz")};
            const QStringList Back =
                resize == QLatin1String("taller and back")
                    ? QStringList{QStringLiteral("-e"), QStringLiteral("0,-1,-1,%1,%2")
                                                            .arg(Design.width())
                                                            .arg(Design.height())}
                    : There;
            QVERIFY(Wmctrl(There));
            QTRY_VERIFY_WITH_TIMEOUT(X->Geometry(Sw.Window).height() > Design.height(), 10000);
            QVERIFY(Wmctrl(Back));
            QTRY_COMPARE_WITH_TIMEOUT(X->Geometry(Sw.Window).size(), Design.size(), 10000);
        }
        QVERIFY2(LapInView(12, Read), qPrintable(Read));
        QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY2(LapInView(13, Read), qPrintable(Read));
        QVERIFY(X->Key(QStringLiteral("Escape")));
    }
};

QTEST_GUILESS_MAIN(TestE2eWindowManager)
#include "tst_e2e_wm.moc"
