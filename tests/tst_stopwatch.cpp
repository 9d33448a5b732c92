/*
 * Drives the stopwatch form step by step and compares its display, log, titles and key handling
 * with written-out results. Before each test row init builds a new form on reset clocks, and
 * cleanup deletes it. Time moves when a test calls Tick, which advances both clocks and then runs
 * the form's timer handler; moving the clocks alone shows what happens between ticks. Keys go
 * through Press to a chosen control, and Log gives the memo's text as lines.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <clocale>

#include "window/AppTitle.h"
#include "window/TForm1.h"

namespace
{

// Both clocks move only when a test says so; they are kept in whole milliseconds.
class TFakeClocks : public TClocks
{
public:
    qint64 SteadyMs = 3 * 3600 * 1000; // three hours since boot
    // The wall clock is a local day number plus milliseconds, with no time zone involved, so a
    // step of 86400000 ms moves the date by one.
    double WallDay = EncodeDateTime(2026, 12, 18, 21, 11, 7, 0);
    qint64 WallMs = 0;

    double Steady() const override { return double(SteadyMs) / MSecsPerDay; }
    double Wall() const override { return WallDay + double(WallMs) / MSecsPerDay; }
    void Pass(qint64 Ms)
    {
        SteadyMs += Ms;
        WallMs += Ms;
    }
};

// Records the key presses that reach a control.
class TKeySpy : public QObject
{
public:
    int Presses = 0;
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Adds one for a press and nothing for other events; returning false leaves the event to
        // the control.
        Presses += Event->type() == QEvent::KeyPress;
        return false;
    }
};

const QString Separator = QStringLiteral("-----------------------------------");

} // namespace

// The stopwatch driven by hand: fake clocks, ticks called directly, keys sent to the focus.
class TestStopwatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wholeRun();
    void stopBeforeTick();
    void startWhileRunning();
    void idleButtons();
    void keys_data();
    void keys();
    void readOnlyOnlyWhileRunning();
    void taskbarText();
    void moreThanADay();
    void wallClockSteps_data();
    void wallClockSteps();
    void regionalTexts_data();
    void regionalTexts();
    void midnight();

private:
    // The clocks move before the handler runs, so the tick shows the new time.
    void Tick(qint64 Ms)
    {
        Clocks.Pass(Ms);
        F->Timer1Timer();
    }
    QStringList Log() const { return F->Memo1->toPlainText().split(QLatin1Char('\n')); }
    void Press(QWidget *Target, int Key, Qt::KeyboardModifiers Mods = {}, bool Repeat = false);

    TFakeClocks Clocks;
    TForm1 *F = nullptr;
};

void TestStopwatch::init()
{
    // The dates and times in the expected texts have the Russian form. Setting the locale before
    // each row also undoes what regionalTexts changed.
    QVERIFY2(std::setlocale(LC_TIME, "ru_RU.UTF-8"), "ru_RU.UTF-8 is missing: ./setup.sh adds it");
    Clocks = TFakeClocks();
    // The title belongs to the application and not to the form, so a time left there by an earlier
    // test has to be replaced.
    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
    F = new TForm1(Clocks);
    // Driven by hand only.
    F->Timer1->setInterval(24 * 3600 * 1000);
    F->show();
    F->activateWindow();
    // Without an active window a control doesn't get the application's focus, which the key tests
    // rely on.
    QVERIFY(QTest::qWaitForWindowActive(F));
}

void TestStopwatch::cleanup()
{
    // Done here because a failed check returns from the test at once and would skip a delete at
    // its end.
    delete F;
    F = nullptr;
}

// Sends a press with no text and no release, so Space doesn't click a focused button here.
// sendEvent returns after the event is handled, and the result can be checked straight away.
void TestStopwatch::Press(QWidget *Target, int Key, Qt::KeyboardModifiers Mods, bool Repeat)
{
    QKeyEvent Event(QEvent::KeyPress, Key, Mods, QString(), Repeat);
    QApplication::sendEvent(Target, &Event);
}

void TestStopwatch::wholeRun()
{
    F->BitBtn1->click();
    QVERIFY(F->IsRunning);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:00:00.00"));
    Tick(55);
    // 55 + 1179 = 1234 ms; the display rounds this to 1.23, while ElapsedMSec keeps the full 234.
    Tick(1179); // 1.234 s
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:00:01.23"));
    QCOMPARE(F->ElapsedSec, 1);
    QCOMPARE(F->ElapsedMSec, 234);
    Clocks.Pass(40); // a lap between ticks carries the last tick's time
    F->BitBtn3->click();
    Tick(12);
    // With the 40 and 12 ms before it, the run reaches 1234 + 40 + 12 + 61234 = 62520 ms.
    Tick(61234); // 62.520 s
    Press(F->BitBtn1, Qt::Key_Space);
    Tick(9000);
    F->BitBtn2->click();
    QVERIFY(!F->IsRunning);
    // The times of day drop their fraction: the run stops 71.52 s after 21:11:07, at 21:12:18.52,
    // and the log says 21:12:18.
    QCOMPARE(Log(), QStringList({
                        Separator,
                        "СТАРТ: 000:00:00.00  18.12.2026 21:11:07",
                        "   1. 000:00:01.23  21:11:08",
                        "   2. 000:01:02.52  21:12:09",
                        "СТОП : 000:01:11.52  18.12.2026 21:12:18",
                        Separator,
                    }));
    QCOMPARE(F->LapCount, 2);
    // Ticks after the stop leave the display alone.
    Tick(5000);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:01:11.52"));
}

// The stop line takes its time from the display, which no tick has updated, so the 30 ms don't
// appear.
void TestStopwatch::stopBeforeTick()
{
    F->BitBtn1->click();
    Clocks.Pass(30);
    F->BitBtn2->click();
    QCOMPARE(Log(), QStringList({Separator, "СТАРТ: 000:00:00.00  18.12.2026 21:11:07",
                                 "СТОП : 000:00:00.00  18.12.2026 21:11:07", Separator}));
}

void TestStopwatch::startWhileRunning()
{
    F->BitBtn1->click();
    Tick(5000);
    F->BitBtn3->click();
    F->BitBtn3->click();
    // Start during a run begins a new one: the old laps leave the log, counting restarts, and the
    // start line carries the present wall time, 5 s later.
    F->BitBtn1->click();
    QVERIFY(F->IsRunning);
    QCOMPARE(F->LapCount, 0);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:00:00.00"));
    QCOMPARE(Log(), QStringList({Separator, "СТАРТ: 000:00:00.00  18.12.2026 21:11:12"}));
    Tick(100);
    F->BitBtn3->click();
    QCOMPARE(Log().last(), QStringLiteral("   1. 000:00:00.10  21:11:12"));
}

void TestStopwatch::idleButtons()
{
    // The text the log holds before any run; the first start would clear it.
    const QStringList About = Log();
    F->BitBtn3->click();
    QCOMPARE(Log(), About);
    // Stop while idle writes its lines again, with whatever the display shows.
    F->BitBtn2->click();
    QCOMPARE(Log(),
             About + QStringList({"СТОП : Привет, как дела ?  18.12.2026 21:11:07", Separator}));
    QCOMPARE(TAppTitle::Instance().Title(), QStringLiteral("Секундомер"));
    QVERIFY(!F->IsRunning);
}

// The outcome "lap", "stop" or "start" means the form takes the key itself, and "pass" that the
// control receives it. "stop" can also occur when idle, where Return on the stop button writes the
// stop lines.
void TestStopwatch::keys_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("outcome");
    struct TRow {
        const char *Name;
        bool Running;
        const char *Focus;
        int Key;
        bool Repeat;
        const char *Outcome;
    };
    const TRow Rows[] = {
        {"running space", true, "BitBtn2", Qt::Key_Space, false, "lap"},
        {"running letter", true, "BitBtn2", Qt::Key_A, false, "lap"},
        {"running tab", true, "BitBtn2", Qt::Key_Tab, false, "lap"},
        {"running arrow", true, "BitBtn2", Qt::Key_Left, false, "lap"},
        {"running return", true, "BitBtn2", Qt::Key_Return, false, "lap"},
        {"running enter", true, "BitBtn2", Qt::Key_Enter, false, "lap"},
        {"running F5", true, "BitBtn2", Qt::Key_F5, false, "lap"},
        {"running shift", true, "BitBtn2", Qt::Key_Shift, false, "lap"},
        {"running control", true, "Memo1", Qt::Key_Control, false, "lap"},
        {"running alt", true, "CheckBox1", Qt::Key_Alt, false, "lap"},
        {"running repeat", true, "BitBtn2", Qt::Key_Space, true, "lap"},
        {"running unnamed key", true, "BitBtn2", 0, false, "lap"},
        {"running escape", true, "BitBtn2", Qt::Key_Escape, false, "stop"},
        {"idle F5", false, "BitBtn2", Qt::Key_F5, false, "start"},
        {"idle F5 in the log", false, "Memo1", Qt::Key_F5, false, "start"},
        {"idle escape", false, "BitBtn2", Qt::Key_Escape, false, "pass"},
        {"idle space", false, "BitBtn2", Qt::Key_Space, false, "pass"},
        {"idle letter", false, "Memo1", Qt::Key_A, false, "pass"},
        {"idle return in the log", false, "Memo1", Qt::Key_Return, false, "pass"},
        {"idle return on a button", false, "BitBtn2", Qt::Key_Return, false, "stop"},
        {"idle enter elsewhere", false, "CheckBox1", Qt::Key_Enter, false, "start"},
    };
    for (const TRow &Row : Rows)
        QTest::newRow(Row.Name) << Row.Running << Row.Focus << Row.Key << Row.Repeat << Row.Outcome;
}

void TestStopwatch::keys()
{
    QFETCH(bool, running);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(QString, outcome);
    if (running) {
        F->BitBtn1->click();
        Tick(55);
    }
    // Finds the control by its object name, so the names in the table must match those set in the
    // form.
    auto *Focus = F->findChild<QWidget *>(focus);
    Focus->setFocus();
    QCOMPARE(QApplication::focusWidget(), Focus);
    // Lives on the stack; Qt drops an event filter when the filter object is destroyed, so it
    // needs no removal.
    TKeySpy Spy;
    Focus->installEventFilter(&Spy);
    const int Lines = Log().size();
    const int Laps = F->LapCount;

    Press(Focus, key, {}, repeat);

    // A key the form acts on must not reach the control as well, or Return could also press the
    // focused button.
    QCOMPARE(Spy.Presses, outcome == QLatin1String("pass") ? 1 : 0);
    if (outcome == QLatin1String("lap")) {
        QVERIFY(F->IsRunning);
        QCOMPARE(F->LapCount, Laps + 1);
        QCOMPARE(Log().size(), Lines + 1);
    } else if (outcome == QLatin1String("stop")) {
        QVERIFY(!F->IsRunning);
        // The stop line is last but one, as a separator follows it.
        QVERIFY(Log().at(Log().size() - 2).startsWith(QStringLiteral("СТОП : ")));
    } else if (outcome == QLatin1String("start")) {
        QVERIFY(F->IsRunning);
        QCOMPARE(Log().size(), 2);
    } else {
        QCOMPARE(F->IsRunning, running);
        QCOMPARE(F->LapCount, Laps);
        // These are the letters that both the start and the stop line begin with, so neither has
        // been written.
        QVERIFY(!F->Memo1->toPlainText().contains(QStringLiteral("СТ")));
    }
    // Matters most for Tab and the arrows, which would move the focus if they got through during a
    // run.
    QCOMPARE(QApplication::focusWidget(), Focus);
}

void TestStopwatch::readOnlyOnlyWhileRunning()
{
    QVERIFY(!F->Memo1->isReadOnly());
    F->BitBtn1->click();
    QVERIFY(F->Memo1->isReadOnly());
    // A restart must not unlock the log in passing; just the stop does.
    F->BitBtn1->click();
    QVERIFY(F->Memo1->isReadOnly());
    F->BitBtn2->click();
    QVERIFY(!F->Memo1->isReadOnly());
    // Idle, the log takes the user's typing.
    F->Memo1->setFocus();
    QTest::keyClicks(F->Memo1, QStringLiteral("note"));
    QVERIFY(F->Memo1->toPlainText().contains(QStringLiteral("note")));
}

void TestStopwatch::taskbarText()
{
    F->BitBtn1->click();
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер")); // until the first tick
    Tick(55);
    // 55 ms is half way between 5 and 6 hundredths and goes to the even one, 6.
    QCOMPARE(TAppTitle::Instance().Title(), QStringLiteral("000:00:00.06"));
    QCOMPARE(F->windowIconText(), QStringLiteral("000:00:00.06"));
    Tick(3600 * 1000);
    QCOMPARE(F->windowIconText(), QStringLiteral("001:00:00.06"));
    F->BitBtn2->click();
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер"));
    QCOMPARE(F->LabelSec->text(), QStringLiteral("001:00:00.06"));
    // A tick after the stop must not put the elapsed time back into the title.
    Tick(55);
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер"));
    QCOMPARE(F->windowTitle(), QStringLiteral("Что-то вроде секундомера"));
}

void TestStopwatch::moreThanADay()
{
    F->BitBtn1->click();
    Tick((25 * 3600 + 1) * 1000);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("025:00:01.00"));
    QCOMPARE(F->ElapsedHour, 25);
    F->BitBtn3->click();
    // 25 h and 1 s after 21:11:07 is 22:11:08 on the next day; the lap line shows the time of day
    // without the date.
    QCOMPARE(Log().last(), QStringLiteral("   1. 025:00:01.00  22:11:08"));
    // 3,600,000,000 ms doesn't fit a 32-bit int, so the product is formed in 64 bits.
    Tick(qint64(1000) * 3600 * 1000);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("1025:00:01.00"));
}

void TestStopwatch::wallClockSteps_data()
{
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("stopped");
    QTest::newRow("set back an hour")
        << qint64(-3600000) << "СТОП : 000:00:20.00  18.12.2026 20:11:27";
    QTest::newRow("set on an hour")
        << qint64(3600000) << "СТОП : 000:00:20.00  18.12.2026 22:11:27";
    QTest::newRow("set back a day")
        << qint64(-86400000) << "СТОП : 000:00:20.00  17.12.2026 21:11:27";
    QTest::newRow("set on a day") << qint64(86400000) << "СТОП : 000:00:20.00  19.12.2026 21:11:27";
    // 20 s less 1.5 s after 21:11:07 is 21:11:25.5, written as 21:11:25.
    QTest::newRow("synchronised") << qint64(-1500) << "СТОП : 000:00:20.00  18.12.2026 21:11:25";
}

// The display follows the steady clock; only the dates and times of day follow the wall clock.
void TestStopwatch::wallClockSteps()
{
    QFETCH(qint64, step);
    QFETCH(QString, stopped);
    F->BitBtn1->click();
    Tick(10000);
    // Bypasses Pass so that the steady clock doesn't see the step.
    Clocks.WallMs += step;
    Tick(10000);
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:00:20.00"));
    F->BitBtn2->click();
    QCOMPARE(Log().at(2), stopped);
}

void TestStopwatch::regionalTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");
    QTest::newRow("ru") << "ru_RU.UTF-8"
                        << "18.12.2026 21:11:07"
                        << "21:11:07";
    QTest::newRow("en") << "en_US.UTF-8"
                        << "12/18/2026 09:11:07 PM"
                        << "09:11:07 PM";
}

void TestStopwatch::regionalTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    QVERIFY2(std::setlocale(LC_TIME, qPrintable(locale)), "locale missing: ./setup.sh adds it");
    // No time passes; the tick just makes the form write its clock text again under the new
    // locale.
    Tick(0);
    QCOMPARE(F->LabelTime->text(), dateTime);
    // The clock text keeps to the right edge as it grows.
    QCOMPARE(F->LabelTime->geometry().right(), F->Panel1->width() - 3);
    F->BitBtn1->click();
    F->BitBtn3->click();
    F->BitBtn2->click();
    // Skips the separators at both ends of the log.
    QCOMPARE(Log().mid(1, 3),
             QStringList({"СТАРТ: 000:00:00.00  " + dateTime, "   1. 000:00:00.00  " + time,
                          "СТОП : 000:00:00.00  " + dateTime}));
}

void TestStopwatch::midnight()
{
    Clocks.WallDay = EncodeDateTime(2026, 12, 18, 23, 59, 59, 0);
    F->BitBtn1->click();
    // 23:59:59.950 still shows as 59 s, since the fraction is dropped and not rounded up to
    // midnight.
    Tick(950);
    QCOMPARE(F->LabelTime->text(), QStringLiteral("18.12.2026 23:59:59"));
    Tick(50);
    // At midnight the date stands alone; the time of day is still written in full.
    QCOMPARE(F->LabelTime->text(), QStringLiteral("19.12.2026"));
    F->BitBtn3->click();
    QCOMPARE(Log().last(), QStringLiteral("   1. 000:00:01.00  00:00:00"));
    F->BitBtn2->click();
    // The stop line uses the same date and time text as the label, so at exactly midnight it has
    // the date alone, while the lap line above has 00:00:00.
    QCOMPARE(Log().at(3), QStringLiteral("СТОП : 000:00:01.00  19.12.2026"));
    Tick(1000);
    // One second later the time of day is back beside the date, though the run has stopped: the
    // clock label follows ticks in either state.
    QCOMPARE(F->LabelTime->text(), QStringLiteral("19.12.2026 00:00:01"));
}

QTEST_MAIN(TestStopwatch)
#include "tst_stopwatch.moc"
