// The window on desktops unlike the usual one, seen from outside the program: window managers
// that cannot keep a window above others, or none at all, or one that comes later; a screen too
// small for the window, or one that shrinks under it; a mirrored layout asked for.
#include <QDir>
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
#include "tests/support/QtForm.h"

namespace
{

int Luma(QRgb Pixel)
{
    return (qRed(Pixel) * 299 + qGreen(Pixel) * 587 + qBlue(Pixel) * 114) / 1000;
}

} // namespace

class TestE2eDesktop : public TE2eTest
{
    Q_OBJECT

public:
    // A session of each function's own: its window manager, or none, and its screen.
    TestE2eDesktop()
        : TE2eTest({QStringLiteral("twm"), QStringLiteral("xterm"), QStringLiteral("import"),
                    QStringLiteral("xrandr")},
                   false, ESession::Own)
    {
    }

private:
    QProcess *Program = nullptr;
    QString Window;
    QTemporaryDir Pictures;
    int Shots = 0;

    // Starts the program and waits for its window; with no window manager nothing gives it
    // the focus, so that is not waited for.
    bool Open(const QStringList &Args = {}, const QProcessEnvironment &Extra = {})
    {
        QProcessEnvironment Env = X->Environment();
        for (const QString &Name : Extra.keys())
            Env.insert(Name, Extra.value(Name));
        Program = X->Launch(QStringLiteral(STOPWATCH_EXE), Args, Env);
        if (!Program)
            return false;
        Window = X->WaitForWindow(Program->processId(),
                                  QStringLiteral("^") + Caption() + QStringLiteral("$"));
        return !Window.isEmpty() && X->Geometry(Window).isValid();
    }

    void Close()
    {
        X->End(Program);
        Program = nullptr;
        Window.clear();
    }

    // The window's client area as it is on the screen.
    QImage Client()
    {
        const QRect Area = X->Geometry(Window);
        const QString File = Pictures.filePath(QStringLiteral("%1.png").arg(++Shots));
        // The window's own area of the screen, whatever covers it: a rootless XWayland has no
        // picture of its root window.
        if (!Area.isValid() ||
            !X->Run(QStringLiteral("import"), {QStringLiteral("-window"), Window, File}).Ok)
            return QImage();
        return QImage(File);
    }

    TSwitchLook Switch() { return LookAtSwitch(Client()); }

    bool Offered()
    {
        const TSwitchLook Look = Switch();
        return Look.Drawn && Look.Ticked && Look.Enabled;
    }

    bool Withdrawn()
    {
        const TSwitchLook Look = Switch();
        return Look.Drawn && !Look.Ticked && !Look.Enabled;
    }

    bool Above() const
    {
        return X->Property(Window, QStringLiteral("_NET_WM_STATE"))
            .split(QStringLiteral(", "))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // A session with a screen of Size and the named window manager, or none when Manager is
    // empty; or weston's Wayland session with XWayland.
    bool Session(const QString &Manager, const QString &Size = QStringLiteral("1024x768"))
    {
        X = std::make_unique<TXSession>();
        if (Manager == QLatin1String("weston"))
            return X->StartWeston();
        return X->StartServer(Size) && (Manager.isEmpty() || X->StartManager(Manager));
    }

    // Shrinks the screen while programs run, as a changed display mode does: Xvfb can make its
    // frame buffer smaller only with its one output set to a mode that small.
    bool Shrink(const QSize &Size, QString &Why) const
    {
        const QString Output = QRegularExpression(QStringLiteral("^(\\S+) connected"),
                                                  QRegularExpression::MultilineOption)
                                   .match(X->Run(QStringLiteral("xrandr"), {}).Text())
                                   .captured(1);
        const QString W = QString::number(Size.width()), H = QString::number(Size.height());
        const QString Mode = W + QLatin1Char('x') + H + QStringLiteral("_small");
        const QList<QStringList> Steps = {
            {QStringLiteral("--newmode"), Mode, QStringLiteral("10"), W, W, W, W, H, H, H, H},
            {QStringLiteral("--addmode"), Output, Mode},
            {QStringLiteral("--output"), Output, QStringLiteral("--mode"), Mode,
             QStringLiteral("--fb"), W + QLatin1Char('x') + H},
        };
        for (const QStringList &Step : Steps) {
            const TRun Done = X->Run(QStringLiteral("xrandr"), Step);
            if (!Done.Ok) {
                Why = Done.Why;
                return false;
            }
        }
        return X->RootGeometry().size() == Size;
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        QVERIFY(Pictures.isValid());
    }

    void cleanup()
    {
        Program = nullptr;
        Window.clear();
        TE2eTest::cleanup();
        X.reset();
    }

    void stayOnTopOffered_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<bool>("offered");
        QTest::newRow("openbox") << QStringLiteral("openbox") << true;
        QTest::newRow("twm, no _NET_SUPPORTED") << QStringLiteral("twm") << false;
        QTest::newRow("no window manager") << QString() << false;
        // Its window manager lists no _NET_WM_STATE_ABOVE either.
        QTest::newRow("weston's XWayland") << QStringLiteral("weston") << false;
    }

