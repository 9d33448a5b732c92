/*
 * Times a run by the difference of two steady-clock readings; the wall clock supplies only the
 * status text, the log's stamps and the timing of idle ticks. The timer is one-shot, so each tick
 * refreshes the display and then schedules its successor. Log lines copy the text already in the
 * elapsed label, which therefore has to be brought up to date first. Keys go through the view's
 * buttons rather than straight to the click handlers.
 */
#include "core/Stopwatch.h"

#include "core/Texts.h"
#include "core/__Date.h"
#include "core/__Str.h"

TStopwatch::TStopwatch(TStopwatchView &View, const TClocks &Clocks, const TRegionalText &Regional)
    : FView(View), FClocks(Clocks), FRegional(Regional)
{
}

std::string TStopwatch::DateTimeText(TDateTime DateTime) const
{
    const TDateTimeParts P = DecodeDateTime(DateTime);
    std::string Text = FRegional.DateText(DateTime);
    // Milliseconds are not tested, so the whole first second of a day shows the date alone.
    if (P.Hour != 0 || P.Min != 0 || P.Sec != 0)
        Text += ' ' + FRegional.TimeText(DateTime);
    return Text;
}

unsigned TStopwatch::NextTickMs() const
{
    if (IsRunning)
        return TickMs;
    const int64_t MSecs = DateTimeMSecs(FClocks.Wall());
    // The second modulo keeps a negative count's remainder within 0 to 999. At 400 ms into a
    // second the wait is 600 + 5 = 605 ms.
    const int64_t IntoSecond = (MSecs % 1000 + 1000) % 1000;
    return static_cast<unsigned>(1000 - IntoSecond) + IdleSlackMs;
}

void TStopwatch::RestartTimer()
{
    FView.StopTimer();
    StartTimer(NextTickMs());
}

void TStopwatch::StartTimer(unsigned Ms)
{
    FTickDueAt = FClocks.Steady() + Ms / MSecsPerDay;
    FView.StartTimer(Ms);
}

bool TStopwatch::TickIfDue()
{
    // Before the first StartTimer the due time is infinite, so this returns false and no tick
    // runs.
    if ((FClocks.Steady() - FTickDueAt) * MSecsPerDay < -ClockSlackMs)
        return false;
    Timer1Timer();
    return true;
}

void TStopwatch::FormCreate()
{
    IsRunning = false;
    LapCount = 0;
    FView.SelectFirstPage();
    // The first tick at the running cadence, so the status clock appears at once; the idle
    // ticks then keep to the second.
    StartTimer(TickMs);
}

void TStopwatch::Timer1Timer()
{
    FView.StopTimer();
    const TDateTime Now = FClocks.Wall();
    const int64_t MSecs = DateTimeMSecs(Now);
    // Rounds down where division would truncate: -1 ms belongs to second -1, not to second 0.
    const int64_t Second = MSecs / 1000 - (MSecs % 1000 < 0);
    if (Second != FShownSecond) {
        FShownSecond = Second;
        FView.SetLabelTime(DateTimeText(Now));
    }
    if (IsRunning) {
        CurTime = FClocks.Steady();
        ShowElapsed();
        const double Since = (CurTime - FCaptionAt) * MSecsPerDay;
        if (FCaptionDue || Since < 0 || Since >= CaptionEveryMs - ClockSlackMs) {
            FCaptionDue = false;
            FCaptionAt = CurTime;
            const std::string Shown = FView.LabelSecText();
            FView.SetAppTitle(Shown);
            FView.SetCaption(Shown);
        }
    }
    // Started only now, so ticks keep their interval after the work and never pile up.
    StartTimer(NextTickMs());
}

void TStopwatch::BitBtn1Click()
{
    IsRunning = false;
    FView.LogClear();
    StartTime = FClocks.Steady();
    CurTime = FClocks.Steady();
    LapCount = 0;
    ShowElapsed();
    FView.LogAppend(Texts::Separator);
    FView.LogAppend("СТАРТ: " + FView.LabelSecText() + "  " + DateTimeText(FClocks.Wall()));
    FView.SetLogReadOnly(true);
    // Must precede RestartTimer, which takes the 55 ms cadence from it.
    IsRunning = true;
    FCaptionDue = true;
    RestartTimer();
}

void TStopwatch::BitBtn2Click()
{
    // A due tick has to run while IsRunning still holds, or the stop line would log an older
    // elapsed time.
    if (IsRunning)
        TickIfDue();
    IsRunning = false;
    FView.LogAppend("СТОП : " + FView.LabelSecText() + "  " + DateTimeText(FClocks.Wall()));
    FView.LogAppend(Texts::Separator);
    FView.SetLogReadOnly(false);
    FView.SetAppTitle(Texts::AppTitle);
    FView.SetCaption(Texts::FormCaption);
    RestartTimer();
}

void TStopwatch::BitBtn3Click()
{
    if (!IsRunning)
        return;
    TickIfDue();
    ++LapCount;
    FView.LogAppend(IntToStrPad(LapCount, 4, ' ') + ". " + FView.LabelSecText() + "  " +
                    FRegional.TimeText(FClocks.Wall()));
}

void TStopwatch::FormKeyDown(const void *Sender, uint16_t &Key, uint32_t Shift)
{
    (void)Sender;
    (void)Shift;
    // During a run every key but Escape is a lap, F5 included; zeroing Key also keeps the F5 test
    // below from starting a new run.
    if (IsRunning) {
        if (Key == KeyEscape)
            FView.Click(TButton::Stop);
        else
            FView.Click(TButton::Lap);
        Key = 0;
    }
    if (Key == KeyF5) {
        Key = 0;
        FView.Click(TButton::Start);
    }
}

void TStopwatch::ShowElapsed()
{
    DecodeElapsed(CurTime - StartTime, ElapsedHour, ElapsedMin, ElapsedSec, ElapsedMSec);
    FView.SetLabelSec(ElapsedToStr(ElapsedHour, ElapsedMin, ElapsedSec, ElapsedMSec));
}
