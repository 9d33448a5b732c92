#include "XSession.h"

#include "MountNamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The first line a program prints, trimmed, once it comes; none if the program ends or the time
// passes first, with Missing and its error output in Why.
std::optional<QByteArray> FirstLine(QProcess &Process, int TimeoutMs, const QString &Missing,
                                    QString &Why)
{
    QByteArray Out;
    (void)QTest::qWaitFor(
        [&] {
            Out += Process.readAllStandardOutput();
            return Out.contains('\n') || Process.state() != QProcess::Running;
        },
        TimeoutMs);
    if (!Out.contains('\n')) {
        Why = Missing + QString::fromLocal8Bit(Process.readAllStandardError());
        return std::nullopt;
    }
    return Out.trimmed();
}

} // namespace

TXSession::TXSession() = default;

TXSession::~TXSession()
{
    // Clients first, the server last, so nothing dies of a lost display before it is ended.
    while (!FProcesses.empty()) {
        EndProcess(*FProcesses.back());
        FProcesses.pop_back();
    }
}

QString TXSession::ScratchDir() const
{
    return FDir ? FDir->path() : QString();
}

QString TXSession::RuntimeDir() const
{
    return FDir ? FDir->filePath(QStringLiteral("runtime")) : QString();
}

QProcessEnvironment TXSession::Environment() const
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const char *Name :
         {"WAYLAND_DISPLAY", "XAUTHORITY", "DESKTOP_STARTUP_ID", "SESSION_MANAGER",
          "DBUS_SESSION_BUS_ADDRESS", "QT_IM_MODULE", "XMODIFIERS", "QT_SCALE_FACTOR",
          "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "LANGUAGE", "LANG"})
        Env.remove(QString::fromLatin1(Name));
    Env.insert(QStringLiteral("DISPLAY"), FDisplay);
    if (FWayland.isEmpty()) {
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        // As a Wayland desktop session starts its programs: the choice is the program's.
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        Env.insert(QStringLiteral("WAYLAND_DISPLAY"), FWayland);
        if (!FXauthority.isEmpty())
            Env.insert(QStringLiteral("XAUTHORITY"), FXauthority);
    }
    if (!FBus.isEmpty())
        Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FBus);
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (FDir) {
        Env.insert(QStringLiteral("HOME"), FDir->filePath(QStringLiteral("home")));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir->filePath(QStringLiteral("config")));
        Env.insert(QStringLiteral("XDG_CACHE_HOME"), FDir->filePath(QStringLiteral("cache")));
        Env.insert(QStringLiteral("XDG_DATA_HOME"), FDir->filePath(QStringLiteral("data")));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
    }
    return Env;
}

bool TXSession::Start()
{
    return StartServer() && StartManager(QStringLiteral("openbox"));
}

bool TXSession::StartServer(const QString &Size)
{
    if (const QString Missing = MissingTools({QStringLiteral("Xvfb"), QStringLiteral("openbox"),
                                              QStringLiteral("xdotool"), QStringLiteral("xprop"),
                                              QStringLiteral("xwininfo")});
        !Missing.isEmpty()) {
        FWhy = Missing;
        return false;
    }
    if (!MakeDirectories())
        return false;

    // The server picks a free display number itself and writes it to its standard output, so
    // tests running side by side never race for one.
    QProcess *Server =
        Launch(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                Size + QStringLiteral("x24"),
                // Without it a server that resets as its last client leaves can miss the
                // signal that ends it.
                QStringLiteral("-noreset")});
    if (!Server)
        return false;
    const std::optional<QByteArray> Number =
        FirstLine(*Server, 15000, QStringLiteral("Xvfb gave no display number: "), FWhy);
    if (!Number)
        return false;
    FDisplay = QLatin1Char(':') + QString::fromLatin1(*Number);
    return true;
}

