// mapwait PROGRAM [ARGS...]: starts the program and prints the milliseconds from the start until
// a window with its process id is viewable, then its process id and window id. The program is
// left running.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>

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

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    Display *D = XOpenDisplay(nullptr);
    if (!D)
        return 2;
    const Atom PidAtom = XInternAtom(D, "_NET_WM_PID", False);
    const double Start = Now();
    const pid_t Pid = fork();
    if (Pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    while (Now() - Start < 60000) {
        if (const Window W = Find(D, DefaultRootWindow(D), PidAtom, Pid, 0)) {
            std::printf("%.1f %d 0x%lx\n", Now() - Start, int(Pid), W);
            return 0;
        }
        usleep(1000);
    }
    std::printf("timeout %d 0\n", int(Pid));
    return 1;
}
