#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <clocale>
#include <optional>
#include <random>

#include "core/Design.h"
#include "core/Texts.h"
#include "qt/AppTitle.h"
#include "qt/TForm1.h"
#include "tests/support/FakeClocks.h"

// The stopwatch's own rules are proven on the core alone (tests/core); here is what the Qt
// window adds: keys through Qt's routing to the core and back, the widgets the core writes to,
// the timer it sets, the Linux regional formats, the taskbar texts.

namespace
{

// Records the key presses that reach a control.
class TKeySpy : public QObject
{
public:
    int Presses = 0;
    bool eventFilter(QObject *, QEvent *Event) override
    {
        Presses += Event->type() == QEvent::KeyPress;
        return false;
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
        if (Event->type() == QEvent::KeyPress && FForm.Stopwatch.IsRunning) {
            ++Leaks;
            Last = Watched->objectName() + QLatin1Char(' ') +
                   QString::number(static_cast<QKeyEvent *>(Event)->key(), 16);
        }
        return false;
    }

private:
    const TForm1 &FForm;
};

const QString Separator = QString::fromUtf8(Texts::Separator);

QString TimeText(double DateTime)
{
    return QString::fromStdString(SystemRegionalText().TimeText(DateTime));
}

QString LastLine(const QPlainTextEdit *Memo)
{
    return Memo->document()->lastBlock().text();
}

QString LineAt(const QPlainTextEdit *Memo, int Number)
{
    return Memo->document()->findBlockByNumber(Number).text();
}

// The log's lines; an empty log holds one empty block, and the first line appended takes it.
int LineCount(const QPlainTextEdit *Memo)
{
    return Memo->document()->isEmpty() ? 0 : Memo->blockCount();
}

} // namespace

// What the key storm expects of the stopwatch: whether it runs, how many laps it has taken, and
// what each key and click is to do to it.
struct TStormModel {
    // Unknown: a button whose rules the model does not know; the model takes the window's state.
    enum class TEffect { Nothing, Start, Lap, Stop, Unknown };
    // Where a key goes.
    struct TFocus {
        std::optional<TButton> Button;
        bool Log = false;
        bool ButtonsShown = true;
    };
    bool Running = false;
    int Laps = 0;
    int RunningKeys = 0;
    int IdleKeys = 0;

    TEffect Clicked(TButton Button) const;
    TEffect Pressed(int Key, Qt::KeyboardModifiers Mod, const TFocus &Focus) const;
};

// The window on fake clocks, its ticks driven by hand, keys sent as Qt events to the focus.
class TestStopwatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keyPreview_data();
    void keyPreview();
    void enterAsDefaultButton_data();
    void enterAsDefaultButton();
    void keyStorm();
    void logEditableWhileIdle();
    void taskbarTexts();
    void timerFollowsTheCore();
    void regionalTexts_data();
    void regionalTexts();
    void logHoldsALongRun();

private:
    void Tick(qint64 Ms)
    {
        Clocks.Pass(Ms);
        F->Stopwatch.Timer1Timer();
    }
    QStringList Log() const { return F->Memo1->toPlainText().split(QLatin1Char('\n')); }
    void Press(QWidget *Target, int Key, Qt::KeyboardModifiers Mods = {}, bool Repeat = false);
    // The key storm's steps.
    TStormModel::TFocus StormFocus(QWidget *Focus) const;
    void CheckEffect(TStormModel &Model, TStormModel::TEffect Effect, int Before);
    bool FreshLog() const;
    void StormKey(TStormModel &Model, const TLeakSpy &Spy, int Key, Qt::KeyboardModifiers Mod,
                  int Presses);

    TFakeClocks Clocks;
    TForm1 *F = nullptr;
};

void TestStopwatchWindow::init()
{
    QVERIFY2(std::setlocale(LC_TIME, "ru_RU.UTF-8"), "ru_RU.UTF-8 is missing: ./setup.sh adds it");
    Clocks = TFakeClocks();
    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
    F = new TForm1(Clocks);
    // Driven by hand only.
    F->ManualTicks = true;
    F->Timer1->stop();
    F->show();
    F->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F));
}

void TestStopwatchWindow::cleanup()
{
    delete F;
    F = nullptr;
}