QProcess *TXSession::StartManager(const QString &Name)
{
    if (Name == QLatin1String("twm")) {
        if (const QString Missing = MissingTools({Name}); !Missing.isEmpty()) {
            FWhy = Missing;
            return nullptr;
        }
        // By default twm lets the user place each new window by hand, and in a UTF-8 locale
        // it wants a font set this server lacks.
        const QString Rc = FDir->filePath(QStringLiteral("twmrc"));
        QFile File(Rc);
        if (!File.open(QIODevice::WriteOnly) ||
            File.write("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n") < 0) {
            FWhy = QStringLiteral("cannot write ") + Rc;
            return nullptr;
        }
        File.close();
        QProcessEnvironment Env = Environment();
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        QProcess *Wm = Launch(Name, {QStringLiteral("-f"), Rc}, Env);
        // twm sets none of the EWMH properties; it has taken the screen when it redirects the
        // root window's children.
        const auto Up = [&] {
            return Run(QStringLiteral("xwininfo"),
                       {QStringLiteral("-root"), QStringLiteral("-events")})
                .Text()
                .contains(QStringLiteral("SubstructureRedirect"));
        };
        if (Wm &&
            !QTest::qWaitFor([&] { return Wm->state() != QProcess::Running || Up(); }, 15000)) {
            FWhy = QStringLiteral("twm did not come up on ") + FDisplay;
            return nullptr;
        }
        if (Wm && Wm->state() != QProcess::Running) {
            FWhy =
                QStringLiteral("twm ended: ") + QString::fromLocal8Bit(Wm->readAllStandardError());
            return nullptr;
        }
        return Wm;
    }
    if (Name == QLatin1String("kwin_x11")) {
        if (const QString Missing = MissingTools({Name, QStringLiteral("dbus-daemon")});
            !Missing.isEmpty()) {
            FWhy = Missing;
            return nullptr;
        }
        // It registers itself on the session bus, and waits for one.
        if (FBus.isEmpty() && !StartBus())
            return nullptr;
        QProcess *Wm = Launch(Name, {});
        // It sets no work area of its own until a panel or a screen change asks for one.
        const auto Up = [&] {
            const QString Root = Run(QStringLiteral("xprop"), {QStringLiteral("-root")}).Text();
            return Root.contains(QStringLiteral("_NET_SUPPORTING_WM_CHECK(WINDOW)")) &&
                   Root.contains(QStringLiteral("_NET_NUMBER_OF_DESKTOPS(CARDINAL)")) &&
                   Root.contains(QStringLiteral("_NET_SUPPORTED(ATOM)"));
        };
        if (Wm &&
            !QTest::qWaitFor([&] { return Wm->state() != QProcess::Running || Up(); }, 60000)) {
            FWhy = QStringLiteral("kwin_x11 did not come up on ") + FDisplay;
            return nullptr;
        }
        if (Wm && Wm->state() != QProcess::Running) {
            FWhy = QStringLiteral("kwin_x11 ended: ") +
                   QString::fromLocal8Bit(Wm->readAllStandardError());
            return nullptr;
        }
        return Wm;
    }
    QProcess *Wm = Launch(Name, {QStringLiteral("--sm-disable")});
    return Wm && WaitForManager(Wm, Name) ? Wm : nullptr;
}

bool TXSession::MakeDirectories()
{
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        FWhy = QStringLiteral("no temporary directory: ") + FDir->errorString();
        return false;
    }
    for (const char *Sub : {"home", "config", "cache", "data", "runtime"}) {
        const QString Path = FDir->filePath(QString::fromLatin1(Sub));
        QDir().mkpath(Path);
        // Qt and the lock both expect a runtime directory only its owner can enter.
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return true;
}

bool TXSession::WaitForManager(QProcess *Manager, const QString &Name)
{
    // The supporting-window check goes up early in a manager's start (openbox's at least); a
    // window mapped before the manager has set up its screen (work area, client list) was now
    // and then never managed, and so never shown.
    const auto Up = [&] {
        const QString Root = Run(QStringLiteral("xprop"), {QStringLiteral("-root")}).Text();
        return Root.contains(QStringLiteral("_NET_SUPPORTING_WM_CHECK(WINDOW)")) &&
               Root.contains(QStringLiteral("_NET_WORKAREA(CARDINAL)")) &&
               Root.contains(QStringLiteral("_NET_CLIENT_LIST(WINDOW)"));
    };
    const bool Ready =
        QTest::qWaitFor([&] { return Manager->state() != QProcess::Running || Up(); }, 15000);
    if (!Ready || Manager->state() != QProcess::Running) {
        Manager->waitForFinished(1000);
        FWhy = QStringLiteral("%1 did not come up on %2 (state %3, status %4): %5")
                   .arg(Name, FDisplay)
                   .arg(Manager->state())
                   .arg(Manager->exitCode())
                   .arg(QString::fromLocal8Bit(Manager->readAllStandardOutput() +
                                               Manager->readAllStandardError()));
        return false;
    }
    return true;
}

