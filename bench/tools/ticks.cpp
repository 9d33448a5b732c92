// ticks [--idle] [--wall] [N]: the window on a real display, its clocks faked 55 ms a tick, N
// ticks each followed by the paint they cause; --wall reads the system's wall clock instead, the
// steady one still faked. Run it under callgrind with --toggle-collect=RunTicks* for a
// repeatable count of instructions per tick.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "qt/TForm1.h"
#include "qt/__Clock.h"
#include "tests/support/FakeClocks.h"

// The tests' fake clocks, or with --wall the system's wall clock beside the fake steady one, to
// count what reading it costs.
class TBenchClocks : public TFakeClocks
{
public:
    bool SystemWall = false;
    TDateTime Wall() const override
    {
        return SystemWall ? SystemClocks().Wall() : TFakeClocks::Wall();
    }
};

__attribute__((noinline)) void RunTicks(TForm1 &Form, TBenchClocks &Clocks, int Count)
{
    for (int I = 0; I < Count; ++I) {
        Clocks.Pass(55);
        Form.Stopwatch.Timer1Timer();
        // Only these ticks count: the form's own timer must not add any.
        Form.Timer1->stop();
        QCoreApplication::processEvents();
    }
}

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const bool Idle = Args.contains(QStringLiteral("--idle"));
    const int Count = Args.size() > 1 && Args.last().toInt() > 0 ? Args.last().toInt() : 1000;
    TBenchClocks Clocks;
    Clocks.SystemWall = Args.contains(QStringLiteral("--wall"));
    TForm1 Form(Clocks);
    Form.ManualTicks = true;
    Form.Timer1->stop();
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return 1;
    if (!Idle)
        Form.BitBtn1->click();
    RunTicks(Form, Clocks, 20); // warm the caches of fonts and glyphs
    RunTicks(Form, Clocks, Count);
    return 0;
}
