/*
 * Puts the stopwatch form through random input, 200,000 laps and disturbed clocks, comparing it at
 * each step with a simple model kept by the test. The form reads its time from TFakeClocks, which
 * stands still until a test moves it, so a test first advances the clocks and then calls
 * Timer1Timer to let the display follow. Buttons are clicked directly and keys are sent to the
 * focused control, with TLeakSpy watching for presses that reach a control during a run. The time
 * zone is set once, before any form is made.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <ctime>
#include <random>

#include "window/AppTitle.h"
#include "window/TForm1.h"

namespace
{

// The wall clock is kept as UTC and shown in the process's time zone, as the system's is, so
// that a daylight-saving change happens where the zone rules put it.
class TFakeClocks : public TClocks
{
public:
    // Starts well above zero, so the form has to measure from the start of a run and can't show
    // the raw reading.
    qint64 SteadyMs = 5 * 3600 * 1000; // five hours since boot
    qint64 UtcMs = QDateTime(QDate(2026, 12, 18), QTime(18, 11, 7), Qt::UTC).toMSecsSinceEpoch();

    double Steady() const override { return double(SteadyMs) / MSecsPerDay; }
    // Gives local time as a day number. With the zone set below, the default 18:11:07 UTC reads as
    // 19:11:07. The milliseconds are added separately because time_t holds whole seconds.
    double Wall() const override
    {
        const time_t Secs = time_t(UtcMs / 1000);
        tm L;
        localtime_r(&Secs, &L);
        return EncodeDateTime(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday, L.tm_hour, L.tm_min,
                              L.tm_sec, int(UtcMs % 1000));
    }
    // Moves both clocks together, as real time does. A test that sets just the wall clock writes
    // to UtcMs directly.
    void Pass(qint64 Ms)
    {
        SteadyMs += Ms;
        UtcMs += Ms;
    }
};

// Counts the key presses that get past the window's key preview to a control while a run is on.
class TLeakSpy : public QObject
{
public:
    explicit TLeakSpy(const TForm1 &Form) : FForm(Form) {}
    int Leaks = 0;
    QString Last;
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // IsRunning is read as the press arrives, before the control acts on it, so an idle Enter
        // that starts a run doesn't count as a leak.
        if (Event->type() == QEvent::KeyPress && FForm.IsRunning) {
            ++Leaks;
            Last = Watched->objectName() + QLatin1Char(' ') +
                   QString::number(static_cast<QKeyEvent *>(Event)->key(), 16);
        }
        // The spy lets the event go on, so watching doesn't change what the control does.
        return false;
    }

private:
    // The form must outlive the spy; declaring the spy after the form ensures that, as locals are
    // destroyed in reverse order.
    const TForm1 &FForm;
};

const QString Separator = QStringLiteral("-----------------------------------");

// HHH:MM:SS.CC of a whole number of milliseconds, hundredths rounded half to even.
QString Elapsed(qint64 Ms)
{
    // 55 ms is 5.5 hundredths and the 5 is odd, so it becomes 6; 165 ms is 16.5 and stays 16; 56
    // ms is past the half and becomes 6.
    qint64 Cs = Ms / 10;
    if (Ms % 10 > 5 || (Ms % 10 == 5 && Cs % 2 != 0))
        ++Cs;
    // Hours are not reduced modulo anything, so they grow past three digits, as in 1040:00:57.20.
    return QString::asprintf("%03lld:%02lld:%02lld.%02lld", Cs / 360000, Cs / 6000 % 60,
                             Cs / 100 % 60, Cs % 100);
}

QString LastLine(const QPlainTextEdit *Memo)
{
    return Memo->document()->lastBlock().text();
}

// Lines count from zero, and a number past the end gives an empty text instead of a crash.
QString LineAt(const QPlainTextEdit *Memo, int Number)
{
    return Memo->document()->findBlockByNumber(Number).text();
}

} // namespace

// The stopwatch under abuse: key storms, very long runs and clocks that misbehave.
class TestRobust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyStorm();
    void longRun();
    void clockFaults_data();
    void clockFaults();
};

void TestRobust::initTestCase()
{
    // Central European rules without the zone database: summer time from the last Sunday of
    // March 01:00 UTC to the last Sunday of October 01:00 UTC.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // localtime_r need not look at TZ again by itself, so the new rules are loaded here.
    tzset();
}

// Sends 20,000 random key presses mixed with ticks, clicks and focus changes. After each press the
// form's state, log and lap count are compared with what the state before the press calls for.
void TestRobust::keyStorm()
{
    TFakeClocks Clocks;
    TForm1 F(Clocks);
    F.show();
    QVERIFY(QTest::qWaitForWindowActive(&F));

    TLeakSpy Spy(F);
    QWidget *const Targets[] = {F.Memo1,   F.BitBtn1,   F.BitBtn2,
                                F.BitBtn3, F.CheckBox1, F.TN1->tabBar()};
    for (QWidget *Target : Targets)
        Target->installEventFilter(&Spy);

    // Printable keys, keys controls act on, function keys and lone modifiers.
    const int Keys[] = {
        Qt::Key_A,
        Qt::Key_Z,
        Qt::Key_0,
        Qt::Key_9,
        Qt::Key_Space,
        Qt::Key_Return,
        Qt::Key_Enter,
        Qt::Key_Tab,
        Qt::Key_Backtab,
        Qt::Key_Escape,
        Qt::Key_Escape,
        Qt::Key_F5,
        Qt::Key_F5,
        Qt::Key_F1,
        Qt::Key_F4,
        Qt::Key_F10,
        Qt::Key_F12,
        Qt::Key_Left,
        Qt::Key_Right,
        Qt::Key_Up,
        Qt::Key_Down,
        Qt::Key_Home,
        Qt::Key_End,
        Qt::Key_PageUp,
        Qt::Key_PageDown,
        Qt::Key_Backspace,
        Qt::Key_Delete,
        Qt::Key_Insert,
        Qt::Key_Shift,
        Qt::Key_Control,
        Qt::Key_Alt,
        Qt::Key_Meta,
        Qt::Key_AltGr,
        Qt::Key_CapsLock,
        Qt::Key_NumLock,
        Qt::Key_Menu,
        Qt::Key_Print,
        Qt::Key_unknown,
        0,
        0x0410 /* Cyrillic А */,
    };
    // No modifier is listed twice, which makes plain presses the likeliest. The checks below don't
    // look at the modifier, so Ctrl+Escape has to stop a run as Escape does.
    const Qt::KeyboardModifiers Mods[] = {Qt::NoModifier,
                                          Qt::NoModifier,
                                          Qt::ShiftModifier,
                                          Qt::ControlModifier,
                                          Qt::AltModifier,
                                          Qt::KeypadModifier,
                                          Qt::ControlModifier | Qt::ShiftModifier};

    // The fixed seed makes a failing sequence repeat. The plain remainder is used because the
    // library distributions may give different numbers on different platforms.
    std::mt19937 Random(20261218);
    auto Pick = [&Random](int N) { return int(Random() % unsigned(N)); };
    // The test's own lap count, kept in step with what the form should do and compared with
    // F.LapCount after each press and release.
    int Laps = 0;
    int RunningKeys = 0;
    int IdleKeys = 0;

    // A start leaves a fresh log: the separator and the start line; laps count from one.
    auto FreshLog = [&F] {
        return F.Memo1->blockCount() == 2 && LineAt(F.Memo1, 0) == Separator &&
               LastLine(F.Memo1).startsWith(QStringLiteral("СТАРТ: 000:00:00.00  "));
    };

    // Just key presses raise Sent; the other actions go back to the top without counting.
    for (int Sent = 0; Sent < 20000;) {
        // Out of 100 draws, about 8 move time, 2 click start, 2 click stop, 4 move the focus and
        // 84 press a key.
        const int Action = Pick(100);
        if (Action < 8) {
            Clocks.Pass(1 + Pick(3000));
            F.Timer1Timer();
            // The title follows the display during a run only, so it isn't compared when idle.
            if (F.IsRunning)
                QCOMPARE(TAppTitle::Instance().Title(), F.LabelSec->text());
            continue;
        }
        if (Action < 10) {
            F.BitBtn1->click();
            // Start is clicked whatever the state; during a run it begins anew, with the log
            // cleared and laps back at zero.
            QVERIFY(FreshLog());
            Laps = 0;
            continue;
        }
        if (Action < 12) {
            const int Before = F.Memo1->blockCount();
            F.BitBtn2->click();
            QVERIFY(!F.IsRunning);
            // Stop adds its line and a separator even when no run is on. As blocks count from
            // zero, the old count is the number of the first new line.
            QCOMPARE(F.Memo1->blockCount(), Before + 2);
            QVERIFY(LineAt(F.Memo1, Before).startsWith(QStringLiteral("СТОП : ")));
            continue;
        }
        // An arrow key on the tab bar may have turned to another page, and a control on a hidden
        // page can't take the focus.
        if (Action < 16) {
            // The focus goes where the user might leave it, on the working page.
            F.TN1->setCurrentIndex(0);
            Targets[Pick(int(std::size(Targets)))]->setFocus();
            continue;
        }

        const int Key = Keys[Pick(int(std::size(Keys)))];
        const Qt::KeyboardModifiers Mod = Mods[Pick(int(std::size(Mods)))];
        // Between Space and Escape, Qt's key values are character codes, so Key_A gives "a" and
        // 0x0410 gives its small Cyrillic letter. Zero and the special keys carry no text.
        const QString Text = Key >= Qt::Key_Space && Key < Qt::Key_Escape
                                 ? QString(QChar(Key)).toLower()
                                 : QString();
        // Now and then the key is held down and the keyboard repeats it.
        const int Presses = Pick(10) == 0 ? 2 + Pick(8) : 1;
        for (int P = 0; P < Presses && Sent < 20000; ++P, ++Sent) {
            // Looked up anew for each press, because the one before may have moved the focus, as
            // Tab does when idle.
            QWidget *Focus = QApplication::focusWidget();
            if (!Focus) {
                F.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&F));
                Focus = QApplication::focusWidget() ? QApplication::focusWidget() : &F;
            }
            // Both are taken before the event, since the press itself may start or stop the run
            // and replace the log.
            const bool WasRunning = F.IsRunning;
            const int Before = F.Memo1->blockCount();
            QTest::simulateEvent(Focus, true, Key, Mod, Text, P > 0);
            if (WasRunning) {
                ++RunningKeys;
                if (Key == Qt::Key_Escape) {
                    QVERIFY(!F.IsRunning);
                    QCOMPARE(F.Memo1->blockCount(), Before + 2);
                    QVERIFY(LineAt(F.Memo1, Before).startsWith(QStringLiteral("СТОП : ")));
                    QCOMPARE(LastLine(F.Memo1), Separator);
                } else {
                    // During a run each press other than Escape is a lap, and that includes lone
                    // modifiers, key 0 and repeats of a held key.
                    QVERIFY(F.IsRunning);
                    QCOMPARE(F.Memo1->blockCount(), Before + 1);
                    ++Laps;
                    // The elapsed time is the one shown by the last tick, while the time of day is
                    // read from the wall clock at the press.
                    QCOMPARE(LastLine(F.Memo1), QString::asprintf("%4d. ", Laps) +
                                                    F.LabelSec->text() + QStringLiteral("  ") +
                                                    TimeText(Clocks.Wall()));
                }
            } else {
                ++IdleKeys;
                if (Key == Qt::Key_F5)
                    QVERIFY(F.IsRunning);
                // Enter clicks the focused button, or the start button, except in the log.
                if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                    // The idle stop button still writes its two lines. The lap button does nothing
                    // when idle, and the log takes Enter as a new line, so neither starts a run.
                    if (Focus == F.BitBtn2)
                        QCOMPARE(F.Memo1->blockCount(), Before + 2);
                    else if (Focus != F.Memo1 && Focus != F.BitBtn3)
                        QVERIFY(F.IsRunning);
                    else
                        QVERIFY(!F.IsRunning);
                }
                // Catches a start by whichever key caused it; the model's laps then begin again
                // from zero.
                if (F.IsRunning) {
                    QVERIFY2(FreshLog(), "started by a key press");
                    Laps = 0;
                }
            }
            QVERIFY2(Spy.Leaks == 0, qPrintable(Spy.Last));
            QCOMPARE(F.LapCount, Laps);
        }
        // Space on a focused button clicks it only when the key comes up.
        QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : &F;
        // A held key has many presses but one release, which goes to the control focused by then.
        // The state is noted again because Space on the start button begins a run here.
        const bool WasRunning = F.IsRunning;
        QTest::simulateEvent(Focus, false, Key, Mod, Text, false);
        if (!WasRunning && F.IsRunning) {
            QVERIFY2(FreshLog(), "started by a key release");
            Laps = 0;
        }
        QCOMPARE(F.LapCount, Laps);
    }
    // The storm reached both states, not just one of them.
    QVERIFY(RunningKeys > 1000);
    QVERIFY(IdleKeys > 1000);
}