QString TXSession::DisplayFromLog(QProcess *Compositor, const QString &Pattern, const QString &Name)
{
    const QRegularExpression Named(Pattern);
    QByteArray Log;
    QString Number;
    (void)QTest::qWaitFor(
        [&] {
            Log += Compositor->readAllStandardOutput() + Compositor->readAllStandardError();
            Number = Named.match(QString::fromLocal8Bit(Log)).captured(1);
            return !Number.isEmpty() || Compositor->state() != QProcess::Running;
        },
        20000);
    if (Number.isEmpty())
        FWhy = Name + QStringLiteral(" named no X display: ") + QString::fromLocal8Bit(Log);
    return Number;
}

bool TXSession::StartMutter()
{
    if (const QString Missing = MissingTools(
            {QStringLiteral("mutter"), QStringLiteral("Xwayland"), QStringLiteral("dbus-daemon"),
             QStringLiteral("xdotool"), QStringLiteral("xprop"), QStringLiteral("xwininfo")});
        !Missing.isEmpty()) {
        FWhy = Missing;
        return false;
    }
    if (!MakeDirectories())
        return false;

    // mutter registers its services on the session's bus.
    if (!StartBus())
        return false;

    // The socket lives in the private runtime directory, so its name cannot clash.
    const QString Socket = QStringLiteral("wayland-stopwatch");
    const QProcessEnvironment Env = CompositorEnvironment();
    QProcess *Mutter = Launch(QStringLiteral("mutter"),
                              {QStringLiteral("--wayland"), QStringLiteral("--headless"),
                               QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"),
                               QStringLiteral("--wayland-display"), Socket},
                              Env);
    if (!Mutter)
        return false;
    // mutter picks a free X display for XWayland itself and says which in its log.
    const QString Number = DisplayFromLog(
        Mutter, QStringLiteral("Using public X11 display (:\\d+)"), QStringLiteral("mutter"));
    if (Number.isEmpty())
        return false;
    // XWayland lets in only clients with the cookie that mutter writes for it; the newest
    // file is this start's.
    const QFileInfoList Cookies = QDir(RuntimeDir())
                                      .entryInfoList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                     QDir::Files | QDir::Hidden, QDir::Time);
    if (Cookies.isEmpty()) {
        FWhy = QStringLiteral("mutter left no XWayland cookie in ") + RuntimeDir();
        return false;
    }
    FDisplay = Number;
    FXauthority = Cookies.first().absoluteFilePath();
    FWayland = Socket;
    return WaitForManager(Mutter, QStringLiteral("mutter"));
}

bool TXSession::StartBus()
{
    // It ends with the session, which dbus-run-session's child would not.
    QProcess *Bus = Launch(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!Bus)
        return false;
    const std::optional<QByteArray> Address =
        FirstLine(*Bus, 10000, QStringLiteral("dbus-daemon gave no address: "), FWhy);
    if (!Address)
        return false;
    FBus = QString::fromLatin1(*Address);
    return true;
}

QProcessEnvironment TXSession::CompositorEnvironment() const
{
    // X servers make their socket directory as they start; compositors only check it and give
    // up on XWayland when it is missing or not writable by all, as on a fresh machine.
    const QByteArray Sockets = QByteArrayLiteral("/tmp/.X11-unix");
    if (::mkdir(Sockets.constData(), 01777) == 0)
        ::chmod(Sockets.constData(), 01777);
    QProcessEnvironment Env = Environment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return Env;
}

