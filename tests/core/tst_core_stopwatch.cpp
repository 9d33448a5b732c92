// The stopwatch's handlers against a fake window, fake clocks and fake regional formats: no
// toolkit, no display, no waiting. Every tick is called by hand or fired when the fake timer is
// due, with both clocks moved to that moment.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "core/DateTime.h"
#include "core/Design.h"
#include "core/Stopwatch.h"
#include "core/Texts.h"
#include "tests/support/FakeClocks.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr int64_t Hour = 3600000;
constexpr int64_t Day = 24 * Hour;

const int64_t Friday = WallAt(2026, 12, 18, 21, 11, 7);

// "dd.mm.yyyy" and "hh:mm:ss", whatever the machine's own settings.
class TFakeRegionalText : public TRegionalText
{
public:
    std::string DateText(TDateTime DateTime) const override
    {
        const TDateTimeParts P = DecodeDateTime(DateTime);
        char Text[32];
        std::snprintf(Text, sizeof Text, "%02d.%02d.%04d", P.Day, P.Month, P.Year);
        return Text;
    }
    std::string TimeText(TDateTime DateTime) const override
    {
        const TDateTimeParts P = DecodeDateTime(DateTime);
        char Text[32];
        std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", P.Hour, P.Min, P.Sec);
        return Text;
    }
};

// The window as the stopwatch sees it, recording what it is told. A click runs the button's
// handler, as the window's button does.
class TFakeView : public TStopwatchView
{
public:
    explicit TFakeView(const TFakeClocks &Clocks) : FClocks(Clocks) {}

    TStopwatch *Stopwatch = nullptr;
    std::string LabelSec = Texts::LabelSec;
    std::string LabelTime = Texts::LabelTime;
    std::vector<std::string> LabelTimes; // every text the status clock was given
    std::vector<std::string> Log = Texts::AboutLines("1.0.0");
    bool ReadOnly = false;
    int Page = -1;
    unsigned Interval = 0; // the timer's last interval
    bool TimerRunning = false;
    int64_t TimerDueMs = 0; // on the steady clock
    int TimerStarts = 0;
    std::string AppTitle = Texts::AppTitle;
    std::string Caption = Texts::FormCaption;
    int AppTitleSets = 0; // each one a change the desktop is told of
    int CaptionSets = 0;
    std::vector<TButton> Clicks;

    void SetLabelSec(const std::string &Text) override { LabelSec = Text; }
    std::string LabelSecText() const override { return LabelSec; }
    void SetLabelTime(const std::string &Text) override
    {
        LabelTime = Text;
        LabelTimes.push_back(Text);
    }
    void LogAppend(const std::string &Line) override { Log.push_back(Line); }
    void LogClear() override { Log.clear(); }
    void SetLogReadOnly(bool On) override { ReadOnly = On; }
    void SelectFirstPage() override { Page = 0; }
    void StartTimer(unsigned Ms) override
    {
        Interval = Ms;
        TimerRunning = true;
        TimerDueMs = FClocks.SteadyMs + Ms;
        ++TimerStarts;
    }
    void StopTimer() override { TimerRunning = false; }
    void SetAppTitle(const std::string &Title) override
    {
        AppTitle = Title;
        ++AppTitleSets;
    }
    void SetCaption(const std::string &Text) override
    {
        Caption = Text;
        ++CaptionSets;
    }
    void Click(TButton Button) override
    {
        Clicks.push_back(Button);
        // The handler the form binds to the button.
        (Stopwatch->*Design::Buttons[Design::ButtonIndex(Button)].OnClick)();
    }

private:
    const TFakeClocks &FClocks;
};

// A created window with its stopwatch on fake clocks.
struct TRig {
    explicit TRig(int64_t Wall = Friday) : Clocks(Wall), View(Clocks), Stopwatch(View, Clocks, Text)
    {
        View.Stopwatch = &Stopwatch;
        Stopwatch.FormCreate();
    }

    TFakeClocks Clocks;
    TFakeRegionalText Text;
    TFakeView View;
    TStopwatch Stopwatch;

    // A tick Ms later on both clocks, whatever the timer asked for.
    void Tick(int64_t Ms)
    {
        Clocks.Pass(Ms);
        Stopwatch.Timer1Timer();
    }
    // The timer fires when it is due, LateMs after (before, if negative); meanwhile the wall
    // clock moves WallExtraMs more than the steady one.
    void FireTimer(int64_t LateMs = 0, int64_t WallExtraMs = 0)
    {
        REQUIRE(View.TimerRunning);
        const int64_t Wait = View.TimerDueMs - Clocks.SteadyMs + LateMs;
        REQUIRE(Wait >= 0);
        Clocks.SteadyMs += Wait;
        Clocks.WallMs += Wait + WallExtraMs;
        View.TimerRunning = false; // it fires once
        const int Starts = View.TimerStarts;
        Stopwatch.Timer1Timer();
        // Started again once, after the tick's work, so ticks never pile up.
        REQUIRE(View.TimerStarts == Starts + 1);
        REQUIRE(View.TimerRunning);
    }
    void Click(TButton Button) { View.Click(Button); }
    // A key press as the window's key preview passes it; true when it was consumed.
    bool Key(uint16_t Code)
    {
        uint16_t Key = Code;
        Stopwatch.FormKeyDown(nullptr, Key, 0);
        if (Key != 0)
            CHECK(Key == Code); // passed on as it came
        return Key == 0;
    }
    int64_t IntoSecond() const { return (Clocks.WallMs % 1000 + 1000) % 1000; }
};

