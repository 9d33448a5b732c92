// laps [N]: N laps in one run on a real display, with fake clocks. Prints the time of the first
// lap and the time per lap for each tenth of the run, so that growth shows, with the memory
// (VmRSS) there, and the memory each lap line costs.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "qt/TForm1.h"

#include "Memory.h"
#include "tests/support/FakeClocks.h"

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    const int Laps = argc > 1 ? atoi(argv[1]) : 200000;
    TFakeClocks Clocks;
    TForm1 Form(Clocks);
    Form.ManualTicks = true;
    Form.Timer1->stop();
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form))
        return 1;
    Form.BitBtn1->click();
    QCoreApplication::processEvents();
    const long RssBefore = StatusKb("VmRSS:");
    const int Tenth = Laps / 10;
    // Laps done so far, each with its tick and the repaint it causes; the mean microseconds.
    const auto Run = [&](int Count) {
        const auto T0 = std::chrono::steady_clock::now();
        for (int I = 0; I < Count; ++I) {
            Clocks.Pass(1370);
            Form.Stopwatch.Timer1Timer();
            Form.Timer1->stop();
            Form.BitBtn3->click();
            QCoreApplication::processEvents();
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - T0)
                   .count() /
               Count;
    };
    std::printf("laps_done us_per_lap rss_kb\n");
    std::printf("1 %.1f %ld\n", Run(1), StatusKb("VmRSS:"));
    for (int Part = 1; Part <= 10; ++Part) {
        const double Us = Run(Part == 1 ? Tenth - 1 : Tenth);
        std::printf("%d %.1f %ld\n", Part * Tenth, Us, StatusKb("VmRSS:"));
        std::fflush(stdout);
    }
    const long RssAfter = StatusKb("VmRSS:");
    std::printf("lines %d rss_before_kb %ld rss_after_kb %ld bytes_per_line %.0f\n",
                Form.Memo1->blockCount(), RssBefore, RssAfter,
                double(RssAfter - RssBefore) * 1024.0 / (Tenth * 10));
    std::printf("last_line %s\n", Form.Memo1->document()->lastBlock().text().toUtf8().constData());
    return 0;
}