    // The switch is ticked and enabled only where a manager keeps windows above others.
    void stayOnTopOffered()
    {
        QFETCH(QString, manager);
        QFETCH(bool, offered);
        QVERIFY2(Session(manager), qPrintable(X->Why()));
        QVERIFY2(Open(), qPrintable(X->Why()));
        if (offered) {
            QTRY_VERIFY_WITH_TIMEOUT(Offered(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(Above(), 5000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(Withdrawn(), 5000);
        }
    }

    // Started on a bare server, the window goes on top once a manager that can keep it there
    // comes, and the switch says so; when that manager goes, the switch is withdrawn again.
    void managerComesAndGoes()
    {
        QVERIFY2(Session(QString()), qPrintable(X->Why()));
        QVERIFY2(Open(), qPrintable(X->Why()));
        QTRY_VERIFY_WITH_TIMEOUT(Withdrawn(), 5000);

        QProcess *Openbox = X->StartManager(QStringLiteral("openbox"));
        QVERIFY2(Openbox, qPrintable(X->Why()));
        QTRY_VERIFY_WITH_TIMEOUT(Offered(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Above(), 5000);
        // A window opened over it afterwards, and given the focus, stays below.
        QProcess *Term = X->Launch(QStringLiteral("xterm"),
                                   {QStringLiteral("-geometry"), QStringLiteral("80x24+300+250")});
        QVERIFY2(Term, qPrintable(X->Why()));
        const QString Other = X->WaitForWindow(Term->processId(), QStringLiteral("."));
        QVERIFY2(!Other.isEmpty(), "xterm showed no window");
        QTRY_VERIFY_WITH_TIMEOUT(X->ActiveWindow() == Other, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Window, Other), 5000);

        X->End(Term);
        X->End(Openbox);
        QTRY_VERIFY_WITH_TIMEOUT(Withdrawn(), 5000);
    }

    // Qt's -reverse mirrors every program's layout; this window stays as it is drawn, pixel for
    // pixel, but for the clock's own text.
    void reverseLeavesLayoutAlone()
    {
        QVERIFY2(Session(QStringLiteral("openbox")), qPrintable(X->Why()));
        QImage Shots[2];
        for (int Run = 0; Run < 2; ++Run) {
            const QStringList Args = Run ? QStringList{QStringLiteral("-reverse")} : QStringList{};
            QVERIFY2(Open(Args), qPrintable(X->Why()));
            QTRY_VERIFY_WITH_TIMEOUT(X->ActiveWindow() == Window, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(Switch().Drawn, 5000);
            Shots[Run] = Client();
            Close();
        }
        QCOMPARE(Shots[1].size(), Shots[0].size());
        const QRect Clock(130, Shots[0].height() - 20, Shots[0].width() - 130, 20);
        int Differ = 0;
        for (int Y = 0; Y < Shots[0].height(); ++Y)
            for (int X = 0; X < Shots[0].width(); ++X)
                Differ += !Clock.contains(X, Y) && Shots[0].pixel(X, Y) != Shots[1].pixel(X, Y);
        QCOMPARE(Differ, 0);
    }

    // Under qt6ct's "darker" scheme, as a user without KDE gets a dark desktop for Qt programs:
    // the window takes the scheme's colours, and the log's text stays dark on its silver.
    void darkSchemeKeepsLogReadable()
    {
        QVERIFY2(Session(QStringLiteral("openbox")), qPrintable(X->Why()));
        const QString Config = X->Environment().value(QStringLiteral("XDG_CONFIG_HOME"));
        QVERIFY(QDir().mkpath(Config + QStringLiteral("/qt6ct")));
        QFile Settings(Config + QStringLiteral("/qt6ct/qt6ct.conf"));
        QVERIFY(Settings.open(QIODevice::WriteOnly));
        Settings.write("[Appearance]\n"
                       "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                       "custom_palette=true\n"
                       "style=Fusion\n");
        Settings.close();
        QProcessEnvironment Theme;
        Theme.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
        QVERIFY2(Open({}, Theme), qPrintable(X->Why()));

        QImage Shot;
        QRect Log;
        // The log is the one wide silver area of the window; other controls have a silver line
        // or two.
        const auto Drawn = [&] {
            Shot = Client();
            Log = QRect();
            for (int Y = 0; Y < Shot.height(); ++Y) {
                QRect Row;
                for (int X = 0; X < Shot.width(); ++X)
                    if (Form::RgbOf(Shot.pixel(X, Y)) == Design::Memo1Back)
                        Row |= QRect(X, Y, 1, 1);
                if (Row.width() > 100)
                    Log |= Row;
            }
            return Log.width() > 100 && Log.height() > 30;
        };
        QTRY_VERIFY_WITH_TIMEOUT(Drawn(), 5000);
        // The scheme is in force: the status strip is its dark window colour.
        QVERIFY2(Luma(Shot.pixel(135, Shot.height() - 10)) < 80,
                 qPrintable(QColor(Shot.pixel(135, Shot.height() - 10)).name()));
        QRgb Darkest = Form::QtColour(Design::Memo1Back).rgb();
        for (int Y = Log.top(); Y <= Log.bottom(); ++Y)
            for (int X = Log.left(); X <= Log.right(); ++X)
                if (Luma(Shot.pixel(X, Y)) < Luma(Darkest))
                    Darkest = Shot.pixel(X, Y);
        // Black on silver is 12.6 : 1; the scheme's white text was 1.8 : 1.
        QVERIFY2(Luma(Darkest) < 40, qPrintable(QColor(Darkest).name()));
        QVERIFY2(Form::Readable(Form::RgbOf(Darkest), Design::Memo1Back),
                 qPrintable(QColor(Darkest).name()));
        // And the display keeps its cyan on blue.
        int Blue = 0, Cyan = 0;
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X) {
                Blue += Form::RgbOf(Shot.pixel(X, Y)) == Design::LabelSecBack;
                Cyan += Form::RgbOf(Shot.pixel(X, Y)) == Design::LabelSecText;
            }
        QVERIFY(Blue > 500 && Cyan > 50);
    }

    void opensReachable_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("fits");
        // 897 x 522 pixels on 640 x 480.
        QTest::newRow("scaled 3 times, openbox")
            << QStringLiteral("openbox") << QStringLiteral("640x480") << QStringLiteral("3")
            << false;
        QTest::newRow("scaled 3 times, no manager")
            << QString() << QStringLiteral("640x480") << QStringLiteral("3") << false;
        // The client area fits centred, but then the title bar would not. The frame's height
        // depends on the font of the manager's title bar, so the screen is made a few pixels
        // larger than the frame this machine draws (320 x 200 with DejaVu Sans).
        QTest::newRow("a frame's height to spare, openbox")
            << QStringLiteral("openbox") << QString() << QStringLiteral("1") << true;
    }

    // The whole frame is on the screen where it fits, else its top-left corner is at the
    // screen's.
    void opensReachable()
    {
        QFETCH(QString, manager);
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        QFETCH(bool, fits);
        QProcessEnvironment Scaled;
        Scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        if (screen.isEmpty()) {
            // The frame as this manager draws it on a large screen; then the screen shrunk to
            // it and a little more.
            QVERIFY2(Session(manager), qPrintable(X->Why()));
            QVERIFY2(Open({}, Scaled), qPrintable(X->Why()));
            QRect Drawn;
            QTRY_VERIFY_WITH_TIMEOUT(
                (Drawn = X->FrameGeometry(Window)).height() > X->Geometry(Window).height(), 5000);
            const QRect Client = X->Geometry(Window);
            const int Title = Client.top() - Drawn.top();
            const QSize Small = Drawn.size() + QSize(19, 4);
            // Centred, the client area would leave less room above it than the title bar needs.
            QVERIFY2((Small.height() - Client.height()) / 2 < Title,
                     qPrintable(QStringLiteral("title bar %1 high").arg(Title)));
            Close();
            QString Why;
            QVERIFY2(Shrink(Small, Why), qPrintable(Why));
        } else {
            QVERIFY2(Session(manager, screen), qPrintable(X->Why()));
        }
        QVERIFY2(Open({}, Scaled), qPrintable(X->Why()));
        const QRect Root = X->RootGeometry();
        QRect Frame;
        const auto Placed = [&] {
            Frame = X->FrameGeometry(Window);
            return Frame.isValid() &&
                   (fits ? Root.contains(Frame) : Frame.topLeft() == Root.topLeft());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(Placed(),
                                  qPrintable(QStringLiteral("frame at %1,%2 %3x%4 on %5x%6")
                                                 .arg(Frame.x())
                                                 .arg(Frame.y())
                                                 .arg(Frame.width())
                                                 .arg(Frame.height())
                                                 .arg(Root.width())
                                                 .arg(Root.height())),
                                  5000);
        if (!fits)
            QVERIFY(!Root.contains(Frame));
    }

    void backIntoView_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::newRow("openbox") << QStringLiteral("openbox");
        QTest::newRow("no window manager") << QString();
    }

    // Centred on a large screen, the window is moved into what is left when the screen shrinks.
    void backIntoView()
    {
        QFETCH(QString, manager);
        QVERIFY2(Session(manager), qPrintable(X->Why()));
        QVERIFY2(Open(), qPrintable(X->Why()));
        QTRY_VERIFY_WITH_TIMEOUT(X->FrameGeometry(Window).right() >= 400, 5000);
        QString Why;
        QVERIFY2(Shrink(QSize(400, 300), Why), qPrintable(Why));
        QTRY_VERIFY_WITH_TIMEOUT(QRect(0, 0, 400, 300).contains(X->FrameGeometry(Window)), 5000);
    }
};

QTEST_GUILESS_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