std::string Joined(const std::vector<std::string> &Lines)
{
    std::string Text;
    for (const std::string &Line : Lines)
        Text += Line + '\n';
    return Text;
}

// HHH:MM:SS.CC of a whole number of milliseconds, hundredths rounded half to even.
std::string Elapsed(int64_t Ms)
{
    int64_t Cs = Ms / 10;
    if (Ms % 10 > 5 || (Ms % 10 == 5 && Cs % 2 != 0))
        ++Cs;
    char Text[48];
    std::snprintf(Text, sizeof Text, "%03lld:%02lld:%02lld.%02lld", (long long)(Cs / 360000),
                  (long long)(Cs / 6000 % 60), (long long)(Cs / 100 % 60), (long long)(Cs % 100));
    return Text;
}

// The milliseconds an HHH:MM:SS.CC text stands for.
int64_t ElapsedMs(const std::string &Text)
{
    long long H = 0, M = 0, S = 0, Cs = 0;
    REQUIRE(std::sscanf(Text.c_str(), "%lld:%lld:%lld.%lld", &H, &M, &S, &Cs) == 4);
    return ((H * 60 + M) * 60 + S) * 1000 + Cs * 10;
}

const std::string Separator = Texts::Separator;

// Virtual-key codes of keys the handler passes on or turns into laps.
constexpr uint16_t KeyTab = 9, KeyReturn = 13, KeyShift = 16, KeyControl = 17, KeyAlt = 18,
                   KeySpace = 32, KeyLeft = 37, Key0 = '0', KeyA = 'A', KeyUnnamed = 0xFFFF;

} // namespace

TEST_CASE("Creation: first page, idle, the first tick at the running cadence")
{
    TRig R;
    CHECK(R.View.Page == 0);
    CHECK_FALSE(R.Stopwatch.IsRunning);
    CHECK(R.Stopwatch.LapCount == 0);
    CHECK(R.View.TimerRunning);
    CHECK(R.View.Interval == TickMs);
    CHECK(R.View.LabelTime == "...");
    R.FireTimer();
    CHECK(R.View.LabelTime == "18.12.2026 21:11:07");
    CHECK(R.View.LabelSec == "Привет, как дела ?");
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(Joined(R.View.Log) == Joined(Texts::AboutLines("1.0.0")));
}

TEST_CASE("A whole run: ticks, laps by button and by key, stop")
{
    TRig R;
    R.Click(TButton::Start);
    CHECK(R.Stopwatch.IsRunning);
    CHECK(R.View.LabelSec == "000:00:00.00");
    R.Tick(55);
    R.Tick(1179); // 1.234 s
    CHECK(R.View.LabelSec == "000:00:01.23");
    CHECK(R.Stopwatch.ElapsedHour == 0);
    CHECK(R.Stopwatch.ElapsedMin == 0);
    CHECK(R.Stopwatch.ElapsedSec == 1);
    CHECK(R.Stopwatch.ElapsedMSec == 234);
    R.Clocks.Pass(40); // a lap between ticks carries the last tick's time
    R.Click(TButton::Lap);
    R.Tick(12);
    R.Tick(61234); // 62.520 s
    CHECK(R.Key(KeySpace));
    R.Tick(9000);
    R.Click(TButton::Stop);
    CHECK_FALSE(R.Stopwatch.IsRunning);
    CHECK(Joined(R.View.Log) == Joined({
                                    Separator,
                                    "СТАРТ: 000:00:00.00  18.12.2026 21:11:07",
                                    "   1. 000:00:01.23  21:11:08",
                                    "   2. 000:01:02.52  21:12:09",
                                    "СТОП : 000:01:11.52  18.12.2026 21:12:18",
                                    Separator,
                                }));
    CHECK(R.Stopwatch.LapCount == 2);
    // Ticks after the stop leave the display alone.
    R.Tick(5000);
    CHECK(R.View.LabelSec == "000:01:11.52");
    CHECK(R.Stopwatch.ElapsedSec == 11);
}

