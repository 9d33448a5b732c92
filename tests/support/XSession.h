#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "Screen.h"

// An X display of the test's own: Xvfb on a free display number with openbox on it, or the
// XWayland of a headless mutter Wayland session; and private home, configuration and runtime
// directories. Every process it starts is ended by its id when the session is destroyed,
// newest first, however the test ended.
class TXSession : public TXScreen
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
    // Starts a window manager, "openbox", "twm" or "kwin_x11" (on the session's bus, which it is
    // started for), and waits until it has taken the screen; null with Why() set when it does
    // not come up. End() stops it. kwin reads its settings from the session's configuration
    // directory (kwinrc).
    QProcess *StartManager(const QString &Name);
    // Starts a session bus of this session's own, which its programs are then given; false with
    // Why() set when it does not come up.
    bool StartBus();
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
    // The session's XDG_RUNTIME_DIR, which its programs also see as /run/user/<uid> where a
    // mount namespace can be made: where a program started here keeps its single-instance lock.
    QString RuntimeDir() const;
    // Whether programs started here get a mount namespace of their own (as root, or in an
    // unprivileged user namespace).
    static bool Isolates();
    // How the programs of different sessions keep their locks apart: in namespaces of their
    // own; without, in each session's XDG_RUNTIME_DIR, where the user has no /run/user/<uid>;
    // else not at all, all in the user's /run/user/<uid>, where test programs take turns.
    enum class ELockPlaces { Namespace, Session, Shared };
    static ELockPlaces LockPlaces();
    // The lock's directory as a program started here names it.
    QString LockDir() const;
    // Where the locks are shared, waits until no other test program of the user starts
    // programs that keep one, and holds the turn until this test program ends. Launch takes it
    // too.
    static void KeepApart();

    // The environment for programs on this display; C.UTF-8 so tools print UTF-8 as it is.
    QProcessEnvironment Environment() const override;

    // Starts a long-running program on this display, where it can be in a mount namespace of
    // its own that shows the session's runtime directory as /run/user/<uid>; the session owns
    // it.
    QProcess *Launch(const QString &Program, const QStringList &Args = {});
    // Isolate false starts it in the test's own mount namespace: for programs that keep no lock
    // there, such as Wine's, whose server must be one for all the prefix's programs.
    QProcess *Launch(const QString &Program, const QStringList &Args,
                     const QProcessEnvironment &Env, bool Isolate = true);
    // Ends a program started by Launch, if it still runs, and forgets it.
    void End(QProcess *Process);

protected:
    QString ScratchDir() const override;

private:
    bool MakeDirectories();
    // The environment a Wayland compositor starts in, with the X socket directory that its
    // XWayland needs made first.
    QProcessEnvironment CompositorEnvironment() const;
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
};