void TestStopwatchWindow::Press(QWidget *Target, int Key, Qt::KeyboardModifiers Mods, bool Repeat)
{
    QKeyEvent Event(QEvent::KeyPress, Key, Mods, QString(), Repeat);
    QApplication::sendEvent(Target, &Event);
}

void TestStopwatchWindow::keyPreview_data()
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
    // Keys Qt acts on itself (Tab, arrows, Return, Space on a button) and keys it has no code
    // for must reach the core before the focused control; only Esc and F5 have their own codes.
    const TRow Rows[] = {
        {"running space", true, "BitBtn2", Qt::Key_Space, false, "lap"},
        {"running letter", true, "BitBtn2", Qt::Key_A, false, "lap"},
        {"running letter in the log", true, "Memo1", Qt::Key_A, false, "lap"},
        {"running cyrillic", true, "Memo1", 0x0410, false, "lap"},
        {"running tab", true, "BitBtn2", Qt::Key_Tab, false, "lap"},
        {"running backtab", true, "Memo1", Qt::Key_Backtab, false, "lap"},
        {"running arrow", true, "BitBtn2", Qt::Key_Left, false, "lap"},
        {"running arrow on the tabs", true, "qt_tabwidget_tabbar", Qt::Key_Right, false, "lap"},
        {"running return", true, "BitBtn2", Qt::Key_Return, false, "lap"},
        {"running enter", true, "BitBtn2", Qt::Key_Enter, false, "lap"},
        {"running return in the log", true, "Memo1", Qt::Key_Return, false, "lap"},
        {"running F5", true, "BitBtn2", Qt::Key_F5, false, "lap"},
        {"running shift", true, "BitBtn2", Qt::Key_Shift, false, "lap"},
        {"running control", true, "Memo1", Qt::Key_Control, false, "lap"},
        {"running alt", true, "CheckBox1", Qt::Key_Alt, false, "lap"},
        {"running repeat", true, "BitBtn2", Qt::Key_Space, true, "lap"},
        {"running unnamed key", true, "BitBtn2", 0, false, "lap"},
        {"running unknown key", true, "Memo1", Qt::Key_unknown, false, "lap"},
        // Character codes that equal the virtual keys of Esc, F5 or F6 are not those keys, nor
        // is a code beyond 16 bits whose low bits are one of them.
        {"running code 0x1b", true, "BitBtn2", 0x1b, false, "lap"},
        {"running code 0x1001b", true, "BitBtn2", 0x1001b, false, "lap"},
        {"running F6", true, "BitBtn2", Qt::Key_F6, false, "lap"},
        {"running code 0x75", true, "Memo1", 0x75, false, "lap"},
        {"running escape", true, "BitBtn2", Qt::Key_Escape, false, "stop"},
        {"running escape in the log", true, "Memo1", Qt::Key_Escape, false, "stop"},
        {"idle F5", false, "BitBtn2", Qt::Key_F5, false, "start"},
        {"idle F5 in the log", false, "Memo1", Qt::Key_F5, false, "start"},
        {"idle escape", false, "BitBtn2", Qt::Key_Escape, false, "pass"},
        {"idle space", false, "BitBtn2", Qt::Key_Space, false, "pass"},
        {"idle letter", false, "Memo1", Qt::Key_A, false, "pass"},
        {"idle unnamed key", false, "Memo1", 0, false, "pass"},
        {"idle unknown key", false, "BitBtn2", Qt::Key_unknown, false, "pass"},
        {"idle code 0x74", false, "Memo1", 0x74, false, "pass"},
        {"idle code 0x10074", false, "Memo1", 0x10074, false, "pass"},
        {"idle F4", false, "BitBtn2", Qt::Key_F4, false, "pass"},
        {"idle F6", false, "BitBtn2", Qt::Key_F6, false, "pass"},
        {"idle code 0x75", false, "Memo1", 0x75, false, "pass"},
        // Enter: a new line in the log, the focused button's click, else the default button's.
        {"idle return in the log", false, "Memo1", Qt::Key_Return, false, "pass"},
        {"idle return on a button", false, "BitBtn2", Qt::Key_Return, false, "stop"},
        {"idle enter elsewhere", false, "CheckBox1", Qt::Key_Enter, false, "start"},
    };
    for (const TRow &Row : Rows)
        QTest::newRow(Row.Name) << Row.Running << Row.Focus << Row.Key << Row.Repeat << Row.Outcome;
}