TEST_CASE("Stop before any tick shows the start's elapsed text")
{
    TRig R;
    R.Click(TButton::Start);
    R.Clocks.Pass(30);
    R.Click(TButton::Stop);
    CHECK(Joined(R.View.Log) == Joined({Separator, "СТАРТ: 000:00:00.00  18.12.2026 21:11:07",
                                        "СТОП : 000:00:00.00  18.12.2026 21:11:07", Separator}));
}

TEST_CASE("Start while running begins afresh: log cleared, laps from one, zero shown")
{
    TRig R;
    R.Click(TButton::Start);
    R.Tick(5000);
    R.Click(TButton::Lap);
    R.Click(TButton::Lap);
    R.Click(TButton::Start);
    CHECK(R.Stopwatch.IsRunning);
    CHECK(R.Stopwatch.LapCount == 0);
    CHECK(R.View.LabelSec == "000:00:00.00");
    CHECK(Joined(R.View.Log) == Joined({Separator, "СТАРТ: 000:00:00.00  18.12.2026 21:11:12"}));
    R.Tick(100);
    R.Click(TButton::Lap);
    CHECK(R.View.Log.back() == "   1. 000:00:00.10  21:11:12");
}

TEST_CASE("Idle buttons: Lap adds nothing, Stop writes its two lines with the greeting")
{
    TRig R;
    R.FireTimer();
    const std::vector<std::string> About = R.View.Log;
    R.Click(TButton::Lap);
    CHECK(Joined(R.View.Log) == Joined(About));
    CHECK(R.Stopwatch.LapCount == 0);
    R.Click(TButton::Stop);
    std::vector<std::string> Want = About;
    Want.push_back("СТОП : Привет, как дела ?  18.12.2026 21:11:07");
    Want.push_back(Separator);
    CHECK(Joined(R.View.Log) == Joined(Want));
    CHECK_FALSE(R.Stopwatch.IsRunning);
    CHECK_FALSE(R.View.ReadOnly);
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
    CHECK(R.View.LabelSec == "Привет, как дела ?");
}

TEST_CASE("The key table: running, Esc stops and every other key laps; idle, only F5 acts")
{
    enum TOutcome { Lap, Stop, Start, Pass };
    struct TRow {
        const char *Name;
        bool Running;
        uint16_t Key;
        TOutcome Outcome;
    };
    const TRow Rows[] = {
        {"running space", true, KeySpace, Lap},
        {"running letter", true, KeyA, Lap},
        {"running digit", true, Key0, Lap},
        {"running tab", true, KeyTab, Lap},
        {"running arrow", true, KeyLeft, Lap},
        {"running return", true, KeyReturn, Lap},
        {"running F5 laps, no restart", true, KeyF5, Lap},
        {"running shift", true, KeyShift, Lap},
        {"running control", true, KeyControl, Lap},
        {"running alt", true, KeyAlt, Lap},
        {"running unnamed key", true, KeyUnnamed, Lap},
        {"running escape", true, KeyEscape, Stop},
        {"idle F5", false, KeyF5, Start},
        {"idle escape", false, KeyEscape, Pass},
        {"idle space", false, KeySpace, Pass},
        {"idle letter", false, KeyA, Pass},
        {"idle return", false, KeyReturn, Pass},
        {"idle tab", false, KeyTab, Pass},
        {"idle shift", false, KeyShift, Pass},
        {"idle unnamed key", false, KeyUnnamed, Pass},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        TRig R;
        if (Row.Running) {
            R.Click(TButton::Start);
            R.Tick(55);
            R.Click(TButton::Lap);
        }
        R.View.Clicks.clear();
        const std::vector<std::string> Before = R.View.Log;
        const int Laps = R.Stopwatch.LapCount;
        const bool Consumed = R.Key(Row.Key);
        CHECK(Consumed == (Row.Outcome != Pass));
        switch (Row.Outcome) {
        case Lap:
            CHECK(R.View.Clicks == std::vector<TButton>{TButton::Lap});
            CHECK(R.Stopwatch.IsRunning);
            CHECK(R.Stopwatch.LapCount == Laps + 1);
            REQUIRE(R.View.Log.size() == Before.size() + 1);
            CHECK(R.View.Log.back() == "   2. 000:00:00.06  21:11:07");
            break;
        case Stop:
            CHECK(R.View.Clicks == std::vector<TButton>{TButton::Stop});
            CHECK_FALSE(R.Stopwatch.IsRunning);
            REQUIRE(R.View.Log.size() == Before.size() + 2);
            CHECK(R.View.Log[Before.size()] == "СТОП : 000:00:00.06  18.12.2026 21:11:07");
            break;
        case Start:
            CHECK(R.View.Clicks == std::vector<TButton>{TButton::Start});
            CHECK(R.Stopwatch.IsRunning);
            CHECK(Joined(R.View.Log) ==
                  Joined({Separator, "СТАРТ: 000:00:00.00  18.12.2026 21:11:07"}));
            break;
        case Pass:
            CHECK(R.View.Clicks.empty());
            CHECK(R.Stopwatch.IsRunning == Row.Running);
            CHECK(R.Stopwatch.LapCount == Laps);
            CHECK(Joined(R.View.Log) == Joined(Before));
            break;
        }
    }
}

