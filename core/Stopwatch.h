#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "core/DateTime.h"

// The two clocks the stopwatch reads, injected so that tests can run a day in no time.
class TClocks
{
public:
    virtual ~TClocks() = default;
    // Days on a clock that never steps and keeps counting while the machine sleeps.
    virtual TDateTime Steady() const = 0;
    // The local wall-clock date-time, with milliseconds.
    virtual TDateTime Wall() const = 0;
};

// A date-time in the user's regional formats, UTF-8.
class TRegionalText
{
public:
    virtual ~TRegionalText() = default;
    // The short date.
    virtual std::string DateText(TDateTime DateTime) const = 0;
    // The time of day in the long time format.
    virtual std::string TimeText(TDateTime DateTime) const = 0;
};

enum class TButton { Start, Stop, Lap };

// What the stopwatch needs of its window. Texts are UTF-8.
class TStopwatchView
{
public:
    virtual ~TStopwatchView() = default;
    virtual void SetLabelSec(const std::string &Text) = 0;
    virtual std::string LabelSecText() const = 0;
    virtual void SetLabelTime(const std::string &Text) = 0;
    virtual void LogAppend(const std::string &Line) = 0;
    virtual void LogClear() = 0;
    virtual void SetLogReadOnly(bool ReadOnly) = 0;
    virtual void SelectFirstPage() = 0;
    // The tick timer fires once, Ms after it is started; a start replaces a pending tick.
    virtual void StartTimer(unsigned Ms) = 0;
    virtual void StopTimer() = 0;
    // The application's title: the taskbar text where the desktop shows the icon name.
    virtual void SetAppTitle(const std::string &Title) = 0;
    // The window's caption: the taskbar text everywhere else.
    virtual void SetCaption(const std::string &Caption) = 0;
    // The button's own click operation, as a mouse click runs it.
    virtual void Click(TButton Button) = 0;
};

// Virtual-key codes the key handler acts on.
constexpr uint16_t KeyEscape = 27;
constexpr uint16_t KeyF5 = 116;

// The running cadence, and how long after the turn of a second an idle tick comes.
constexpr unsigned TickMs = 55;
constexpr unsigned IdleSlackMs = 5;
// The least time between two running captions and icon names, which change together. Each
// change costs the window manager and the task bar a redraw, several per cent of a core on
// common desktops at every tick; the display itself follows every tick.
constexpr unsigned CaptionEveryMs = 250;
// Clock readings carry whole milliseconds, their differences in days do not: a moment within
// half of one of another one counts as reached.
constexpr double ClockSlackMs = 0.5;

// The stopwatch: its state and its handlers, bound by a front-end to its window's events.
class TStopwatch
{
public:
    TStopwatch(TStopwatchView &View, const TClocks &Clocks, const TRegionalText &Regional);

    bool IsRunning = false;
    TDateTime StartTime = 0;
    TDateTime CurTime = 0;
    // 64 bits rather than 32, so that no run can take so many laps that the count turns
    // negative.
    int64_t LapCount = 0;
    uint16_t ElapsedHour = 0;
    uint16_t ElapsedMin = 0;
    uint16_t ElapsedSec = 0;
    uint16_t ElapsedMSec = 0;

    void FormCreate();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // Sees every key pressed in the window before the focused control; a Key set to 0 is
    // consumed. Sender and Shift are not used.
    void FormKeyDown(const void *Sender, uint16_t &Key, uint32_t Shift);

    // Runs the pending tick now if it is due: a flood of input holds the timer's message back,
    // and neither the display nor a lap or stop line may fall behind. True when it ran.
    bool TickIfDue();

    // The short date, a blank and the long time; the date alone at midnight.
    std::string DateTimeText(TDateTime DateTime) const;
    // How long the next tick is to wait: the running cadence, or while idle until just after
    // the wall clock's next second, when the status clock changes.
    unsigned NextTickMs() const;

private:
    // Decodes CurTime less StartTime into the elapsed fields and shows them.
    void ShowElapsed();
    void RestartTimer();
    // Starts the timer and notes when its tick is due.
    void StartTimer(unsigned Ms);

    TStopwatchView &FView;
    const TClocks &FClocks;
    const TRegionalText &FRegional;
    // The wall-clock second the status strip shows: its text changes only once a second.
    int64_t FShownSecond = INT64_MIN;
    // When the caption and the icon name last showed the running time, on the steady clock; a
    // run's first tick always shows it.
    TDateTime FCaptionAt = 0;
    bool FCaptionDue = false;
    // When the pending tick is due, on the steady clock; none is before FormCreate.
    TDateTime FTickDueAt = std::numeric_limits<TDateTime>::infinity();
};