// Shows that the log keeps each of 200,000 laps and that the first line is still intact at the
// end.
void TestRobust::longRun()
{
    TFakeClocks Clocks;
    TForm1 F(Clocks);
    F.show();
    QVERIFY(QTest::qWaitForWindowExposed(&F));
    F.BitBtn1->click();
    const int Laps = 200000;
    QString FirstAt;
    for (int Lap = 1; Lap <= Laps; ++Lap) {
        Clocks.Pass(20000);
        F.Timer1Timer();
        F.BitBtn3->click();
        if (Lap == 1)
            FirstAt = TimeText(Clocks.Wall());
    }
    // 200,000 laps 20 s apart: 1111 h 6 min 40 s.
    QCOMPARE(F.LabelSec->text(), QStringLiteral("1111:06:40.00"));
    QCOMPARE(F.Memo1->blockCount(), Laps + 2);
    QCOMPARE(LineAt(F.Memo1, 2), "   1. 000:00:20.00  " + FirstAt);
    // The lap number is padded to four places but not cut, so six digits push the rest of the line
    // to the right.
    QCOMPARE(LastLine(F.Memo1), "200000. 1111:06:40.00  " + TimeText(Clocks.Wall()));
    F.BitBtn2->click();
    QCOMPARE(F.Memo1->blockCount(), Laps + 4);
    QCOMPARE(LineAt(F.Memo1, Laps + 2), "СТОП : 1111:06:40.00  " + DateTimeText(Clocks.Wall()));
}