TEST_CASE("The log is read-only while running and only then")
{
    TRig R;
    CHECK_FALSE(R.View.ReadOnly);
    R.Click(TButton::Start);
    CHECK(R.View.ReadOnly);
    R.Click(TButton::Start);
    CHECK(R.View.ReadOnly);
    R.Click(TButton::Lap);
    R.Tick(55);
    CHECK(R.View.ReadOnly);
    R.Click(TButton::Stop);
    CHECK_FALSE(R.View.ReadOnly);
    R.Tick(55);
    CHECK_FALSE(R.View.ReadOnly);
    CHECK(R.Key(KeyF5));
    CHECK(R.View.ReadOnly);
    CHECK(R.Key(KeyEscape));
    CHECK_FALSE(R.View.ReadOnly);
    // Stop while idle leaves it editable.
    R.Click(TButton::Stop);
    CHECK_FALSE(R.View.ReadOnly);
}

TEST_CASE("Taskbar title and caption: the running time, their own texts on Stop")
{
    TRig R;
    R.FireTimer();
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
    R.Click(TButton::Start);
    // Shown from the first tick on, both together: at the first tick and then at the first
    // tick at least CaptionEveryMs after the last one they showed. The display follows every
    // tick.
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
    const int TitlesBefore = R.View.AppTitleSets;
    const int CaptionsBefore = R.View.CaptionSets;
    int CaptionTick = 1;
    for (int I = 1; I <= 40; ++I) {
        R.FireTimer();
        INFO("tick ", I);
        CHECK(R.View.LabelSec == Elapsed(55 * I));
        if (55 * (I - CaptionTick) >= int(CaptionEveryMs))
            CaptionTick = I;
        CHECK(R.View.Caption == Elapsed(55 * CaptionTick));
        CHECK(R.View.AppTitle == R.View.Caption);
    }
    // 2.2 s of running: at most four of each a second, the desktop told of nothing more.
    CHECK(R.View.AppTitleSets - TitlesBefore == 8);
    CHECK(R.View.CaptionSets - CaptionsBefore == 8);
    // A tick long after the last ones shows the time at once.
    R.Tick(Hour);
    CHECK(R.View.AppTitle == "001:00:02.20");
    CHECK(R.View.Caption == "001:00:02.20");
    // Stop shows the idle texts at once, however soon after the last running ones.
    R.Tick(55);
    CHECK(R.View.AppTitle == "001:00:02.20");
    R.Click(TButton::Stop);
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
    CHECK(R.View.LabelSec == "001:00:02.26");
    // A new run shows its first tick at once, however soon after the last run's names: here
    // 110 ms after them, well within CaptionEveryMs. Esc stops as the button does.
    R.Click(TButton::Start);
    R.FireTimer();
    CHECK(R.View.AppTitle == "000:00:00.06");
    CHECK(R.View.Caption == "000:00:00.06");
    CHECK(R.Key(KeyEscape));
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
    // Idle ticks leave the idle names.
    R.FireTimer();
    R.FireTimer();
    CHECK(R.View.AppTitle == "Секундомер");
    CHECK(R.View.Caption == "Что-то вроде секундомера");
}

TEST_CASE("The task bar's names change again exactly CaptionEveryMs after they last did")
{
    // The steady clock's readings are days, whose differences are not whole milliseconds: at
    // some moments since boot exactly 250 ms came out as a hair less, and the names waited a
    // tick more. Boot times spread over a year, a few of them such moments.
    for (int64_t Boot = 1000; Boot < 366 * Day; Boot += 7 * Hour + 1234567) {
        TRig R;
        R.Clocks.SteadyMs = Boot;
        R.Click(TButton::Start);
        R.Tick(55);
        REQUIRE(R.View.Caption == Elapsed(55));
        R.Tick(CaptionEveryMs);
        INFO("steady clock at ", Boot, " ms");
        CHECK(R.View.Caption == Elapsed(55 + CaptionEveryMs));
        // A millisecond short of it they wait.
        R.Tick(CaptionEveryMs - 1);
        CHECK(R.View.Caption == Elapsed(55 + CaptionEveryMs));
    }
}

TEST_CASE("The lap count goes past 32 bits, written in full")
{
    TRig R;
    R.Click(TButton::Start);
    R.Stopwatch.LapCount = INT32_MAX - 1;
    R.Tick(55);
    R.Click(TButton::Lap);
    CHECK(R.View.Log.back() == "2147483647. 000:00:00.06  21:11:07");
    R.Click(TButton::Lap);
    CHECK(R.Stopwatch.LapCount == int64_t(INT32_MAX) + 1);
    CHECK(R.View.Log.back() == "2147483648. 000:00:00.06  21:11:07");
    R.Click(TButton::Lap);
    CHECK(R.View.Log.back() == "2147483649. 000:00:00.06  21:11:07");
}

