// The Windows edition's window under Wine on its own X server and openbox, driven only from
// outside as a user drives it: placement, stay-on-top, keys, the running time in the caption and
// the log copied out through the clipboard.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "E2eTest.h"
#include "LogLines.h"
#include "RunningCopy.h"
#include "Wine.h"
#include "WineTest.h"
#include "XSession.h"
#include "tests/support/QtForm.h"

class TestWin32Window : public TWineTest
{
    Q_OBJECT

public:
    TestWin32Window() : TWineTest({QStringLiteral("import"), QStringLiteral("convert")}) {}

private:
    QTemporaryDir Shots;

    // The log as the clipboard gets it: a click into it, Ctrl+A, Ctrl+C.
    QStringList CopyLog(const TRunningCopy &Copy)
    {
        // The log's place in the 96-dpi layout: right of the button panel, below the time.
        if (!X->Click(Copy.Window, 200, 110))
            return {};
        // The clipboard emptied first, so that an earlier copy is never read as this one.
        if (!X->Run(QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("printf '' | xclip -selection clipboard -i >/dev/null 2>&1")})
                 .Ok)
            return {};
        X->Key(QStringLiteral("ctrl+a"));
        X->Key(QStringLiteral("ctrl+c"));
        QStringList Lines;
        (void)QTest::qWaitFor(
            [&] {
                const TRun Clip = X->Run(QStringLiteral("xclip"),
                                         {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
                Lines = QString::fromUtf8(Clip.Out).split(QLatin1Char('\n'));
                return Clip.Ok && Lines.value(0).startsWith(QLatin1Char('-'));
            },
            10000);
        return Lines;
    }

    // The window's client area as it is drawn now; null when it cannot be taken.
    QImage Picture(const TRunningCopy &Copy, const QString &Name)
    {
        const QString File = Shots.filePath(Name + QStringLiteral(".png"));
        if (!X->Run(QStringLiteral("import"), {QStringLiteral("-window"), Copy.Window, File}).Ok)
            return {};
        return QImage(File).convertToFormat(QImage::Format_RGB32);
    }

    bool OnTop(const TRunningCopy &Copy) const
    {
        return X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
            .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // The first page shows the time display, blue, where the second shows its placeholder.
    // The point lies left of and below any text the display shows at the window's first size.
    // Wine's tab control at 96 dpi puts its pages this far below the client area's top.
    static constexpr int PageTop = 21;
    static constexpr QPoint DisplayPoint{
        Design::Panel3.Left + Design::GroupBox1.Left + Design::LabelSec.Left + 9,
        PageTop + Design::GroupBox1.Top + Design::LabelSec.Bottom() - 6};
    // Inside the check box, in the client area.
    static QPoint CheckBoxPoint()
    {
        return {Design::CheckBox1.Left + 6,
                Design::Panel1.Top + Design::CheckBox1.Top + Design::CheckBox1.Height / 2};
    }
    bool FirstPageShown(const TRunningCopy &Copy)
    {
        const QImage Shot = Picture(Copy, QStringLiteral("page"));
        return !Shot.isNull() && Form::RgbOf(Shot.pixel(DisplayPoint)) == Design::LabelSecBack;
    }

    // The resolution of the programs started next, through the user's LogPixels; 0 takes the
    // value away again. Set once the prefix's programs have ended, and waited for.
    TRun SetDpi(int Dpi)
    {
        const QString Key = QStringLiteral("HKCU\\Control Panel\\Desktop");
        const TRun Done = Dpi ? Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                                          {QStringLiteral("add"), Key, QStringLiteral("/v"),
                                           QStringLiteral("LogPixels"), QStringLiteral("/t"),
                                           QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
                                           QString::number(Dpi), QStringLiteral("/f")})
                              : Wine->Run(QStringLiteral("win64"), QStringLiteral("reg"),
                                          {QStringLiteral("delete"), Key, QStringLiteral("/v"),
                                           QStringLiteral("LogPixels"), QStringLiteral("/f")});
        Wine->WaitIdle();
        return Done;
    }

    // The user's settings of looksUnderUsersSettings: a long short-date format, and white text
    // on black windows.
    struct TSetting {
        QString Key;
        QString Name;
        QString Value;
    };
    static QList<TSetting> UsersSettings()
    {
        const QString International = QStringLiteral("HKCU\\Control Panel\\International");
        const QString Colors = QStringLiteral("HKCU\\Control Panel\\Colors");
        return {{International, QStringLiteral("sShortDate"), QStringLiteral("dddd, MMMM d, yyyy")},
                {Colors, QStringLiteral("WindowText"), QStringLiteral("255 255 255")},
                {Colors, QStringLiteral("Window"), QStringLiteral("0 0 0")}};
    }
    void SetUsersSettings()
    {
        for (const TSetting &Setting : UsersSettings())
            QVERIFY(Wine->SetValue(Setting.Key, Setting.Name, Setting.Value).Ok);
        Wine->WaitIdle();
    }
    void ForgetUsersSettings()
    {
        for (const TSetting &Setting : UsersSettings())
            Wine->DeleteValue(Setting.Key, Setting.Name);
        Wine->WaitIdle();
    }

    // The end of the status clock under the long date format.
    static QRegularExpression ClockEnd()
    {
        return QRegularExpression(QStringLiteral("\\d\\d?, \\d{4} \\d\\d?:\\d\\d:\\d\\d$"));
    }

    // The status strip right of the check box, read off the screen in a window Width wide, until
    // it matches Clock.
    QString ReadStrip(const TRunningCopy &Copy, int Width, const QRegularExpression &Clock)
    {
        const QRect Client = X->Geometry(Copy.Window);
        const QRect Strip(Client.x() + 130, Client.bottom() - 18, Width - 130, 17);
        QString Text;
        (void)QTest::qWaitFor(
            [&] {
                Text = X->ReadScreen(Strip,
                                     {QStringLiteral("-l"), QStringLiteral("rus+eng"),
                                      QStringLiteral("--psm"), QStringLiteral("7")},
                                     Why)
                           .trimmed();
                return Clock.match(Text).hasMatch();
            },
            10000);
        return Text;
    }

    void CheckLogAndDisplay(const QImage &Shot)
    {
        // The log: text in black on silver, no white in it; the display keeps cyan on blue.
        int White = 0;
        int Black = 0;
        for (int Y = 88; Y < 127; ++Y)
            for (int X0 = 112; X0 < 266; ++X0) {
                const QRgb P = Shot.pixel(X0, Y);
                White += qRed(P) > 240 && qGreen(P) > 240 && qBlue(P) > 240;
                Black += qRed(P) < 64 && qGreen(P) < 64 && qBlue(P) < 64;
            }
        QVERIFY2(White == 0 && Black > 50,
                 qPrintable(QStringLiteral("white %1, black %2").arg(White).arg(Black)));
        QCOMPARE(Form::RgbOf(Shot.pixel(DisplayPoint)), Design::LabelSecBack);
    }

    void CheckButtonsCentred(const QImage &Shot)
    {
        // Stop and Lap, which have no focus frame: on the row through the middle, what is not
        // the face lies as far from the button's left edge as from its right one, and the
        // picture (Stop's red rim) comes first.
        for (std::size_t I = 1; I < Design::ButtonCount; ++I) {
            const TRect &Button = Design::Buttons[I].Rect;
            const int Middle = PageTop + Button.Top + Button.Height / 2;
            const QRgb Face = Shot.pixel(10, Middle);
            int First = -1;
            int Last = -1;
            for (int Y = Middle - 6; Y <= Middle + 6; ++Y)
                for (int X0 = 10; X0 < 98; ++X0)
                    if (Shot.pixel(X0, Y) != Face) {
                        First = First < 0 ? X0 : std::min(First, X0);
                        Last = std::max(Last, X0);
                    }
            int Left = First;
            while (Left > 0 && Shot.pixel(Left - 1, Middle) == Face)
                --Left;
            int Right = Last;
            while (Right < Shot.width() - 1 && Shot.pixel(Right + 1, Middle) == Face)
                ++Right;
            const QString Where = QStringLiteral("button at row %1: face %2..%3, content %4..%5")
                                      .arg(Middle)
                                      .arg(Left)
                                      .arg(Right)
                                      .arg(First)
                                      .arg(Last);
            QVERIFY2(First > 0 && qAbs((First - Left) - (Right - Last)) <= 2, qPrintable(Where));
            QVERIFY2((First - Left) > 10, qPrintable(Where));
            if (Design::Buttons[I].Button == TButton::Stop) {
                bool Red = false;
                for (int Y = Middle - 8; Y <= Middle + 8; ++Y)
                    for (int X0 = First; X0 < First + 3; ++X0)
                        Red = Red || Shot.pixel(X0, Y) == qRgb(255, 0, 0);
                QVERIFY2(Red, qPrintable(Where));
            }
        }
    }

    void CheckWholeDateWhenWider(const TRunningCopy &Copy)
    {
        // Wider, the whole date fits, still on one line at the right edge.
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("windowsize"), Copy.Window, QStringLiteral("700"),
                        QString::number(Design::Client.Height)})
                    .Ok);
        QTRY_COMPARE_WITH_TIMEOUT(X->Geometry(Copy.Window).width(), 700, 5000);
        const QString Text = ReadStrip(Copy, 700, ClockEnd());
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^[^ ,]+, [^ ,]+ \\d\\d?, \\d{4} \\d\\d?:\\d\\d:\\d\\d$"))
                     .match(Text)
                     .hasMatch(),
                 qPrintable(Text + QLatin1Char(' ') + Why));
        const QImage Wide = Picture(Copy, QStringLiteral("wide"));
        int Rightmost = -1;
        for (int Y = Design::Client.Height - 18; Y < Design::Client.Height - 2; ++Y)
            for (int X0 = 130; X0 < 699; ++X0) {
                const QRgb P = Wide.pixel(X0, Y);
                if (qRed(P) + qGreen(P) + qBlue(P) < 200)
                    Rightmost = std::max(Rightmost, X0);
            }
        QVERIFY2(Rightmost >= 700 - 10, qPrintable(QString::number(Rightmost)));
    }

    void CheckSmallIcon(const TRunningCopy &Copy)
    {
        // The small icon Windows shows in the title bar and the task bar is MAINICON's 16 x 16
        // image, not the 32 x 32 one made smaller: Wine hands both to the window manager.
        QImageReader Reader(QStringLiteral(STOPWATCH_SOURCE_DIR "/resources/MAINICON.ico"));
        QImage Drawn;
        for (int I = 0; I < Reader.imageCount() && Drawn.size() != QSize(16, 16); ++I)
            if (Reader.jumpToImage(I))
                Drawn = Reader.read();
        QCOMPARE(Drawn.size(), QSize(16, 16));
        Drawn = Drawn.convertToFormat(QImage::Format_ARGB32);
        const TRun Icons = X->Run(QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), Copy.Window, QStringLiteral("-notype"),
                                   QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
        QVERIFY2(Icons.Ok, qPrintable(Icons.Why));
        const QStringList Numbers =
            Icons.Text().section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QImage Shown;
        for (qsizetype At = 0; At + 2 <= Numbers.size();) {
            const int Width = Numbers[At].trimmed().toInt();
            const int Height = Numbers[At + 1].trimmed().toInt();
            At += 2;
            if (Width <= 0 || Height <= 0 || At + Width * Height > Numbers.size())
                break;
            if (Width == 16 && Height == 16) {
                Shown = QImage(16, 16, QImage::Format_ARGB32);
                for (int I = 0; I < 256; ++I)
                    Shown.setPixel(I % 16, I / 16, Numbers[At + I].trimmed().toUInt());
            }
            At += Width * Height;
        }
        QCOMPARE(Shown.size(), QSize(16, 16));
        QVERIFY(Shown == Drawn);
    }

    // The keys of keysAsUsersPressThem, each step followed by what it must come to.
    bool PageShown(const TRunningCopy &Copy, int Index)
    {
        return QTest::qWaitFor([&] { return FirstPageShown(Copy) == (Index == 0); }, 10000);
    }
    bool Above(const TRunningCopy &Copy, bool On)
    {
        return QTest::qWaitFor([&] { return OnTop(Copy) == On; }, 10000);
    }
    bool Running(const TRunningCopy &Copy)
    {
        return QTest::qWaitFor([&] { return ElapsedSeconds(Title(Copy)) >= 0; }, 10000);
    }
    bool Idle(const TRunningCopy &Copy)
    {
        return QTest::qWaitFor([&] { return Title(Copy) == Caption(); }, 10000);
    }

    // Tab, Shift+Tab, Ctrl+Tab and Enter through the controls and the pages, from the check box.
    void WalkTheControls(const TRunningCopy &Copy)
    {
        const auto Page = [&](int Index) { return [&, Index] { return PageShown(Copy, Index); }; };
        const auto Above = [&](bool On) { return [&, On] { return this->Above(Copy, On); }; };
        const auto Running = [&] { return this->Running(Copy); };
        const auto Idle = [&] { return this->Idle(Copy); };
        // Keys that must do nothing are followed by one whose effect shows: by then they are
        // handled, and no run may have started.
        const auto IdleAfter = [&](std::function<bool()> Marker) {
            return [&, Marker] { return Marker() && Title(Copy) == Caption(); };
        };
        // Count presses of Key, as many as there are controls to pass.
        const auto Tabs = [](std::size_t Count, const QString &Key = QStringLiteral("Tab")) {
            return QStringList(static_cast<qsizetype>(Count), Key);
        };
        struct TStep {
            const char *Name;
            QStringList Keys;
            std::function<bool()> Then;
        };
        const TStep Steps[] = {
            {"Tab from the check box reaches the tab control: Right shows the second page",
             {QStringLiteral("Tab"), QStringLiteral("Right")},
             Page(1)},
            {"on the second page Tab passes the hidden controls to the check box: Space unchecks",
             {QStringLiteral("Tab"), QStringLiteral("space")},
             Above(false)},
            {"Shift+Tab goes back to the tab control: Left shows the first page",
             {QStringLiteral("shift+Tab"), QStringLiteral("Left")},
             Page(0)},
            {"Shift+Tab from the tab control wraps to the check box: Space checks",
             {QStringLiteral("shift+Tab"), QStringLiteral("space")},
             Above(true)},
            {"Enter with the second page shown starts nothing",
             {QStringLiteral("ctrl+Tab"), QStringLiteral("Return"), QStringLiteral("ctrl+Tab")},
             IdleAfter(Page(0))},
            {"Shift+Enter and Ctrl+Enter start nothing",
             {QStringLiteral("shift+Return"), QStringLiteral("ctrl+Return"),
              QStringLiteral("ctrl+Tab")},
             IdleAfter(Page(1))},
            {"Ctrl+Shift+Tab goes back a page", {QStringLiteral("ctrl+shift+Tab")}, Page(0)},
            {"Ctrl+Shift+Tab from the first page wraps to the last",
             {QStringLiteral("ctrl+shift+Tab")},
             Page(1)},
            {"Ctrl+Tab from the last page wraps to the first",
             {QStringLiteral("ctrl+Tab")},
             Page(0)},
            {"Tab from the check box: the tab control, then Start, where Space starts",
             {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")},
             Running},
            {"Esc stops", {QStringLiteral("Escape")}, Idle},
            {"Tab past the other buttons into the log, where a letter goes; Tab on to the check "
             "box",
             Tabs(Design::ButtonCount) + QStringList{QStringLiteral("ctrl+End"),
                                                     QStringLiteral("z"), QStringLiteral("Tab"),
                                                     QStringLiteral("space")},
             Above(false)},
            {"Shift+Tab from the check box back into the log, then back to Stop, which Enter "
             "clicks",
             QStringList{QStringLiteral("shift+Tab"), QStringLiteral("y")} +
                 Tabs(Design::ButtonCount - Design::ButtonIndex(TButton::Stop),
                      QStringLiteral("shift+Tab")) +
                 QStringList{QStringLiteral("Return")},
             [&] {
                 const QStringList Lines = CopyLog(Copy);
                 return Lines.size() == 6 && Lines[3].endsWith(QStringLiteral("-zy")) &&
                        Lines[4].startsWith(QStringLiteral("СТОП : "));
             }},
        };
        for (const TStep &Step : Steps) {
            for (const QString &Key : Step.Keys)
                QVERIFY(X->Key(Key));
            QVERIFY2(Step.Then(), Step.Name);
        }
    }

    void EscInTheIdleLog(const TRunningCopy &Copy)
    {
        // CopyLog left the caret in the log. A run from there, stopped with Esc; then Esc in the
        // idle log, and again after a click into it: the log's edit control asks its parent to
        // close each time.
        QVERIFY(X->Key(QStringLiteral("F5")));
        QVERIFY(Running(Copy));
        QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QVERIFY(Idle(Copy));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QVERIFY(X->Click(Copy.Window, 200, 110));
        QVERIFY(X->Key(QStringLiteral("Escape")));
    }

    void RunShownAndLogged(const TRunningCopy &Copy)
    {
        // The display and the log are still there: a run with laps shows and logs all of it.
        QVERIFY(X->Key(QStringLiteral("F5")));
        QVERIFY(Running(Copy));
        for (int Lap = 0; Lap < 3; ++Lap)
            QVERIFY(X->Key(QStringLiteral("space")));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QVERIFY(Idle(Copy));
        const QImage Shot = Picture(Copy, QStringLiteral("after-esc"));
        QVERIFY(!Shot.isNull());
        QCOMPARE(Form::RgbOf(Shot.pixel(DisplayPoint)), Design::LabelSecBack);
        int Cyan = 0;
        for (int Y = 40; Y < 66; ++Y)
            for (int X0 = 110; X0 < 290; ++X0)
                Cyan += Form::RgbOf(Shot.pixel(X0, Y)) == Design::LabelSecText;
        QVERIFY2(Cyan > 50, qPrintable(QString::number(Cyan)));
        const QStringList Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 7);
        QVERIFY(Lines[1].startsWith(QStringLiteral("СТАРТ: ")));
        for (int Lap = 1; Lap <= 3; ++Lap)
            QVERIFY2(Lines[1 + Lap].startsWith(QStringLiteral("   %1. ").arg(Lap)),
                     qPrintable(Lines[1 + Lap]));
        QVERIFY(Lines[5].startsWith(QStringLiteral("СТОП : ")));
    }

