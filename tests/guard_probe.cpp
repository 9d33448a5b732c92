// Takes the single-instance guard without a message box and reports the outcome on its first
// line, then the text the user would be shown. The first copy holds the guard until its
// standard input closes; the others exit at once with status 1.
#include <QCoreApplication>
#include <cstdio>

#include "start/__Net.h"

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    const QString Exe = QCoreApplication::applicationFilePath();
    const TInstanceCheck Check = CheckFirstInstance(Exe);
    const char *Outcome = Check == TInstanceCheck::First            ? "first"
                          : Check == TInstanceCheck::AlreadyRunning ? "running"
                                                                    : "failed";
    std::printf("%s\n%s\n", Outcome, InstanceMessage(Check, Exe).toUtf8().constData());
    std::fflush(stdout);
    if (Check != TInstanceCheck::First)
        return 1;
    while (std::getchar() != EOF) {
    }
    return 0;
}