TEST_CASE("More than a day: whole days stay in the hours")
{
    TRig R;
    R.Click(TButton::Start);
    R.Tick((25 * 3600 + 1) * 1000);
    CHECK(R.View.LabelSec == "025:00:01.00");
    CHECK(R.Stopwatch.ElapsedHour == 25);
    R.Click(TButton::Lap);
    CHECK(R.View.Log.back() == "   1. 025:00:01.00  22:11:08");
    R.Tick(1000 * Hour);
    CHECK(R.View.LabelSec == "1025:00:01.00");
    CHECK(R.View.AppTitle == "1025:00:01.00");
    R.Click(TButton::Stop);
    CHECK(R.View.Log[3] == "СТОП : 1025:00:01.00  30.01.2027 14:11:08");
}

TEST_CASE("The display follows the steady clock whatever the wall clock does")
{
    struct TRow {
        const char *Name;
        int64_t Start; // the wall clock at Start
        int64_t TickMs;
        int Ticks; // in each half of the run
        int64_t WallStep;
        int64_t Suspend; // between the halves, on both clocks
        std::string Elapsed;
        std::string Stopped; // the date-time of the Stop line
    };
    const int64_t May = WallAt(2026, 5, 14, 12, 0, 0);
    const TRow Rows[] = {
        {"set back an hour", Friday, 10000, 1, -Hour, 0, "000:00:20.00", "18.12.2026 20:11:27"},
        {"set on an hour", Friday, 10000, 1, Hour, 0, "000:00:20.00", "18.12.2026 22:11:27"},
        {"set back a day", Friday, 10000, 1, -Day, 0, "000:00:20.00", "17.12.2026 21:11:27"},
        {"set on a day", Friday, 10000, 1, Day, 0, "000:00:20.00", "19.12.2026 21:11:27"},
        {"synchronised", Friday, 10000, 1, -1500, 0, "000:00:20.00", "18.12.2026 21:11:25"},
        {"many ticks, set on an hour", May, 55, 600, Hour, 0, "000:01:06.00",
         "14.05.2026 13:01:06"},
        {"many ticks, set back a day", May, 55, 600, -Day, 0, "000:01:06.00",
         "13.05.2026 12:01:06"},
        // Local time: 02:00 becomes 03:00, and 03:00 becomes 02:00 again.
        {"summer time begins", WallAt(2026, 3, 29, 1, 59, 50), 55, 600, Hour, 0, "000:01:06.00",
         "29.03.2026 03:00:56"},
        {"summer time ends", WallAt(2026, 10, 25, 2, 59, 50), 55, 600, -Hour, 0, "000:01:06.00",
         "25.10.2026 02:00:56"},
        {"suspended for 8 h", May, 55, 600, 0, 8 * Hour, "008:01:06.00", "14.05.2026 20:01:06"},
        {"suspended over a summer time change", WallAt(2026, 3, 28, 23, 0, 0), 55, 600, Hour,
         7 * Hour, "007:01:06.00", "29.03.2026 07:01:06"},
        {"over 1,000 hours", May, Hour + 55, 520, 0, 0, "1040:00:57.20", "26.06.2026 20:00:57"},
        {"over 1,000 hours asleep", May, 55, 600, -Hour, 1234 * Hour + 56, "1234:01:06.06",
         "04.07.2026 21:01:06"},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        TRig R(Row.Start);
        R.Click(TButton::Start);
        const int64_t Started = R.Clocks.SteadyMs;
        for (int Half = 0; Half < 2; ++Half) {
            for (int I = 0; I < Row.Ticks; ++I) {
                R.Tick(Row.TickMs);
                REQUIRE(R.View.LabelSec == Elapsed(R.Clocks.SteadyMs - Started));
                REQUIRE(R.View.LabelTime == R.Stopwatch.DateTimeText(R.Clocks.Wall()));
            }
            if (Half == 0) {
                R.Clocks.WallMs += Row.WallStep;
                R.Clocks.Pass(Row.Suspend);
            }
        }
        CHECK(R.View.LabelSec == Row.Elapsed);
        // The task bar shows the steady time too, at most CaptionEveryMs behind.
        CHECK(R.View.AppTitle == R.View.Caption);
        CHECK(ElapsedMs(R.View.AppTitle) <= ElapsedMs(Row.Elapsed));
        CHECK(ElapsedMs(R.View.AppTitle) + CaptionEveryMs >= ElapsedMs(Row.Elapsed));
        R.Click(TButton::Stop);
        CHECK(R.View.Log[2] == "СТОП : " + Row.Elapsed + "  " + Row.Stopped);
    }
}