void TestStopwatchWindow::keyPreview()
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
    auto *Focus = F->findChild<QWidget *>(focus);
    QVERIFY(Focus);
    Focus->setFocus();
    QCOMPARE(QApplication::focusWidget(), Focus);
    TKeySpy Spy;
    Focus->installEventFilter(&Spy);
    const int Lines = F->Memo1->blockCount();
    const int Laps = F->Stopwatch.LapCount;

    Press(Focus, key, {}, repeat);

    // Consumed, unless it passes to the control that has the focus.
    QCOMPARE(Spy.Presses, outcome == QLatin1String("pass") ? 1 : 0);
    if (outcome == QLatin1String("lap")) {
        QVERIFY(F->Stopwatch.IsRunning);
        QCOMPARE(F->Stopwatch.LapCount, Laps + 1);
        QCOMPARE(F->Memo1->blockCount(), Lines + 1);
    } else if (outcome == QLatin1String("stop")) {
        QVERIFY(!F->Stopwatch.IsRunning);
        QCOMPARE(F->Memo1->blockCount(), Lines + 2);
    } else if (outcome == QLatin1String("start")) {
        QVERIFY(F->Stopwatch.IsRunning);
        QCOMPARE(F->Memo1->blockCount(), 2);
    } else {
        QCOMPARE(F->Stopwatch.IsRunning, running);
        QCOMPARE(F->Stopwatch.LapCount, Laps);
        QVERIFY(!F->Memo1->toPlainText().contains(QStringLiteral("СТ")));
    }
    QCOMPARE(QApplication::focusWidget(), Focus);
}

void TestStopwatchWindow::enterAsDefaultButton_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("outcome");
    struct TRow {
        const char *Name;
        int Page;
        const char *Focus;
        int Key;
        Qt::KeyboardModifiers Mods;
        const char *Outcome;
    };
    const Qt::KeyboardModifiers None, Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier,
                                      Alt = Qt::AltModifier, Keypad = Qt::KeypadModifier;
    const TRow Rows[] = {
        {"return on the start button", 0, "BitBtn1", Qt::Key_Return, None, "start"},
        {"return on the stop button", 0, "BitBtn2", Qt::Key_Return, None, "stop"},
        {"keypad enter on the stop button", 0, "BitBtn2", Qt::Key_Enter, Keypad, "stop"},
        {"return on the lap button, idle", 0, "BitBtn3", Qt::Key_Return, None, "none"},
        {"return on the check box", 0, "CheckBox1", Qt::Key_Return, None, "start"},
        {"keypad enter on the tabs", 0, "qt_tabwidget_tabbar", Qt::Key_Enter, Keypad, "start"},
        // The start button is hidden on the other page: nothing starts unseen.
        {"return on the tabs, other page", 1, "qt_tabwidget_tabbar", Qt::Key_Return, None, "none"},
        {"return on the check box, other page", 1, "CheckBox1", Qt::Key_Return, None, "none"},
        // A modifier held: no button answers, not even the focused default one.
        {"shift+return on the start button", 0, "BitBtn1", Qt::Key_Return, Shift, "none"},
        {"ctrl+return on the start button", 0, "BitBtn1", Qt::Key_Return, Ctrl, "none"},
        {"alt+return on the stop button", 0, "BitBtn2", Qt::Key_Return, Alt, "none"},
        {"ctrl+enter on the check box", 0, "CheckBox1", Qt::Key_Enter, Ctrl | Keypad, "none"},
        {"shift+return on the tabs", 0, "qt_tabwidget_tabbar", Qt::Key_Return, Shift, "none"},
        // In the log Enter is the log's, a new line, with or without a modifier.
        {"return in the log", 0, "Memo1", Qt::Key_Return, None, "new line"},
        {"shift+return in the log", 0, "Memo1", Qt::Key_Return, Shift, "new line"},
        {"ctrl+return in the log", 0, "Memo1", Qt::Key_Return, Ctrl, "log"},
    };
    for (const TRow &Row : Rows)
        QTest::newRow(Row.Name) << Row.Page << Row.Focus << Row.Key << int(Row.Mods.toInt())
                                << Row.Outcome;
}

