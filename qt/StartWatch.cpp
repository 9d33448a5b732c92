#include "qt/StartWatch.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{

// Made before the alarm is armed: the handler only copies it out.
char Line[512];
std::size_t LineSize = 0;

extern "C" void OnStartTimeout(int)
{
    std::size_t Done = 0;
    while (Done < LineSize) {
        const ssize_t Written = ::write(STDERR_FILENO, Line + Done, LineSize - Done);
        if (Written <= 0)
            break;
        Done += std::size_t(Written);
    }
    ::_exit(1);
}

} // namespace

std::string StartTimeoutMessage(const std::string &Program, unsigned Seconds)
{
    return Program + ": не удалось открыть окно за " + std::to_string(Seconds) + " с";
}

void WatchStart(const std::string &Program, unsigned Seconds)
{
    const std::string Text = StartTimeoutMessage(Program, Seconds);
    // A name too long for the buffer keeps its start; the line always ends.
    LineSize = std::min(Text.size(), sizeof Line - 1);
    std::memcpy(Line, Text.data(), LineSize);
    Line[LineSize++] = '\n';
    struct sigaction Action {
    };
    Action.sa_handler = OnStartTimeout;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGALRM, &Action, nullptr);
    ::alarm(Seconds);
}

void StartDone()
{
    ::alarm(0);
}