TEST_CASE("The midnight rule: the date alone when hour, minute and second are all zero")
{
    struct TRow {
        const char *Name;
        int64_t Wall;
        std::string Text;
    };
    const TRow Rows[] = {
        {"midnight", WallAt(2026, 12, 19, 0, 0, 0), "19.12.2026"},
        {"milliseconds do not count", WallAt(2026, 12, 19, 0, 0, 0, 999), "19.12.2026"},
        {"one second past", WallAt(2026, 12, 19, 0, 0, 1), "19.12.2026 00:00:01"},
        {"one minute past", WallAt(2026, 12, 19, 0, 1, 0), "19.12.2026 00:01:00"},
        {"noon", WallAt(2026, 12, 19, 12, 0, 0), "19.12.2026 12:00:00"},
        {"last second of the day", WallAt(2026, 12, 18, 23, 59, 59, 999), "18.12.2026 23:59:59"},
        {"the epoch", 0, "30.12.1899"},
        {"before the epoch", WallAt(1899, 12, 29, 0, 0, 0), "29.12.1899"},
    };
    TRig R;
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        CHECK(R.Stopwatch.DateTimeText(double(Row.Wall) / MSecsPerDay) == Row.Text);
    }
}

TEST_CASE("Across midnight: status strip and Stop line keep the rule, the lap line the time")
{
    TRig R(WallAt(2026, 12, 18, 23, 59, 59));
    R.Click(TButton::Start);
    R.Tick(950);
    CHECK(R.View.LabelTime == "18.12.2026 23:59:59");
    R.Tick(50);
    CHECK(R.View.LabelTime == "19.12.2026");
    R.Click(TButton::Lap);
    CHECK(R.View.Log.back() == "   1. 000:00:01.00  00:00:00");
    R.Click(TButton::Stop);
    CHECK(R.View.Log[3] == "СТОП : 000:00:01.00  19.12.2026");
    R.Tick(1000);
    CHECK(R.View.LabelTime == "19.12.2026 00:00:01");
}

TEST_CASE("A long run of 200,000 laps: numbers widen, nothing is cut or lost")
{
    TRig R;
    R.Click(TButton::Start);
    const int Laps = 200000;
    for (int Lap = 1; Lap <= Laps; ++Lap) {
        R.Tick(20000);
        R.Click(TButton::Lap);
    }
    // 200,000 laps 20 s apart: 1111 h 6 min 40 s.
    CHECK(R.View.LabelSec == "1111:06:40.00");
    CHECK(R.Stopwatch.LapCount == Laps);
    REQUIRE(R.View.Log.size() == std::size_t(Laps) + 2);
    CHECK(R.View.Log[2] == "   1. 000:00:20.00  21:11:27");
    CHECK(R.View.Log[1 + 9999] == "9999. 055:33:00.00  04:44:07");
    CHECK(R.View.Log[1 + 10000] == "10000. 055:33:20.00  04:44:27");
    CHECK(R.View.Log[1 + 100000] == "100000. 555:33:20.00  00:44:27");
    CHECK(R.View.Log.back() == "200000. 1111:06:40.00  04:17:47");
    R.Click(TButton::Stop);
    REQUIRE(R.View.Log.size() == std::size_t(Laps) + 4);
    CHECK(R.View.Log[Laps + 2] == "СТОП : 1111:06:40.00  03.02.2027 04:17:47");
    CHECK(R.View.Log.back() == Separator);
}

TEST_CASE("Idle ticks fall a few ms after each turn of the wall second")
{
    // The timer fires on time; the wall clock runs on time, fast or slow by 1 ms a second.
    struct TRow {
        const char *Name;
        int64_t StartMs; // into the second at creation
        int64_t WallExtraMs;
    };
    const TRow Rows[] = {
        {"created on the second", 0, 0},
        {"created mid-second", 437, 0},
        {"created just before the turn", 998, 0},
        {"wall clock fast", 437, 1},
        {"wall clock slow", 437, -1},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        TRig R(Friday + Row.StartMs);
        R.FireTimer(); // the first tick, at the running cadence
        CHECK(R.View.LabelTime ==
              (Row.StartMs + 55 < 1000 ? "18.12.2026 21:11:07" : "18.12.2026 21:11:08"));
        const std::size_t Shown = R.View.LabelTimes.size();
        std::set<std::string> Seconds(R.View.LabelTimes.begin(), R.View.LabelTimes.end());
        for (int I = 0; I < 2000; ++I) {
            const int64_t Was = R.Clocks.SteadyMs;
            R.FireTimer(0, Row.WallExtraMs);
            INFO("idle tick ", I, " at ", R.IntoSecond(), " ms into the second");
            REQUIRE(R.IntoSecond() >= int64_t(IdleSlackMs) - 1);
            REQUIRE(R.IntoSecond() <= int64_t(IdleSlackMs) + 1);
            if (I > 0)
                REQUIRE(R.Clocks.SteadyMs - Was <= 1002); // once a second, not more often
            // Each tick shows a second not shown before.
            REQUIRE(R.View.LabelTimes.size() == Shown + I + 1);
            REQUIRE(Seconds.insert(R.View.LabelTime).second);
            REQUIRE(R.View.LabelTime == R.Stopwatch.DateTimeText(R.Clocks.Wall()));
        }
    }
}