// Idle, Enter answers as a dialog's default button does.
void TestStopwatchWindow::enterAsDefaultButton()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, outcome);
    F->TN1->setCurrentIndex(page);
    auto *Focus = F->findChild<QWidget *>(focus);
    QVERIFY(Focus);
    Focus->setFocus();
    QCOMPARE(QApplication::focusWidget(), Focus);
    QCOMPARE(F->BitBtn1->isVisible(), page == 0);
    TKeySpy Spy;
    Focus->installEventFilter(&Spy);
    const QString Before = F->Memo1->toPlainText();

    QTest::simulateEvent(Focus, true, key, Qt::KeyboardModifiers(mods), QString(), false);
    QTest::simulateEvent(Focus, false, key, Qt::KeyboardModifiers(mods), QString(), false);

    // Only the log sees the key; no control acts on it by itself.
    const bool ToLog = outcome == QLatin1String("new line") || outcome == QLatin1String("log");
    QCOMPARE(Spy.Presses, ToLog ? 1 : 0);
    QCOMPARE(F->Stopwatch.IsRunning, outcome == QLatin1String("start"));
    const QString After = F->Memo1->toPlainText();
    if (outcome == QLatin1String("start"))
        QCOMPARE(F->Memo1->blockCount(), 2);
    else if (outcome == QLatin1String("stop"))
        QCOMPARE(After, Before + QLatin1Char('\n') + LineAt(F->Memo1, F->Memo1->blockCount() - 2) +
                            QLatin1Char('\n') + Separator);
    else if (outcome == QLatin1String("new line"))
        QCOMPARE(After.size(), Before.size() + 1);
    else
        QCOMPARE(After, Before);
    QCOMPARE(F->TN1->currentIndex(), page);
}