bool TXSession::StartWeston()
{
    if (const QString Missing = MissingTools({QStringLiteral("weston"), QStringLiteral("Xwayland"),
                                              QStringLiteral("xdotool"), QStringLiteral("xprop")});
        !Missing.isEmpty()) {
        FWhy = Missing;
        return false;
    }
    if (!MakeDirectories())
        return false;
    const QString Socket = QStringLiteral("wayland-stopwatch");
    const QProcessEnvironment Env = CompositorEnvironment();
    QProcess *Weston =
        Launch(QStringLiteral("weston"),
               {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                QStringLiteral("--socket=") + Socket, QStringLiteral("--xwayland")},
               Env);
    if (!Weston)
        return false;
    // weston picks a free X display itself and says which in its log.
    const QString Number = DisplayFromLog(
        Weston, QStringLiteral("xserver listening on display (:\\d+)"), QStringLiteral("weston"));
    if (Number.isEmpty())
        return false;
    FDisplay = Number;
    FWayland = Socket;
    return true;
}

QProcess *TXSession::Launch(const QString &Program, const QStringList &Args)
{
    return Launch(Program, Args, Environment());
}

bool TXSession::Isolates()
{
    // Once for the test program: whether a child can be given the private places, tried with
    // the same steps as every program then.
    static const bool Can = [] {
        QTemporaryDir Scratch;
        if (!Scratch.isValid())
            return false;
        const TPrivateLocks Locks(QFile::encodeName(Scratch.path()).toStdString(),
                                  QFile::encodeName(Scratch.path()).toStdString());
        QProcess Probe;
        Probe.setChildProcessModifier([&Locks] { Locks.Enter(); });
        Probe.start(QStringLiteral("/bin/true"), {});
        return Probe.waitForFinished(10000) && Probe.exitStatus() == QProcess::NormalExit &&
               Probe.exitCode() == 0;
    }();
    return Can;
}

TXSession::ELockPlaces TXSession::LockPlaces()
{
    if (Isolates())
        return ELockPlaces::Namespace;
    struct stat Info {
    };
    const QByteArray Own = "/run/user/" + QByteArray::number(::geteuid());
    return ::stat(Own.constData(), &Info) == 0 && S_ISDIR(Info.st_mode) ? ELockPlaces::Shared
                                                                        : ELockPlaces::Session;
}

QString TXSession::LockDir() const
{
    return LockPlaces() == ELockPlaces::Session
               ? RuntimeDir()
               : QStringLiteral("/run/user/") + QString::number(::geteuid());
}

void TXSession::KeepApart()
{
    // Held until the test program ends, when the kernel lets it go.
    static const int Held = [] {
        const QByteArray Path =
            "/run/user/" + QByteArray::number(::geteuid()) + "/stopwatch-tests.lock";
        const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd >= 0)
            while (::flock(Fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        return Fd;
    }();
    (void)Held;
}

QProcess *TXSession::Launch(const QString &Program, const QStringList &Args,
                            const QProcessEnvironment &Env, bool Isolate)
{
    auto Process = std::make_unique<QProcess>();
    Process->setProcessEnvironment(Env);
    // The program keeps its single-instance lock in /run/user/<uid> whatever the environment
    // says, where that exists, so tests side by side would meet each other's locks (and a real
    // copy's). Where a mount namespace can be made, each program runs in one of its own where
    // that directory is the session's runtime directory: the programs of one session meet,
    // those of others never do. Without one, the private XDG_RUNTIME_DIR of the session keeps
    // them apart where the user has no /run/user/<uid>; where the user has one, test programs
    // take turns. All is prepared before the fork.
    if (Isolate && FDir && LockPlaces() == ELockPlaces::Shared)
        KeepApart();
    Isolate = Isolate && FDir != nullptr && Isolates();
    std::optional<TPrivateLocks> Locks;
    if (Isolate)
        Locks.emplace(QFile::encodeName(FDir->path()).toStdString(),
                      QFile::encodeName(RuntimeDir()).toStdString());
    Process->setChildProcessModifier([Locks] {
        // Should the test itself crash or be killed, nothing it started outlives it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (Locks)
            Locks->Enter();
    });
    Process->start(Program, Args);
    if (!Process->waitForStarted(10000)) {
        FWhy = QStringLiteral("cannot start %1: %2").arg(Program, Process->errorString());
        return nullptr;
    }
    FProcesses.push_back(std::move(Process));
    return FProcesses.back().get();
}

void TXSession::End(QProcess *Process)
{
    for (auto It = FProcesses.begin(); It != FProcesses.end(); ++It)
        if (It->get() == Process) {
            EndProcess(**It);
            FProcesses.erase(It);
            return;
        }
}
