#pragma once

#include <QWidget>
#include <array>

#include "core/Design.h"
#include "core/Stopwatch.h"
#include "qt/__Clock.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;

// The stopwatch's one window: the controls, bound to the stopwatch's handlers.
class TForm1 : public QWidget, private TStopwatchView
{
    Q_OBJECT

public:
    explicit TForm1(const TClocks &Clocks = SystemClocks(),
                    const TRegionalText &Regional = SystemRegionalText(),
                    QWidget *Parent = nullptr);
    ~TForm1() override;

    QTabWidget *TN1;
    QFrame *Panel2;
    // Design::Buttons in their order; BitBtn1 to BitBtn3 name them.
    std::array<QPushButton *, Design::ButtonCount> BitBtns{};
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QFrame *Panel3;
    QGroupBox *GroupBox1;
    QLabel *LabelSec;
    QGroupBox *GroupBox2;
    QPlainTextEdit *Memo1 = nullptr; // before it is made, there is no log to colour
    QLabel *Panel4;
    QFrame *Panel1;
    QLabel *LabelTime;
    QCheckBox *CheckBox1;
    // Single-shot: the stopwatch starts it again after every tick, with the next interval.
    QTimer *Timer1;

    TStopwatch Stopwatch;
    // For tests and benchmarks that drive the ticks by hand: the timer keeps the interval it is
    // given but is never started.
    bool ManualTicks = false;

    void CheckBox1Click();
    bool FormCloseQuery();
    // Moves the window back into its screen's available area if it is outside.
    void KeepReachable();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    // The window's own settings, then its areas in the order of creation, which is the tab
    // order; then the signals, and the screens that keep the window reachable.
    void SetUpWindow();
    QWidget *CreateWorkPage();
    void CreateButtons();
    void CreateDisplay(QVBoxLayout *Panel3Layout);
    void CreateLog(QVBoxLayout *Panel3Layout);
    QWidget *CreateSettingsPage();
    void CreateStrip(QVBoxLayout *FormLayout);
    void Wire();
    void WatchScreens();
    // Enter, after the key handler has let it pass: a new line, the focused button's click or
    // the default button's. True when it goes no further.
    bool PreviewEnter(const QKeyEvent &Press);
    // The log's text in the colour scheme's window text where that reads on the log's silver,
    // else in black; again whenever the scheme changes.
    void ColourLog();
    // Opens the window inside the screen's available area: centred if it fits, else at the
    // area's top-left.
    void PlaceOnScreen();
    // The first time the window manager's frame is known, the frame is brought inside too.
    void KeepReachableOnceFramed();
    bool FFramed = false;

    void SetLabelSec(const std::string &Text) override;
    std::string LabelSecText() const override;
    void SetLabelTime(const std::string &Text) override;
    void LogAppend(const std::string &Line) override;
    void LogClear() override;
    void SetLogReadOnly(bool ReadOnly) override;
    void SelectFirstPage() override;
    void StartTimer(unsigned Ms) override;
    void StopTimer() override;
    void SetAppTitle(const std::string &Title) override;
    void SetCaption(const std::string &Caption) override;
    void Click(TButton Button) override;
};

extern TForm1 *Form1;