// Thousands of real key events, pressed and released, held and repeated, to whatever control
// has the focus: while running none gets past the preview, and every key does what it should.
namespace
{

// Printable keys, keys controls act on, function keys and lone modifiers.
const int StormKeys[] = {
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
const Qt::KeyboardModifiers StormMods[] = {Qt::NoModifier,
                                           Qt::NoModifier,
                                           Qt::ShiftModifier,
                                           Qt::ControlModifier,
                                           Qt::AltModifier,
                                           Qt::KeypadModifier,
                                           Qt::ControlModifier | Qt::ShiftModifier};

} // namespace

TStormModel::TEffect TStormModel::Clicked(TButton Button) const
{
    switch (Button) {
    case TButton::Start:
        return TEffect::Start;
    case TButton::Stop:
        return TEffect::Stop;
    case TButton::Lap:
        return Running ? TEffect::Lap : TEffect::Nothing;
    default:
        return TEffect::Unknown;
    }
}

TStormModel::TEffect TStormModel::Pressed(int Key, Qt::KeyboardModifiers Mod,
                                          const TFocus &Focus) const
{
    // While running every key but Esc takes a lap, whatever has the focus.
    if (Running)
        return Key == Qt::Key_Escape ? TEffect::Stop : TEffect::Lap;
    if (Key == Qt::Key_F5)
        return TEffect::Start;
    // Enter alone clicks the focused button, or the default one while it is shown, except in
    // the log; with Shift, Ctrl or Alt nothing.
    const bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (!Enter || (Mod & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) || Focus.Log)
        return TEffect::Nothing;
    if (Focus.Button)
        return Clicked(*Focus.Button);
    return Focus.ButtonsShown ? Clicked(Design::Buttons[Design::DefaultButton()].Button)
                              : TEffect::Nothing;
}

TStormModel::TFocus TestStopwatchWindow::StormFocus(QWidget *Focus) const
{
    TStormModel::TFocus Where;
    Where.Log = Focus == F->Memo1;
    Where.ButtonsShown = F->BitBtns[Design::DefaultButton()]->isVisible();
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        if (Focus == F->BitBtns[I])
            Where.Button = Design::Buttons[I].Button;
    return Where;
}

// The window answered as the model says, from a log of Before lines; the model follows.
void TestStopwatchWindow::CheckEffect(TStormModel &Model, TStormModel::TEffect Effect, int Before)
{
    switch (Effect) {
    case TStormModel::TEffect::Start:
        // A start leaves a fresh log: the separator and the start line; laps count from one.
        QVERIFY(F->Stopwatch.IsRunning);
        QVERIFY2(FreshLog(), "a start");
        Model.Running = true;
        Model.Laps = 0;
        break;
    case TStormModel::TEffect::Lap:
        QVERIFY(F->Stopwatch.IsRunning);
        QCOMPARE(LineCount(F->Memo1), Before + 1);
        ++Model.Laps;
        QCOMPARE(LastLine(F->Memo1), QString::asprintf("%4d. ", Model.Laps) + F->LabelSec->text() +
                                         QStringLiteral("  ") + TimeText(Clocks.Wall()));
        break;
    case TStormModel::TEffect::Stop:
        QVERIFY(!F->Stopwatch.IsRunning);
        QCOMPARE(LineCount(F->Memo1), Before + 2);
        QVERIFY(LineAt(F->Memo1, Before).startsWith(QStringLiteral("СТОП : ")));
        QCOMPARE(LastLine(F->Memo1), Separator);
        Model.Running = false;
        break;
    case TStormModel::TEffect::Nothing:
        QCOMPARE(F->Stopwatch.IsRunning, Model.Running);
        break;
    case TStormModel::TEffect::Unknown:
        Model.Running = F->Stopwatch.IsRunning;
        Model.Laps = static_cast<int>(F->Stopwatch.LapCount);
        break;
    }
    QCOMPARE(F->Stopwatch.LapCount, Model.Laps);
}

bool TestStopwatchWindow::FreshLog() const
{
    return F->Memo1->blockCount() == 2 && LineAt(F->Memo1, 0) == Separator &&
           LastLine(F->Memo1).startsWith(QStringLiteral("СТАРТ: 000:00:00.00  "));
}

// A key held Presses times, the keyboard repeating it, then let go; each press checked
// against the model. Space on a focused button clicks it only when the key comes up.
void TestStopwatchWindow::StormKey(TStormModel &Model, const TLeakSpy &Spy, int Key,
                                   Qt::KeyboardModifiers Mod, int Presses)
{
    const QString Text =
        Key >= Qt::Key_Space && Key < Qt::Key_Escape ? QString(QChar(Key)).toLower() : QString();
    for (int P = 0; P < Presses; ++P) {
        QWidget *Focus = QApplication::focusWidget();
        if (!Focus) {
            F->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(F));
            Focus = QApplication::focusWidget() ? QApplication::focusWidget() : F;
        }
        (Model.Running ? Model.RunningKeys : Model.IdleKeys) += 1;
        const TStormModel::TEffect Effect = Model.Pressed(Key, Mod, StormFocus(Focus));
        const int Before = LineCount(F->Memo1);
        QTest::simulateEvent(Focus, true, Key, Mod, Text, P > 0);
        CheckEffect(Model, Effect, Before);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(Spy.Leaks == 0, qPrintable(Spy.Last));
    }
    QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : F;
    const bool WasRunning = F->Stopwatch.IsRunning;
    QTest::simulateEvent(Focus, false, Key, Mod, Text, false);
    if (!WasRunning && F->Stopwatch.IsRunning) {
        QVERIFY2(FreshLog(), "started by a key release");
        Model.Running = true;
        Model.Laps = 0;
    }
    // A key let go of never stops a run; idle, a button let go of may have written the stop
    // lines, which leaves it idle.
    QVERIFY(!WasRunning || F->Stopwatch.IsRunning);
    Model.Running = F->Stopwatch.IsRunning;
    QCOMPARE(F->Stopwatch.LapCount, Model.Laps);
}