// Each row runs the given number of ticks twice; between the halves the wall clock jumps by
// wallStep and both clocks move on by suspend. With 600 ticks of 55 ms a half is 33 s, hence the 1
// min 6 s in most results.
void TestRobust::clockFaults_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<qint64>("wallStep");
    QTest::addColumn<qint64>("suspend");
    QTest::addColumn<QString>("elapsed");
    const QDateTime May(QDate(2026, 5, 14), QTime(10, 0), Qt::UTC);
    const qint64 Hour = 3600000;
    QTest::newRow("wall set on an hour")
        << May << qint64(55) << 600 << Hour << qint64(0) << "000:01:06.00";
    QTest::newRow("wall set back an hour")
        << May << qint64(55) << 600 << -Hour << qint64(0) << "000:01:06.00";
    QTest::newRow("wall set on a day")
        << May << qint64(55) << 600 << 24 * Hour << qint64(0) << "000:01:06.00";
    QTest::newRow("wall set back a day")
        << May << qint64(55) << 600 << -24 * Hour << qint64(0) << "000:01:06.00";
    // 02:00 CET becomes 03:00 CEST at 01:00 UTC, and 03:00 CEST becomes 02:00 CET.
    QTest::newRow("summer time begins")
        << QDateTime(QDate(2026, 3, 29), QTime(0, 59, 50), Qt::UTC) << qint64(55) << 600
        << qint64(0) << qint64(0) << "000:01:06.00";
    // The change comes 10 s into the first half, so the local time falls back an hour between two
    // ticks.
    QTest::newRow("summer time ends")
        << QDateTime(QDate(2026, 10, 25), QTime(0, 59, 50), Qt::UTC) << qint64(55) << 600
        << qint64(0) << qint64(0) << "000:01:06.00";
    QTest::newRow("suspended for 8 h")
        << May << qint64(55) << 600 << qint64(0) << 8 * Hour << "008:01:06.00";
    // Seven hours of sleep from about 22:00 UTC pass the change at 01:00 UTC, and both clocks
    // count them in full.
    QTest::newRow("suspended over a summer time change")
        << QDateTime(QDate(2026, 3, 28), QTime(22, 0), Qt::UTC) << qint64(55) << 600 << qint64(0)
        << 7 * Hour << "007:01:06.00";
    // 1040 ticks of 1 h and 55 ms make 1040 h and 57.2 s.
    QTest::newRow("over 1,000 hours")
        << May << Hour + 55 << 520 << qint64(0) << qint64(0) << "1040:00:57.20";
    // The 56 ms added to 66 s give 66.056 s, which rounds to 1 min 6.06 s. The wall clock is set
    // back at the same moment and must not matter.
    QTest::newRow("over 1,000 hours asleep")
        << May << qint64(55) << 600 << -Hour << 1234 * Hour + 56 << "1234:01:06.06";
}

