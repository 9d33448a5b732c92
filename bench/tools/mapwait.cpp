// mapwait PROGRAM [ARGS...]: starts the program and prints the milliseconds from the start until
// a window with its process id is viewable, then its process id and window id; on a second line,
// the milliseconds its threads had been on a CPU by then, which load on the machine changes far
// less than the wall time. The program is left running, its output sent to mapwait's standard
// error. MAPWAIT_SECONDS sets how long to wait for the window (default 60). With MAPWAIT_LOCKS
// naming a directory the program runs in a mount namespace of its own, as the real-window tests
// start theirs, where /run/user/<uid> is $XDG_RUNTIME_DIR and the home holds no locks: a copy
// of the stopwatch that the user has open does not refuse it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <unistd.h>

#include "tests/support/MountNamespace.h"

static double Now()
{
    timespec T;
    clock_gettime(CLOCK_MONOTONIC, &T);
    return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

static Window Find(Display *D, Window W, Atom PidAtom, long Pid, int Depth)
{
    XWindowAttributes A;
    if (Depth > 0 && XGetWindowAttributes(D, W, &A) && A.map_state == IsViewable) {
        Atom Type;
        int Format;
        unsigned long N, After;
        unsigned char *Data = nullptr;
        if (XGetWindowProperty(D, W, PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &N, &After,
                               &Data) == Success &&
            Data) {
            const long Got = N == 1 ? *reinterpret_cast<long *>(Data) : -1;
            XFree(Data);
            if (Got == Pid)
                return W;
        }
    }
    if (Depth == 3)
        return 0;
    Window Root, Parent, *Kids = nullptr;
    unsigned int Count = 0;
    Window Found = 0;
    if (XQueryTree(D, W, &Root, &Parent, &Kids, &Count)) {
        for (unsigned int I = 0; I < Count && !Found; ++I)
            Found = Find(D, Kids[I], PidAtom, Pid, Depth + 1);
        if (Kids)
            XFree(Kids);
    }
    return Found;
}

// Windows come and go while the tree is walked (a desktop shell starting up): a window gone
// between two requests is no error of ours.
static int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Nanoseconds on a CPU of every thread of the process (schedstat, not sampled).
static double CpuMs(pid_t Pid)
{
    char Path[64];
    std::snprintf(Path, sizeof Path, "/proc/%d/task", int(Pid));
    DIR *Tasks = opendir(Path);
    if (!Tasks)
        return -1;
    double Ns = 0;
    while (const dirent *Task = readdir(Tasks)) {
        if (Task->d_name[0] == '.')
            continue;
        char Stat[320];
        std::snprintf(Stat, sizeof Stat, "%s/%s/schedstat", Path, Task->d_name);
        if (FILE *F = std::fopen(Stat, "r")) {
            unsigned long long Run = 0;
            if (std::fscanf(F, "%llu", &Run) == 1)
                Ns += double(Run);
            std::fclose(F);
        }
    }
    closedir(Tasks);
    return Ns / 1e6;
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    Display *D = XOpenDisplay(nullptr);
    if (!D)
        return 2;
    XSetErrorHandler(IgnoreError);
    const Atom PidAtom = XInternAtom(D, "_NET_WM_PID", False);
    std::unique_ptr<TPrivateLocks> Locks;
    const char *Scratch = std::getenv("MAPWAIT_LOCKS");
    const char *Runtime = std::getenv("XDG_RUNTIME_DIR");
    if (Scratch && *Scratch) {
        if (!Runtime || !*Runtime) {
            std::fprintf(stderr, "mapwait: MAPWAIT_LOCKS needs XDG_RUNTIME_DIR\n");
            return 2;
        }
        Locks = std::make_unique<TPrivateLocks>(Scratch, Runtime);
    }
    const double Start = Now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        if (Locks)
            Locks->Enter();
        // The reader of mapwait's output must not wait for the program to close it.
        dup2(2, 1);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const char *Seconds = std::getenv("MAPWAIT_SECONDS");
    const double Limit = (Seconds && std::atof(Seconds) > 0 ? std::atof(Seconds) : 60) * 1e3;
    while (Now() - Start < Limit) {
        if (const Window W = Find(D, DefaultRootWindow(D), PidAtom, Pid, 0)) {
            const double Ms = Now() - Start;
            std::printf("%.1f %d 0x%lx\n%.1f\n", Ms, int(Pid), W, CpuMs(Pid));
            return 0;
        }
        usleep(1000);
    }
    std::printf("timeout %d 0\n-\n", int(Pid));
    return 1;
}