// Random keys, clicks, ticks and moves of the focus, each checked against a model of the
// stopwatch.
void TestStopwatchWindow::keyStorm()
{
    TLeakSpy Spy(*F);
    QList<QWidget *> Targets{F->Memo1, F->CheckBox1, F->TN1->tabBar()};
    for (QPushButton *Button : F->BitBtns)
        Targets << Button;
    for (QWidget *Target : Targets)
        Target->installEventFilter(&Spy);

    std::mt19937 Random(20261218);
    auto Pick = [&Random](int N) { return int(Random() % unsigned(N)); };
    TStormModel Model;
    QPushButton *const Start = F->BitBtns[Design::ButtonIndex(TButton::Start)];
    QPushButton *const Stop = F->BitBtns[Design::ButtonIndex(TButton::Stop)];
    for (int Sent = 0; Sent < 20000;) {
        const int Action = Pick(100);
        const int Before = LineCount(F->Memo1);
        if (Action < 8) {
            Tick(1 + Pick(3000));
            if (F->Stopwatch.IsRunning)
                QCOMPARE(TAppTitle::Instance().Title(), F->windowTitle());
        } else if (Action < 10) {
            Start->click();
            CheckEffect(Model, Model.Clicked(TButton::Start), Before);
        } else if (Action < 12) {
            Stop->click();
            CheckEffect(Model, Model.Clicked(TButton::Stop), Before);
        } else if (Action < 16) {
            // The focus goes where the user might leave it, on the working page.
            F->TN1->setCurrentIndex(Design::WorkPage);
            Targets[Pick(int(Targets.size()))]->setFocus();
        } else {
            const int Key = StormKeys[Pick(int(std::size(StormKeys)))];
            const Qt::KeyboardModifiers Mod = StormMods[Pick(int(std::size(StormMods)))];
            // Now and then the key is held down and the keyboard repeats it.
            const int Presses = std::min(Pick(10) == 0 ? 2 + Pick(8) : 1, 20000 - Sent);
            StormKey(Model, Spy, Key, Mod, Presses);
            Sent += Presses;
        }
        if (QTest::currentTestFailed())
            return;
    }
    // The storm reached both states, not just one of them.
    QVERIFY(Model.RunningKeys > 1000);
    QVERIFY(Model.IdleKeys > 1000);
}

void TestStopwatchWindow::logEditableWhileIdle()
{
    QVERIFY(!F->Memo1->isReadOnly());
    F->BitBtn1->click();
    QVERIFY(F->Memo1->isReadOnly());
    F->BitBtn2->click();
    QVERIFY(!F->Memo1->isReadOnly());
    // Idle, the log takes the user's typing.
    F->Memo1->setFocus();
    QTest::keyClicks(F->Memo1, QStringLiteral("note"));
    QVERIFY(F->Memo1->toPlainText().contains(QStringLiteral("note")));
}

// The icon name follows the application's title, the caption the window's; both are set by
// the core, together, at most four times a second.
void TestStopwatchWindow::taskbarTexts()
{
    QSignalSpy IconNames(F, &QWidget::windowIconTextChanged);
    QSignalSpy Captions(F, &QWidget::windowTitleChanged);
    F->BitBtn1->click();
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер")); // until the first tick
    QCOMPARE(F->windowTitle(), QStringLiteral("Что-то вроде секундомера"));
    Tick(55);
    QCOMPARE(TAppTitle::Instance().Title(), QStringLiteral("000:00:00.06"));
    QCOMPARE(F->windowIconText(), QStringLiteral("000:00:00.06"));
    QCOMPARE(F->windowTitle(), QStringLiteral("000:00:00.06"));
    // Two seconds of ticks: the display at each, the names at every fifth (275 ms).
    for (int I = 2; I <= 37; ++I) {
        Tick(55);
        QCOMPARE(F->windowIconText(), F->windowTitle());
    }
    QCOMPARE(F->LabelSec->text(), QStringLiteral("000:00:02.04"));
    QCOMPARE(F->windowIconText(), QStringLiteral("000:00:01.98"));
    QCOMPARE(IconNames.count(), 8);
    QCOMPARE(Captions.count(), 8);
    Tick(3600 * 1000);
    QCOMPARE(F->windowIconText(), F->LabelSec->text());
    QCOMPARE(F->windowTitle(), QStringLiteral("001:00:02.04"));
    QTest::keyClick(F->BitBtn3, Qt::Key_Escape);
    QVERIFY(!F->Stopwatch.IsRunning);
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер"));
    QCOMPARE(F->windowTitle(), QStringLiteral("Что-то вроде секундомера"));
    QCOMPARE(F->LabelSec->text(), QStringLiteral("001:00:02.04"));
}