// The display tells the time the steady clock has run, at every tick, whatever the wall does.
void TestRobust::clockFaults()
{
    QFETCH(QDateTime, start);
    QFETCH(qint64, tick);
    QFETCH(int, ticks);
    QFETCH(qint64, wallStep);
    QFETCH(qint64, suspend);
    QFETCH(QString, elapsed);

    TFakeClocks Clocks;
    Clocks.UtcMs = start.toMSecsSinceEpoch();
    // The form isn't shown and no event loop runs here, so the direct calls are the only ticks.
    TForm1 F(Clocks);
    F.BitBtn1->click();
    const qint64 Started = Clocks.SteadyMs;
    for (int Half = 0; Half < 2; ++Half) {
        for (int I = 0; I < ticks; ++I) {
            Clocks.Pass(tick);
            F.Timer1Timer();
            QCOMPARE(F.LabelSec->text(), Elapsed(Clocks.SteadyMs - Started));
            QCOMPARE(F.LabelTime->text(), DateTimeText(Clocks.Wall()));
        }
        if (Half == 0) {
            // The step reaches the wall clock alone, while sleep moves both, so sleep counts as
            // elapsed time and a clock setting does not.
            Clocks.UtcMs += wallStep;
            Clocks.Pass(suspend);
        }
    }
    // The written-out value also guards against an error shared by the form and the test's Elapsed
    // helper.
    QCOMPARE(F.LabelSec->text(), elapsed);
    QCOMPARE(TAppTitle::Instance().Title(), elapsed);
    F.BitBtn2->click();
    QCOMPARE(LineAt(F.Memo1, 2), "СТОП : " + elapsed + "  " + DateTimeText(Clocks.Wall()));
}

QTEST_MAIN(TestRobust)
#include "tst_robust.moc"
