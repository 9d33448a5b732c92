// Takes the single-instance guard without a message box and reports on standard output, one
// item a line: the outcome, the lock's path (bytes as they are) and the text the user would be
// shown, in UTF-8 as the box shows it. The first copy holds the guard until its standard input
// closes; the others exit at once with status 1.
//
// With GUARD_PROBE_GATE naming a file, the probe says "ready" on standard error and waits for a
// shared lock on that file before it takes the guard: a test holding the file's exclusive lock
// releases many probes at the same moment.
#include <QCoreApplication>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>

#include "qt/__Net.h"

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    const QByteArray Gate = qgetenv("GUARD_PROBE_GATE");
    if (!Gate.isEmpty()) {
        const int Fd = ::open(Gate.constData(), O_RDONLY | O_CLOEXEC);
        std::fputs("ready\n", stderr);
        std::fflush(stderr);
        if (Fd < 0 || ::flock(Fd, LOCK_SH) != 0)
            return 2;
    }
    const TInstanceGuard Guard = CheckFirstInstance(OwnExecutablePath());
    const char *Outcome = Guard.Check == TInstanceCheck::First            ? "first"
                          : Guard.Check == TInstanceCheck::AlreadyRunning ? "running"
                                                                          : "failed";
    std::printf("%s\n%s\n%s\n", Outcome, Guard.LockPath.c_str(),
                GuardText(Guard).toUtf8().constData());
    std::fflush(stdout);
    if (Guard.Check != TInstanceCheck::First)
        return 1;
    while (std::getchar() != EOF) {
    }
    return 0;
}