TEST_CASE("A late or early idle tick finds its way back to the turn of the second")
{
    TRig R;
    R.FireTimer();
    R.FireTimer();
    REQUIRE(R.IntoSecond() == IdleSlackMs);
    // Late by 30 ms: the next one waits less.
    R.FireTimer(30);
    CHECK(R.IntoSecond() == IdleSlackMs + 30);
    CHECK(R.View.Interval == 1000 - 30);
    R.FireTimer();
    CHECK(R.IntoSecond() == IdleSlackMs);
    // Early, before the turn: the same second again, no new text, and a short wait to the turn.
    const std::string Before = R.View.LabelTime;
    const std::size_t Shown = R.View.LabelTimes.size();
    R.FireTimer(-10);
    CHECK(R.IntoSecond() == 995);
    CHECK(R.View.LabelTimes.size() == Shown);
    CHECK(R.View.Interval == 5 + IdleSlackMs);
    R.FireTimer();
    CHECK(R.IntoSecond() == IdleSlackMs);
    CHECK(R.View.LabelTimes.size() == Shown + 1);
    CHECK(R.View.LabelTime != Before);
}

TEST_CASE("Running ticks come 55 ms apart; Stop goes back to the second")
{
    TRig R;
    R.FireTimer();
    R.FireTimer();
    R.Clocks.Pass(200);
    R.Click(TButton::Start);
    CHECK(R.View.Interval == TickMs);
    for (int I = 1; I <= 100; ++I) {
        const int64_t Was = R.Clocks.SteadyMs;
        R.FireTimer();
        REQUIRE(R.Clocks.SteadyMs - Was == TickMs);
        REQUIRE(R.View.Interval == TickMs);
        REQUIRE(R.View.LabelSec == Elapsed(55 * I));
    }
    // 200 + 5500 ms into the run's second: Stop waits for the next turn.
    R.Clocks.Pass(20);
    R.Click(TButton::Stop);
    CHECK(R.IntoSecond() == (IdleSlackMs + 200 + 5500 + 20) % 1000);
    CHECK(R.View.Interval == 1000 - R.IntoSecond() + IdleSlackMs);
    for (int I = 0; I < 5; ++I) {
        R.FireTimer();
        REQUIRE(R.IntoSecond() == IdleSlackMs);
        REQUIRE(R.View.Interval == 1000);
    }
    // The display keeps the last running time through the idle ticks.
    CHECK(R.View.LabelSec == Elapsed(5500));
}

TEST_CASE("A Start between two idle ticks restarts the timer at 55 ms, shown from that tick")
{
    TRig R;
    R.FireTimer();
    R.FireTimer();
    REQUIRE(R.View.Interval == 1000);
    R.Clocks.Pass(300); // 305 ms into the second, 700 ms before the next idle tick
    const int64_t Pressed = R.Clocks.SteadyMs;
    SUBCASE("by the button")
    {
        R.Click(TButton::Start);
    }
    SUBCASE("by F5")
    {
        CHECK(R.Key(KeyF5));
    }
    // The pending idle tick is replaced, not waited for.
    CHECK(R.View.TimerRunning);
    CHECK(R.View.Interval == TickMs);
    CHECK(R.View.TimerDueMs == Pressed + TickMs);
    CHECK(R.View.LabelSec == "000:00:00.00");
    CHECK(R.View.AppTitle == "Секундомер");
    R.FireTimer();
    CHECK(R.Clocks.SteadyMs == Pressed + 55);
    CHECK(R.View.LabelSec == "000:00:00.06");
    CHECK(R.View.AppTitle == "000:00:00.06");
    CHECK(R.View.Caption == "000:00:00.06");
    CHECK(R.View.Interval == TickMs);
    R.FireTimer();
    CHECK(R.View.LabelSec == "000:00:00.11");
}