// Timer1 fires once with the interval the core asked for: the running cadence, or to just after
// the turn of the wall second while idle; a start replaces the pending tick.
void TestStopwatchWindow::timerFollowsTheCore()
{
    QVERIFY(F->Timer1->isSingleShot());
    QCOMPARE(F->Timer1->timerType(), Qt::PreciseTimer);
    QCOMPARE(F->Timer1->interval(), int(TickMs));
    Clocks.Pass(300);
    F->Stopwatch.Timer1Timer();
    QVERIFY(!F->Timer1->isActive());
    QCOMPARE(F->Timer1->interval(), 1000 - 300 + int(IdleSlackMs));

    // Left to itself, the timer runs on the interval set; the fake clocks do not move.
    F->ManualTicks = false;
    Clocks.Pass(200);
    F->Stopwatch.Timer1Timer();
    QVERIFY(F->Timer1->isActive());
    QCOMPARE(F->Timer1->interval(), 1000 - 500 + int(IdleSlackMs));
    F->BitBtn1->click();
    QVERIFY(F->Timer1->isActive());
    QCOMPARE(F->Timer1->interval(), int(TickMs));
    QVERIFY(F->Timer1->remainingTime() <= int(TickMs));
    F->BitBtn2->click();
    QVERIFY(F->Timer1->isActive());
    QCOMPARE(F->Timer1->interval(), 1000 - 500 + int(IdleSlackMs));
    F->Timer1->stop();
}

void TestStopwatchWindow::regionalTexts_data()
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
    // The time format begins with the zone, which the time of a reading does not carry: no
    // blank is left of it.
    QTest::newRow("ar_EG") << "ar_EG.UTF-8"
                           << "18 ديس, 2026 09:11:07 م"
                           << "09:11:07 م";
    // No regional settings at all, as in a bare session.
    QTest::newRow("C") << "C"
                       << "12/18/26 21:11:07"
                       << "21:11:07";
}

// The date and time in the user's LC_TIME formats, in the status strip and the log.
void TestStopwatchWindow::regionalTexts()
{
    QFETCH(QString, locale);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    QVERIFY2(std::setlocale(LC_TIME, qPrintable(locale)), "locale missing: ./setup.sh adds it");
    Tick(0);
    QCOMPARE(F->LabelTime->text(), dateTime);
    // The clock text keeps to the right edge as it grows.
    QCOMPARE(F->LabelTime->geometry().right(), F->Panel1->width() - 3);
    F->BitBtn1->click();
    F->BitBtn3->click();
    F->BitBtn2->click();
    QCOMPARE(Log().mid(1, 3),
             QStringList({"СТАРТ: 000:00:00.00  " + dateTime, "   1. 000:00:00.00  " + time,
                          "СТОП : 000:00:00.00  " + dateTime}));
}

// The log widget keeps every line of a very long run, appended one by one.
void TestStopwatchWindow::logHoldsALongRun()
{
    F->BitBtn1->click();
    const int Laps = 200000;
    QString First;
    for (int Lap = 1; Lap <= Laps; ++Lap) {
        Tick(20000);
        F->BitBtn3->click();
        if (Lap == 1)
            First = QStringLiteral("   1. ") + F->LabelSec->text() + QStringLiteral("  ") +
                    TimeText(Clocks.Wall());
    }
    QCOMPARE(F->Memo1->blockCount(), Laps + 2);
    QCOMPARE(LineAt(F->Memo1, 2), First);
    QCOMPARE(LastLine(F->Memo1), "200000. " + F->LabelSec->text() + "  " + TimeText(Clocks.Wall()));
    F->BitBtn2->click();
    QCOMPARE(F->Memo1->blockCount(), Laps + 4);
    QVERIFY(LineAt(F->Memo1, Laps + 2).startsWith("СТОП : " + F->LabelSec->text()));
    QCOMPARE(LastLine(F->Memo1), Separator);
}

QTEST_MAIN(TestStopwatchWindow)
#include "tst_stopwatch.moc"