private slots:
    void opensCentredOnTop_data() { ArchTable(); }
    void opensCentredOnTop()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QCOMPARE(Title(Copy), Caption());
        QVERIFY(X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        // The client area of the design at 96 dpi, and the frame centred on the screen.
        const QRect Client = X->Geometry(Copy.Window);
        QCOMPARE(Client.size(), Form::QtRect(Design::Client).size());
        // Every button shows its picture.
        for (std::size_t I = 0; I < Design::ButtonCount; ++I)
            QVERIFY2(Probe(Arch, {QStringLiteral("picture"), ProbeButton(I)}).Text() ==
                         QStringLiteral("1"),
                     Design::Buttons[I].Name);
        const QStringList Edges = X->Property(Copy.Window, QStringLiteral("_NET_FRAME_EXTENTS"))
                                      .split(QStringLiteral(", "));
        QCOMPARE(Edges.size(), 4);
        const QRect Frame = Client.adjusted(-Edges[0].toInt(), -Edges[2].toInt(), Edges[1].toInt(),
                                            Edges[3].toInt());
        const QPoint Off = Frame.center() - X->RootGeometry().center();
        QVERIFY2(qAbs(Off.x()) <= 16 && qAbs(Off.y()) <= 16,
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                .arg(Frame.x())
                                .arg(Frame.y())
                                .arg(Frame.width())
                                .arg(Frame.height())));

        // "Всегда наверху" takes the window off the top and puts it back.
        const QPoint Box = CheckBoxPoint();
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(!X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                                      .contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(X->Property(Copy.Window, QStringLiteral("_NET_WM_STATE"))
                                     .contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                                 5000);
        QVERIFY(Close(Copy));
    }

    void keysTakeLaps_data() { ArchTable(); }
    void keysTakeLaps()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));

        // The caption is the running time, tick after tick.
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        const double Early = ElapsedSeconds(Title(Copy));
        QTRY_VERIFY_WITH_TIMEOUT(ElapsedSeconds(Title(Copy)) > Early, 5000);

        // Each key a lap, even those Windows keeps for focus, dialogs and menus; F5 does not
        // start afresh.
        const QStringList Keys{QStringLiteral("space"), QStringLiteral("a"),
                               QStringLiteral("Tab"),   QStringLiteral("Return"),
                               QStringLiteral("shift"), QStringLiteral("F5"),
                               QStringLiteral("alt"),   QStringLiteral("F10")};
        for (const QString &Key : Keys)
            QVERIFY(X->Key(Key));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        // Idle, Esc and the keys go to the controls: the caption stays.
        QVERIFY(X->Key(QStringLiteral("Escape")));

        const QStringList Lines = CopyLog(Copy);
        const TLogLines Shapes(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d"),
                               QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
        QCOMPARE(Lines.size(), 2 + Keys.size() + 2);
        QCOMPARE(Lines.first(), TLogLines::Separator());
        const auto Started = Shapes.Start().match(Lines[1]);
        QVERIFY2(Started.hasMatch() && Started.captured(1) == QStringLiteral("000:00:00.00"),
                 qPrintable(Lines[1]));
        double Previous = 0;
        for (int I = 0; I < Keys.size(); ++I) {
            const QString Line = Lines[2 + I];
            const auto M = Shapes.Lap(I + 1).match(Line);
            QVERIFY2(M.hasMatch(), qPrintable(QStringLiteral("%1 gave: %2").arg(Keys[I], Line)));
            QVERIFY(ElapsedSeconds(M.captured(1)) >= Previous);
            Previous = ElapsedSeconds(M.captured(1));
        }
        QVERIFY2(Shapes.Stop().match(Lines[2 + Keys.size()]).hasMatch(),
                 qPrintable(Lines[2 + Keys.size()]));
        QCOMPARE(Lines[3 + Keys.size()], TLogLines::Separator());
        QVERIFY(Close(Copy));
    }

    // Resized, the button panel keeps its width, the time display and the status strip their
    // heights, and the log takes the rest: read off the window's picture.
    void resizeGivesTheLogTheRest_data() { ArchTable(); }
    void resizeGivesTheLogTheRest()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), Copy.Window,
                                                   QStringLiteral("600"), QStringLiteral("400")})
                    .Ok);
        QTRY_COMPARE_WITH_TIMEOUT(X->Geometry(Copy.Window).size(), QSize(600, 400), 5000);
        const QString Blue = QStringLiteral("0,0,255");
        const QString Silver = QStringLiteral("192,192,192");
        const QString Shot = Shots.filePath(QStringLiteral("resized.png"));
        // Points in the 96-dpi layout below the tabs: the time display reaches to the right edge
        // at its height; the log, below the about text and beside the panel, to the right edge
        // and down to the strip; the panel below the buttons and the strip are neither.
        const QList<std::pair<QPoint, QString>> Points{
            {{140, 54}, Blue},      {{560, 54}, Blue},      {{140, 330}, Silver},
            {{550, 330}, Silver},   {{300, 84}, QString()}, {{60, 300}, QString()},
            {{300, 390}, QString()}};
        const auto Colours = [&] {
            QStringList Got;
            if (!X->Run(QStringLiteral("import"), {QStringLiteral("-window"), Copy.Window, Shot})
                     .Ok)
                return Got;
            for (const auto &[At, Want] : Points) {
                const QString P = QStringLiteral("p{%1,%2}").arg(At.x()).arg(At.y());
                Got << X->Run(QStringLiteral("convert"),
                              {Shot, QStringLiteral("-format"),
                               QStringLiteral("%[fx:int(255*%1.r+.5)],%[fx:int(255*%1.g+.5)],"
                                              "%[fx:int(255*%1.b+.5)]")
                                   .arg(P),
                               QStringLiteral("info:")})
                           .Text();
            }
            return Got;
        };
        QStringList Got;
        const bool Laid = QTest::qWaitFor(
            [&] {
                Got = Colours();
                if (Got.size() != Points.size())
                    return false;
                for (int I = 0; I < Points.size(); ++I) {
                    const QString &Want = Points[I].second;
                    if (Want.isEmpty() ? (Got[I] == Blue || Got[I] == Silver) : Got[I] != Want)
                        return false;
                }
                return true;
            },
            5000);
        QVERIFY2(Laid, qPrintable(Got.join(QStringLiteral("; "))));
        QVERIFY(Close(Copy));
    }

    // A key flood of a long run: the log keeps every lap, more than the 32 K characters an
    // edit control holds unless told otherwise, and each lap its time. The keys come faster than
    // Wine's edit control takes lines, and Wine posts WM_TIMER only when the queue is empty:
    // still the running time keeps moving, and every lap's elapsed time agrees with its time of
    // day less the start's.
    void keyFloodKeepsEveryLapOnTime_data() { ArchTable(); }
    void keyFloodKeepsEveryLapOnTime()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        const int Laps = 2000; // lines of 29 characters and more: 58 K in all
        QProcess *Flood =
            X->Launch(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(Laps),
                       QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("space")});
        QVERIFY2(Flood, qPrintable(X->Why()));
        // The caption shows the running time four times a second; while the keys are sent and
        // taken, it never falls far behind. How far is read against the test's clock taken
        // before each reading, so a slow reading by the test itself does not count; the bound
        // leaves room for a busy machine, which may hold the program off for seconds, and still
        // sees a caption left standing through the flood.
        QElapsedTimer Clock;
        Clock.start();
        QString Shown;
        qint64 LeastBehind = std::numeric_limits<qint64>::max();
        qint64 MostBehind = std::numeric_limits<qint64>::min();
        const auto Watch = [&] {
            const qint64 Before = Clock.elapsed();
            Shown = Title(Copy);
            if (const double At = ElapsedSeconds(Shown); At >= 0) {
                const qint64 Behind = Before - std::llround(At * 1000);
                LeastBehind = std::min(LeastBehind, Behind);
                MostBehind = std::max(MostBehind, Behind);
            }
        };
        QVERIFY(QTest::qWaitFor(
            [&] {
                Watch();
                return Flood->state() == QProcess::NotRunning;
            },
            120000));
        X->End(Flood);
        QVERIFY(X->Key(QStringLiteral("Escape")));
        // Esc comes after the queued keys, which Wine's edit control takes at its own pace
        // (tens of seconds on a busy machine).
        QVERIFY(QTest::qWaitFor(
            [&] {
                Watch();
                return Shown == Caption();
            },
            180000));
        QVERIFY2(MostBehind - LeastBehind < 5000,
                 qPrintable(QStringLiteral("the running time fell %1 ms behind")
                                .arg(MostBehind - LeastBehind)));

        const QStringList Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 2 + Laps + 2);
        QVERIFY2(Lines[1 + Laps].startsWith(QStringLiteral("%1. ").arg(Laps)),
                 qPrintable(Lines[1 + Laps]));
        QVERIFY(Lines[2 + Laps].startsWith(QStringLiteral("СТОП : ")));
        // The times of day have whole seconds: the start's and a lap's each cut up to a second
        // off, so the difference is within a second either way of the true elapsed time, which
        // the lap shows at most 0.2 s late.
        const auto SecondOfDay = [](const QString &Line) {
            const QTime Time =
                QTime::fromString(Line.section(QLatin1Char(' '), -1), QStringLiteral("HH:mm:ss"));
            return Time.isValid() ? Time.msecsSinceStartOfDay() / 1000 : -1;
        };
        const int Started = SecondOfDay(Lines[1]);
        QVERIFY2(Started >= 0, qPrintable(Lines[1]));
        const QRegularExpression LapLine = TLogLines().Lap();
        int Late = 0;
        QString FirstLate;
        for (int I = 0; I < Laps; ++I) {
            const QString &Line = Lines[2 + I];
            const auto M = LapLine.match(Line);
            QVERIFY2(M.hasMatch(), qPrintable(Line));
            const double Elapsed = ElapsedSeconds(M.captured(1));
            int Since = SecondOfDay(Line) - Started;
            if (Since < 0)
                Since += 24 * 3600;
            if (Elapsed <= Since - 1.2 || Elapsed > Since + 1.01) {
                if (!Late++)
                    FirstLate = Line;
            }
        }
        QVERIFY2(Late == 0, qPrintable(QStringLiteral("%1 of %2 laps off their time of day, "
                                                      "the first: %3 (started %4)")
                                           .arg(Late)
                                           .arg(Laps)
                                           .arg(FirstLate, Lines[1])));
        QVERIFY(Close(Copy));
    }

    // A paste into the idle log, through the clipboard and Ctrl+V as a user pastes: a long line
    // without blanks, a paragraph of words and many lines each arrive whole, and the status
    // clock keeps ticking meanwhile. Wine's edit control lays out a long line in time that grows
    // with the square of its length; pasted whole, 30,000 characters held the window for
    // seconds.
    void pasteKeepsTicking_data() { ArchTable(); }
    void pasteKeepsTicking()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        QString Line, Paragraph, Lines;
        for (int I = 0; Line.size() < 30000; ++I)
            Line += QChar(u'a' + I % 26);
        const QString Word = QStringLiteral("секундомер");
        for (int I = 0; Paragraph.size() < 60000; ++I)
            Paragraph += Word.left(1 + I % 10) + QLatin1Char(' ');
        for (int I = 0; Lines.size() < 600000; ++I)
            Lines += QString(58, QChar(u'a' + I % 26)) + QLatin1Char('\n');
        const QList<std::pair<QString, QString>> Shapes{{QStringLiteral("line"), Line},
                                                        {QStringLiteral("paragraph"), Paragraph},
                                                        {QStringLiteral("lines"), Lines}};
        const QString File = Shots.filePath(QStringLiteral("clipboard.txt"));
        const auto SetClipboard = [&](const QString &Text) {
            QFile Out(File);
            if (!Out.open(QIODevice::WriteOnly) || Out.write(Text.toUtf8()) < 0)
                return false;
            Out.close();
            // xclip stays behind as the clipboard's owner until Wine takes the clipboard over.
            return X
                ->Run(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("xclip -selection clipboard -i \"$0\" >/dev/null 2>&1"),
                       File})
                .Ok;
        };
        // The status clock, right of the check box, as the screen shows it.
        const QString Strip = Shots.filePath(QStringLiteral("strip.png"));
        const auto StatusClock = [&] {
            if (!X->Run(QStringLiteral("import"),
                        {QStringLiteral("-window"), Copy.Window, QStringLiteral("-crop"),
                         QStringLiteral("160x14+135+157"), QStringLiteral("+repage"), Strip})
                     .Ok)
                return QString();
            return X
                ->Run(QStringLiteral("convert"), {Strip, QStringLiteral("-format"),
                                                  QStringLiteral("%#"), QStringLiteral("info:")})
                .Text();
        };
        for (const auto &[Name, Text] : Shapes) {
            QVERIFY(SetClipboard(Text));
            // The whole log selected, so that the paste replaces it.
            QVERIFY(X->Click(Copy.Window, 200, 110));
            QVERIFY(X->Key(QStringLiteral("ctrl+a")));
            QVERIFY(X->Key(QStringLiteral("ctrl+v")));
            // For three seconds the clock changes at least every 2.5 s (once a second, seen
            // through screenshots that take their own time).
            QElapsedTimer Clock;
            Clock.start();
            QString Seen = StatusClock();
            qint64 SeenAt = 0, LongestStill = 0;
            while (Clock.elapsed() < 3000) {
                const QString Now = StatusClock();
                if (!Now.isEmpty() && Now != Seen) {
                    LongestStill = std::max(LongestStill, Clock.elapsed() - SeenAt);
                    Seen = Now;
                    SeenAt = Clock.elapsed();
                }
            }
            LongestStill = std::max(LongestStill, Clock.elapsed() - SeenAt);
            QVERIFY2(LongestStill < 2500,
                     qPrintable(QStringLiteral("%1: the status clock stood still for %2 ms")
                                    .arg(Name)
                                    .arg(LongestStill)));
            // The log read back once the paste is in: not a character changed. A copy made
            // while the paste goes on holds part of it, or nothing when a piece came between
            // the selection and the copy.
            const auto ReadLog = [&] {
                QString Out;
                if (!SetClipboard(QStringLiteral("-")) || !X->Key(QStringLiteral("ctrl+a")) ||
                    !X->Key(QStringLiteral("ctrl+c")))
                    return Out;
                (void)QTest::qWaitFor(
                    [&] {
                        Out = QString::fromUtf8(
                            X->Run(QStringLiteral("xclip"),
                                   {QStringLiteral("-o"), QStringLiteral("-selection"),
                                    QStringLiteral("clipboard")})
                                .Out);
                        return Out != QStringLiteral("-");
                    },
                    5000);
                return Out;
            };
            QString Got;
            const bool Whole = QTest::qWaitFor(
                [&] {
                    Got = ReadLog();
                    return Got == Text;
                },
                40000);
            QVERIFY2(Whole, qPrintable(QStringLiteral("%1: %2 characters of %3 came back")
                                           .arg(Name)
                                           .arg(Got.size())
                                           .arg(Text.size())));
        }
        QVERIFY(Close(Copy));
    }

    // Idle, keys go to the controls: Enter clicks the focused button, Tab moves on, and in the
    // log Enter is a new line.
    void idleKeysGoToControls_data() { ArchTable(); }
    void idleKeysGoToControls()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        // Hovering over "Старт" shows its tooltip, a window of its own; over every button, that
        // button's.
        QVERIFY(X->Run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("--window"), Copy.Window,
                        QStringLiteral("54"), QStringLiteral("48")})
                    .Ok);
        const auto Shown = [&] {
            return X
                ->Run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(Copy.Process->processId())})
                .Text()
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QTRY_COMPARE_WITH_TIMEOUT(Shown().size(), 2, 10000);
        for (std::size_t I = 0; I < Design::ButtonCount; ++I) {
            const QRect Button = ProbeRect(Arch, ProbeButton(I));
            QVERIFY2(Button.isValid(), Design::Buttons[I].Name);
            const QString Hint = Form::Text(Design::Buttons[I].Hint);
            QVERIFY(!Hint.isEmpty());
            // Wine shows a tooltip once the pointer has rested on its control; until it shows,
            // the pointer moves a little within the button now and then, as a hand does.
            QString Tip;
            int Polls = 0;
            const bool Shown = QTest::qWaitFor(
                [&] {
                    if (Polls++ % 4 == 0)
                        X->Run(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"),
                                QString::number(Button.center().x() + Polls / 4 % 3),
                                QString::number(Button.center().y())});
                    Tip = Probe(Arch, {QStringLiteral("tip")}).Text();
                    return Tip == Hint;
                },
                20000);
            QVERIFY2(Shown, qPrintable(QStringLiteral("%1: the tooltip read \"%2\"")
                                           .arg(QLatin1String(Design::Buttons[I].Name), Tip)));
        }

        // "Старт" has the focus: Enter starts, as F5 does, but is dropped like any first key
        // that comes while Wine is still activating the window.
        bool Running = false;
        for (int Try = 0; Try < 5 && !Running; ++Try) {
            QVERIFY(X->Key(QStringLiteral("Return")));
            Running = QTest::qWaitFor([&] { return ElapsedSeconds(Title(Copy)) >= 0; }, 10000);
        }
        QVERIFY2(Running, qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        // Tab moves to "Стоп"; Enter clicks it, which writes the stop lines again.
        QVERIFY(X->Key(QStringLiteral("Tab")));
        QVERIFY(X->Key(QStringLiteral("Return")));
        QStringList Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 6);
        QVERIFY(Lines[2].startsWith(QStringLiteral("СТОП : ")));
        QVERIFY(Lines[4].startsWith(QStringLiteral("СТОП : ")));
        QCOMPARE(Lines[4].section(QStringLiteral("  "), 0, 0),
                 Lines[2].section(QStringLiteral("  "), 0, 0));
        // In the log Enter is a new line, and no run starts.
        QVERIFY(X->Key(QStringLiteral("ctrl+End")));
        QVERIFY(X->Key(QStringLiteral("Return")));
        QVERIFY(X->Key(QStringLiteral("x")));
        Lines = CopyLog(Copy);
        QCOMPARE(Lines.size(), 7);
        QCOMPARE(Lines.last(), QStringLiteral("x"));
        QCOMPARE(Title(Copy), Caption());
        QVERIFY(Close(Copy));
    }

    // Keys as Windows users press them, in one window: Tab and Shift+Tab through the tab control,
    // the shown page and the check box; Ctrl+Tab between pages; Enter only as a default button
    // answers it; Esc in the idle log, after which the display and the log still work.
    void keysAsUsersPressThem_data() { ArchTable(); }
    void keysAsUsersPressThem()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        // A click on the check box gives it the focus, once the window takes input at all.
        const QPoint Box = CheckBoxPoint();
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(!OnTop(Copy), 5000);
        QVERIFY(X->Click(Copy.Window, Box.x(), Box.y()));
        QTRY_VERIFY_WITH_TIMEOUT(OnTop(Copy), 5000);
        WalkTheControls(Copy);
        if (QTest::currentTestFailed())
            return;
        EscInTheIdleLog(Copy);
        if (QTest::currentTestFailed())
            return;
        RunShownAndLogged(Copy);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Close(Copy));
    }

    // The date and time of the log come from Windows' regional formats for the user's locale.
    void regionalTexts_data()
    {
        // The rows' tags begin with their builds' names, which init() takes.
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("DateTime");
        for (const TArch &A : Arches()) {
            QTest::newRow(qPrintable(A.Name + QStringLiteral(" ru")))
                << QStringLiteral("ru_RU.UTF-8")
                << QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
            QTest::newRow(qPrintable(A.Name + QStringLiteral(" en")))
                << QStringLiteral("en_US.UTF-8")
                << QStringLiteral("\\d\\d?/\\d\\d?/\\d{4} \\d\\d?:\\d\\d:\\d\\d [AP]M");
        }
    }
    void regionalTexts()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, DateTime);
        // Wine takes the user's locale when the prefix's wineserver starts: let the last one end.
        Wine->WaitIdle();
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why, Locale), qPrintable(Why));
        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Key(QStringLiteral("Escape")));
        QTRY_COMPARE_WITH_TIMEOUT(Title(Copy), Caption(), 5000);
        const QStringList Lines = CopyLog(Copy);
        QVERIFY2(Lines.size() >= 3, qPrintable(Lines.join(QLatin1Char('|'))));
        const auto Started = TLogLines(DateTime).Start().match(Lines[1]);
        QVERIFY2(Started.hasMatch() && Started.captured(1) == QStringLiteral("000:00:00.00"),
                 qPrintable(Lines[1]));
        QVERIFY(Close(Copy));
    }

    // At 144 dpi the whole 96-dpi layout is half as large again.
    void scaledToTheDpi_data() { ArchTable(); }
    void scaledToTheDpi()
    {
        const TRun Set = SetDpi(144);
        QVERIFY2(Set.Ok, qPrintable(Set.Why));
        TRunningCopy Copy;
        const bool Started = Start(Arch, Exe, Copy, Why);
        const QSize Client = Started ? X->Geometry(Copy.Window).size() : QSize();
        const bool Closed = Started && Close(Copy);
        SetDpi(0);
        QVERIFY2(Started, qPrintable(Why));
        // The design's client area at one and a half times its size, rounded as Windows does.
        const auto At144 = [](int Pixels) { return (Pixels * 144 + 48) / 96; };
        QCOMPARE(Client, QSize(At144(Design::Client.Width), At144(Design::Client.Height)));
        QVERIFY(Closed);
    }

    // With a dark face and white face text, as a dark colour scheme sets them, and the window
    // text left black: the captions drawn on the face (the group boxes' and the check box's)
    // are white, not black on dark grey, whatever the visual style's own colour for them.
    void captionsReadableOnADarkFace_data() { ArchTable(); }
    void captionsReadableOnADarkFace()
    {
        const QString Colors = QStringLiteral("HKCU\\Control Panel\\Colors");
        const auto Restore = qScopeGuard([&] {
            for (const char *Name : {"ButtonFace", "ButtonText"})
                Wine->DeleteValue(Colors, QString::fromLatin1(Name));
            Wine->WaitIdle();
        });
        QVERIFY(
            Wine->SetValue(Colors, QStringLiteral("ButtonFace"), QStringLiteral("40 40 40")).Ok);
        QVERIFY(
            Wine->SetValue(Colors, QStringLiteral("ButtonText"), QStringLiteral("255 255 255")).Ok);
        Wine->WaitIdle();
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        // Where each caption lies at 96 dpi, between the frame's lines.
        struct TArea {
            const char *Name;
            QRect Area;
        };
        const TArea Areas[] = {
            {"Текущее время секундомера", QRect(QPoint(116, 24), QPoint(255, 36))},
            {"Отсечки", QRect(QPoint(116, 70), QPoint(160, 82))},
            {"Всегда наверху", QRect(QPoint(28, 158), QPoint(100, 170))},
        };
        QImage Shot;
        int Light = 0;
        int Black = 0;
        for (const TArea &Caption : Areas) {
            // Looked at until the window is drawn.
            const bool Drawn = QTest::qWaitFor(
                [&] {
                    Shot = Picture(Copy, QStringLiteral("dark"));
                    Light = Black = 0;
                    for (int Y = Caption.Area.top(); !Shot.isNull() && Y <= Caption.Area.bottom();
                         ++Y)
                        for (int X0 = Caption.Area.left(); X0 <= Caption.Area.right(); ++X0) {
                            const QRgb P = Shot.pixel(X0, Y);
                            Light += qRed(P) > 200 && qGreen(P) > 200 && qBlue(P) > 200;
                            Black += qRed(P) < 30 && qGreen(P) < 30 && qBlue(P) < 30;
                        }
                    return Light > 20 && Black == 0;
                },
                10000);
            QVERIFY2(Drawn, qPrintable(QStringLiteral("%1: light %2, black %3")
                                           .arg(QString::fromUtf8(Caption.Name))
                                           .arg(Light)
                                           .arg(Black)));
        }
        QVERIFY(Close(Copy));
    }

    // With no window manager to take it first, the program sees Alt+F4 as on Windows: Windows'
    // close command, which closes the window idle and in a run alike, with exit status 0, as
    // the title bar's close button does, and takes no lap. Alt alone and with other keys takes
    // laps as every key does; the next start works.
    void altF4ClosesWithoutAWindowManager_data() { ArchTable(); }
    void altF4ClosesWithoutAWindowManager()
    {
        TXSession Bare;
        QVERIFY2(Bare.StartServer(), qPrintable(Bare.Why()));
        // Wine's desktop process keeps the display it was started on: the prefix is idle before
        // and after.
        Wine->WaitIdle();
        QProcess *Program = nullptr;
        const auto Restore = qScopeGuard([&] {
            Bare.End(Program);
            Wine->WaitIdle();
        });
        QString Window;
        const auto Launch = [&] {
            Program = Wine->Launch(Bare, Arch, Exe);
            Window = Program
                         ? Bare.WaitForWindow(Program->processId(),
                                              QStringLiteral("^") + Caption() + QStringLiteral("$"),
                                              60000)
                         : QString();
            return !Window.isEmpty() &&
                   Bare.Run(QStringLiteral("xdotool"),
                            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), Window})
                       .Ok;
        };
        const auto EndedWell = [&] {
            const bool Ended =
                QTest::qWaitFor([&] { return Program->state() == QProcess::NotRunning; }, 15000);
            const bool Well =
                Ended && Program->exitStatus() == QProcess::NormalExit && Program->exitCode() == 0;
            Bare.End(Program);
            Program = nullptr;
            return Well;
        };
        const auto LogLines = [&] {
            const TRun Read = Bare.Run(
                QStringLiteral("env"),
                Wine->Command(Arch, ProbeOf(Arch), {QStringLiteral("text"), QStringLiteral("log")}),
                60000);
            return Read.Ok ? Read.Text().split(QLatin1Char('\n')).size() : -1;
        };

        QVERIFY(Launch());
        QVERIFY(Bare.Key(QStringLiteral("alt+F4")));
        QVERIFY2(EndedWell(), "idle");

        QVERIFY(Launch());
        bool Running = false;
        for (int Try = 0; Try < 5 && !Running; ++Try) {
            QVERIFY(Bare.Key(QStringLiteral("F5")));
            Running = QTest::qWaitFor(
                [&] {
                    return ElapsedSeconds(Bare.Property(Window, QStringLiteral("_NET_WM_NAME"))) >=
                           0;
                },
                10000);
        }
        QVERIFY(Running);
        // Alt, Alt+A and Alt+F5: a lap for each key pressed.
        const int Before = LogLines();
        QVERIFY(Before >= 2);
        for (const char *Key : {"alt", "alt+a", "alt+F5"})
            QVERIFY(Bare.Key(QString::fromLatin1(Key)));
        int After = -1;
        QVERIFY2(QTest::qWaitFor([&] { return (After = LogLines()) == Before + 5; }, 10000),
                 qPrintable(QStringLiteral("%1 lines, then %2").arg(Before).arg(After)));
        QVERIFY(Bare.Key(QStringLiteral("alt+F4")));
        QVERIFY2(EndedWell(), "in a run");
        QVERIFY(Launch());
    }

    // A window destroyed by another X client (xdotool windowclose) ends the program with status
    // 0, in a run too, and the next start works. Minimised and restored it lives on.
    void destroyedWindowEndsTheProgram_data() { ArchTable(); }
    void destroyedWindowEndsTheProgram()
    {
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));
        // The status clock changes each second, at the tick that also looks for the window.
        const auto TickedOn = [&] {
            const QString Was = ProbeText(Arch, QStringLiteral("clock"));
            return QTest::qWaitFor(
                [&] {
                    const QString Now = ProbeText(Arch, QStringLiteral("clock"));
                    return !Now.isEmpty() && Now != Was;
                },
                10000);
        };
        QVERIFY(
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Copy.Window}).Ok);
        QVERIFY(TickedOn());
        QVERIFY(
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Copy.Window}).Ok);
        QVERIFY(TickedOn());
        QCOMPARE(Copy.Process->state(), QProcess::Running);

        QVERIFY2(StartRun(Copy), qPrintable(Title(Copy)));
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), Copy.Window}).Ok);
        QVERIFY(
            QTest::qWaitFor([&] { return Copy.Process->state() == QProcess::NotRunning; }, 15000));
        QCOMPARE(Copy.Process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Copy.Process->exitCode(), 0);
        TRunningCopy Next;
        QVERIFY2(Start(Arch, Exe, Next, Why), qPrintable(Why));
        QVERIFY(Close(Next));
    }

    // At 192 dpi the frame is higher than a 640 x 360 screen: its title bar opens at the top of
    // the screen, and across it is centred. Wine draws the frame itself here, as Windows does,
    // rather than leave it to a window manager that would move the window on its own.
    void opensReachableOnASmallScreen_data() { ArchTable(); }
    void opensReachableOnASmallScreen()
    {
        TXSession Small;
        QVERIFY2(Small.StartServer(QStringLiteral("640x360")), qPrintable(Small.Why()));
        const QString Driver = QStringLiteral("HKCU\\Software\\Wine\\X11 Driver");
        QProcess *Program = nullptr;
        // Wine's desktop process, which every program of the prefix asks for the screens, keeps
        // those of the display it was started on: the prefix is idle before and after.
        const auto Restore = qScopeGuard([&] {
            Small.End(Program);
            Wine->DeleteValue(Driver, QStringLiteral("Managed"));
            SetDpi(0);
        });
        QVERIFY(Wine->SetValue(Driver, QStringLiteral("Managed"), QStringLiteral("N")).Ok);
        const TRun Set = SetDpi(192);
        QVERIFY2(Set.Ok, qPrintable(Set.Why));
        Program = Wine->Launch(Small, Arch, Exe);
        QVERIFY2(Program, qPrintable(Small.Why()));
        const QString Window = Small.WaitForWindow(
            Program->processId(), QStringLiteral("^") + Caption() + QStringLiteral("$"), 60000);
        QVERIFY2(!Window.isEmpty(), "no window came");
        const QRect Root = Small.RootGeometry();
        QRect Frame;
        const auto Placed = [&] {
            Frame = Small.FrameGeometry(Window);
            // Wider than the client area doubled, with the frame's edges.
            return Frame.width() > 2 * Design::Client.Width && Frame.top() == Root.top() &&
                   qAbs(Frame.center().x() - Root.center().x()) <= 16;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(Placed(),
                                  qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                                 .arg(Frame.x())
                                                 .arg(Frame.y())
                                                 .arg(Frame.width())
                                                 .arg(Frame.height())),
                                  5000);
    }

    // With a long short-date format and white-on-black window colours: the status strip's clock
    // on one line at the right edge; the log's text readable on silver (black, not white); the
    // buttons' pictures and captions centred together, the picture at the left.
    void looksUnderUsersSettings_data() { ArchTable(); }
    void looksUnderUsersSettings()
    {
        const auto Restore = qScopeGuard([&] { ForgetUsersSettings(); });
        SetUsersSettings();
        if (QTest::currentTestFailed())
            return;
        TRunningCopy Copy;
        QVERIFY2(Start(Arch, Exe, Copy, Why), qPrintable(Why));

        // The clock, read off the screen: the day, the year and the time at the right end; the
        // start of the weekday gives way to an ellipsis beside the check box.
        const QString Text = ReadStrip(Copy, Design::Client.Width, ClockEnd());
        QVERIFY2(ClockEnd().match(Text).hasMatch(), qPrintable(Text + QLatin1Char(' ') + Why));
        const QImage Shot = Picture(Copy, QStringLiteral("settings"));
        QVERIFY(!Shot.isNull());
        CheckLogAndDisplay(Shot);
        if (QTest::currentTestFailed())
            return;
        CheckButtonsCentred(Shot);
        if (QTest::currentTestFailed())
            return;
        CheckWholeDateWhenWider(Copy);
        if (QTest::currentTestFailed())
            return;
        CheckSmallIcon(Copy);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Close(Copy));
    }
};

QTEST_GUILESS_MAIN(TestWin32Window)
#include "tst_win32_window.moc"