TEST_CASE("The status clock text changes only on a new second")
{
    TRig R(Friday + 900);
    R.FireTimer();
    R.Click(TButton::Start);
    // Three seconds of running ticks, 55 ms apart.
    std::vector<int64_t> Turns; // the ticks at which a new second was shown
    int64_t LastSecond = R.Clocks.WallMs / 1000;
    const std::size_t ShownBefore = R.View.LabelTimes.size();
    for (int I = 0; I < 60; ++I) {
        const std::size_t Shown = R.View.LabelTimes.size();
        R.FireTimer();
        const bool NewSecond = R.Clocks.WallMs / 1000 != LastSecond;
        LastSecond = R.Clocks.WallMs / 1000;
        INFO("running tick ", I);
        REQUIRE(R.View.LabelTimes.size() == Shown + (NewSecond ? 1 : 0));
        if (NewSecond)
            Turns.push_back(R.Clocks.WallMs);
    }
    CHECK(R.View.LabelTimes.size() - ShownBefore == Turns.size());
    CHECK(Turns.size() == 4);
    for (std::size_t I = 1; I < R.View.LabelTimes.size(); ++I)
        CHECK(R.View.LabelTimes[I] != R.View.LabelTimes[I - 1]);
    // A wall clock set back within the second shows nothing new; set back past it, it does.
    const std::size_t Shown = R.View.LabelTimes.size();
    R.Clocks.WallMs -= R.IntoSecond() / 2;
    R.FireTimer();
    CHECK(R.View.LabelTimes.size() == Shown);
    R.Clocks.WallMs -= 1000;
    R.FireTimer();
    CHECK(R.View.LabelTimes.size() == Shown + 1);
    CHECK(R.View.LabelTime == R.Stopwatch.DateTimeText(R.Clocks.Wall()));
}

TEST_CASE("A lap or stop with a tick overdue runs the tick first; on time, the last tick's text")
{
    enum TAction { LapButton, LapKey, StopButton, StopKey };
    struct TRow {
        const char *Name;
        TAction Action;
        int64_t SinceTickMs; // from the last tick to the click or key
        bool Fresh;          // the line shows the time of the click, not of the last tick
    };
    const TRow Rows[] = {
        {"lap just before the tick is due", LapButton, 54, false},
        {"lap key just before the tick is due", LapKey, 54, false},
        {"lap when the tick is due", LapButton, 55, true},
        {"lap a little late", LapButton, 56, true},
        {"lap key long overdue", LapKey, 3000, true},
        {"stop just before the tick is due", StopButton, 54, false},
        {"stop a little late", StopButton, 56, true},
        {"Esc long overdue", StopKey, 3000, true},
    };
    for (const TRow &Row : Rows) {
        INFO(std::string(Row.Name));
        TRig R;
        R.Click(TButton::Start);
        const int64_t Started = R.Clocks.SteadyMs;
        R.FireTimer();
        R.FireTimer();
        const std::string LastTick = R.View.LabelSec;
        REQUIRE(LastTick == Elapsed(110));
        // The timer's message is held back: only the clocks move.
        R.Clocks.Pass(Row.SinceTickMs);
        const int64_t Now = R.Clocks.SteadyMs;
        const std::size_t Before = R.View.Log.size();
        switch (Row.Action) {
        case LapButton:
            R.Click(TButton::Lap);
            break;
        case LapKey:
            CHECK(R.Key(KeySpace));
            break;
        case StopButton:
            R.Click(TButton::Stop);
            break;
        case StopKey:
            CHECK(R.Key(KeyEscape));
            break;
        }
        const std::string Shown = Row.Fresh ? Elapsed(Now - Started) : LastTick;
        REQUIRE(R.View.Log.size() > Before);
        const bool Stopped = Row.Action == StopButton || Row.Action == StopKey;
        const std::string Head = (Stopped ? "СТОП : " : "   1. ") + Shown + "  ";
        CHECK(R.View.Log[Before].substr(0, Head.size()) == Head);
        // The line carries what the display shows, and the display is never behind the log.
        CHECK(R.View.LabelSec == Shown);
        CHECK(R.Stopwatch.IsRunning == !Stopped);
        if (!Stopped) {
            // The task bar's names keep their own slower rate, together.
            CHECK(R.View.AppTitle == R.View.Caption);
            // A tick run early replaces the late one: the next comes a full interval later.
            CHECK(R.View.TimerDueMs == (Row.Fresh ? Now : Now - Row.SinceTickMs) + int64_t(TickMs));
        }
    }
}

TEST_CASE("A key flood that holds the timer off: every lap within one tick of its moment")
{
    TRig R;
    R.Click(TButton::Start);
    const int64_t Started = R.Clocks.SteadyMs;
    std::vector<int64_t> Moments;
    // 2,500 keys 12 ms apart, with no timer message between them; the display is brought up to
    // date by the keys alone.
    for (int I = 0; I < 2500; ++I) {
        R.Clocks.Pass(12);
        Moments.push_back(R.Clocks.SteadyMs - Started);
        REQUIRE(R.Key(KeySpace));
    }
    REQUIRE(R.View.Log.size() == Moments.size() + 2);
    for (std::size_t I = 0; I < Moments.size(); ++I) {
        INFO("lap ", I + 1);
        const std::string &Line = R.View.Log[I + 2];
        const std::string Text = Line.substr(Line.find(". ") + 2, 12);
        // The logged time is that of a tick no more than one interval before the key.
        bool Found = false;
        for (int64_t Back = 0; Back < int64_t(TickMs) && !Found; ++Back)
            Found = Text == Elapsed(Moments[I] - Back);
        REQUIRE(Found);
    }
}
