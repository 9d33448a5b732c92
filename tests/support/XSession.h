#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// What an external tool did.
struct TRun {
    bool Ok = false; // started, ended within its time and with status 0
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    QString Why; // for a failure message when not Ok

    QString Text() const { return QString::fromUtf8(Out).trimmed(); }
};

// Runs a tool to its end.
TRun RunTool(const QString &Tool, const QStringList &Args, int TimeoutMs = 15000,
             const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment());

// Seconds on CLOCK_BOOTTIME, the clock the stopwatch counts on.
double BootSeconds();

// The Debian package that brings a tool, for the message when it is missing.
QString PackageOf(const QString &Tool);

// Empty when every tool is on PATH, otherwise what to install.
QString MissingTools(const QStringList &Tools);

// An X display of the test's own: Xvfb on a free display number with openbox on it, or the
// XWayland of a headless mutter Wayland session; and private home, configuration and runtime
// directories. Every process it starts is ended by its id when the session is destroyed,
// newest first, however the test ended.
class TXSession
{
public:
    TXSession();
    ~TXSession();
    TXSession(const TXSession &) = delete;
    TXSession &operator=(const TXSession &) = delete;

    // Starts the server and the window manager; false with Why() set when they do not come up.
    bool Start();
    // Starts the server alone, with a screen of Size ("WxH"), and no window manager.
    bool StartServer(const QString &Size = QStringLiteral("1024x768"));
    // Starts a window manager, "openbox" or "twm", and waits until it has taken the screen;
    // null with Why() set when it does not come up. End() stops it.
    QProcess *StartManager(const QString &Name);
    // Starts mutter as a headless Wayland compositor on a private session bus instead, with
    // XWayland as this session's X display. Programs then get WAYLAND_DISPLAY, DISPLAY and
    // XAUTHORITY as in a Wayland desktop session, and no QT_QPA_PLATFORM.
    bool StartMutter();
    // Starts weston as a headless Wayland compositor with XWayland as this session's X display,
    // which weston starts when the first X client connects.
    bool StartWeston();
    QString Why() const { return FWhy; }
    QString Display() const { return FDisplay; }
    // The Wayland socket's name; empty in an X session.
    QString WaylandDisplay() const { return FWayland; }
    // The session's XDG_RUNTIME_DIR, which its programs also see as /run/user/<uid>: where a
    // program started here keeps its single-instance lock.
    QString RuntimeDir() const;

    // The environment for programs on this display; C.UTF-8 so tools print UTF-8 as it is.
    QProcessEnvironment Environment() const;

    // Starts a long-running program on this display, in a mount namespace of its own that
    // shows the session's runtime directory as /run/user/<uid>; the session owns it.
    QProcess *Launch(const QString &Program, const QStringList &Args = {});
    // Isolate false starts it in the test's own mount namespace: for programs that keep no lock
    // there, such as Wine's, whose server must be one for all the prefix's programs.
    QProcess *Launch(const QString &Program, const QStringList &Args,
                     const QProcessEnvironment &Env, bool Isolate = true);
    // Ends a program started by Launch, if it still runs, and forgets it.
    void End(QProcess *Process);

    // Runs a tool to its end on this display.
    TRun Run(const QString &Tool, const QStringList &Args, int TimeoutMs = 15000) const;

    // The visible windows of a process, optionally only those whose title matches NameRegex.
    QStringList Windows(qint64 Pid, const QString &NameRegex = QStringLiteral(".")) const;
    // The first visible window of Pid titled to match NameRegex, once there is one; empty if
    // none comes within the time.
    QString WaitForWindow(qint64 Pid, const QString &NameRegex, int TimeoutMs = 15000) const;
    // One property of a window as xprop prints its value: strings unquoted, lists as
    // "A, B"; empty when it is not set.
    QString Property(const QString &Window, const QString &Name) const;
    // The client area in root coordinates; invalid when the window is not viewable.
    QRect Geometry(const QString &Window) const;
    // The outer rectangle of a top-level window: the window manager's frame around it, or the
    // window itself where there is none; invalid when it is not viewable.
    QRect FrameGeometry(const QString &Window) const;
    QRect RootGeometry() const;
    QString ActiveWindow() const;
    // The managed windows from the bottom to the top, as decimal ids like xdotool's.
    QStringList Stacking() const;
    // Whether the manager stacks Upper above Lower; false when either is not in its list.
    bool StackedAbove(const QString &Upper, const QString &Lower) const;

    // A picture of Area of the screen as the user sees it, whatever window covers what,
    // enlarged by Percent with Lanczos, which the recogniser reads more surely than blocky
    // pixels. False with Why set when it cannot be taken.
    bool Picture(const QRect &Area, const QString &File, int Percent, QString &Why) const;
    // The text in Area of the screen as a user reads it: its picture enlarged four times,
    // through tesseract with Args (languages, page mode). Empty with Why set when it fails.
    QString ReadScreen(const QRect &Area, const QStringList &Args, QString &Why) const;

    // Input as a user gives it, through the XTEST extension to the focused window.
    bool Key(const QString &KeySym) const;
    bool Click(const QString &Window, int X, int Y) const;

private:
    bool MakeDirectories();
    // Waits until a window manager has set up the root window; Manager is for the message.
    bool WaitForManager(QProcess *Manager, const QString &Name);
    // The X display a compositor names in its log (the first group of Pattern), waiting for it;
    // empty, with the reason in Why, when it names none.
    QString DisplayFromLog(QProcess *Compositor, const QString &Pattern, const QString &Name);

    std::unique_ptr<QTemporaryDir> FDir;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
    QString FDisplay;
    QString FWayland;
    QString FXauthority;
    QString FBus;
    QString FWhy;
    mutable int FShots = 0; // names the pictures ReadScreen takes, so none is read twice
};
