#include "XSession.h"

#include "MountNamespace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

double BootSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_BOOTTIME, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

QString PackageOf(const QString &Tool)
{
    static const QHash<QString, QString> Packages{
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("openbox"), QStringLiteral("openbox")},
        {QStringLiteral("twm"), QStringLiteral("twm")},
        {QStringLiteral("xrandr"), QStringLiteral("x11-xserver-utils")},
        {QStringLiteral("xdotool"), QStringLiteral("xdotool")},
        {QStringLiteral("xprop"), QStringLiteral("x11-utils")},
        {QStringLiteral("xwininfo"), QStringLiteral("x11-utils")},
        {QStringLiteral("xclip"), QStringLiteral("xclip")},
        {QStringLiteral("tint2"), QStringLiteral("tint2")},
        {QStringLiteral("mutter"), QStringLiteral("mutter")},
        {QStringLiteral("Xwayland"), QStringLiteral("xwayland")},
        {QStringLiteral("weston"), QStringLiteral("weston")},
        {QStringLiteral("xterm"), QStringLiteral("xterm")},
        {QStringLiteral("dbus-daemon"), QStringLiteral("dbus")},
        {QStringLiteral("dbus-launch"), QStringLiteral("dbus-x11")},
        {QStringLiteral("import"), QStringLiteral("imagemagick")},
        {QStringLiteral("convert"), QStringLiteral("imagemagick")},
        {QStringLiteral("tesseract"), QStringLiteral("tesseract-ocr tesseract-ocr-rus")},
        {QStringLiteral("cpack"), QStringLiteral("cmake")},
        {QStringLiteral("dpkg-deb"), QStringLiteral("dpkg")},
        {QStringLiteral("dpkg-shlibdeps"), QStringLiteral("dpkg-dev")},
        {QStringLiteral("apt-get"), QStringLiteral("apt")},
        {QStringLiteral("lintian"), QStringLiteral("lintian")},
        {QStringLiteral("hardening-check"), QStringLiteral("devscripts")},
        {QStringLiteral("makensis"), QStringLiteral("nsis")},
    };
    return Packages.value(Tool, Tool);
}

QString MissingTools(const QStringList &Tools)
{
    QStringList Missing;
    for (const QString &Tool : Tools)
        if (QStandardPaths::findExecutable(Tool).isEmpty())
            Missing << QStringLiteral("%1 (Debian package %2)").arg(Tool, PackageOf(Tool));
    if (Missing.isEmpty())
        return QString();
    return QStringLiteral("not installed: ") + Missing.join(QStringLiteral(", ")) +
           QStringLiteral("; ./setup.sh installs them");
}

namespace
{

void EndProcess(QProcess &Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    Process.terminate();
    if (!Process.waitForFinished(3000)) {
        Process.kill();
        Process.waitForFinished(3000);
    }
}

QString Field(const QString &Text, const QString &Label)
{
    const QRegularExpression Line(QStringLiteral("^\\s*") + QRegularExpression::escape(Label) +
                                      QStringLiteral(":\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    return Line.match(Text).captured(1).trimmed();
}

} // namespace

TRun RunTool(const QString &Tool, const QStringList &Args, int TimeoutMs,
             const QProcessEnvironment &Env)
{
    TRun Result;
    const QString Command = Tool + QLatin1Char(' ') + Args.join(QLatin1Char(' '));
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.start(Tool, Args);
    if (!Process.waitForStarted(10000)) {
        Result.Why = QStringLiteral("cannot run %1 (%2); Debian package %3")
                         .arg(Command, Process.errorString(), PackageOf(Tool));
        return Result;
    }
    if (!Process.waitForFinished(TimeoutMs)) {
        EndProcess(Process);
        Result.Why = QStringLiteral("%1 did not end within %2 ms").arg(Command).arg(TimeoutMs);
        return Result;
    }
    Result.Out = Process.readAllStandardOutput();
    Result.Err = Process.readAllStandardError();
    Result.ExitCode = Process.exitCode();
    Result.Ok = Process.exitStatus() == QProcess::NormalExit && Result.ExitCode == 0;
    if (!Result.Ok)
        Result.Why = QStringLiteral("%1 failed with status %2: %3")
                         .arg(Command)
                         .arg(Result.ExitCode)
                         .arg(QString::fromLocal8Bit(Result.Err).trimmed());
    return Result;
}

TXSession::TXSession() = default;

TXSession::~TXSession()
{
    // Clients first, the server last, so nothing dies of a lost display before it is ended.
    while (!FProcesses.empty()) {
        EndProcess(*FProcesses.back());
        FProcesses.pop_back();
    }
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
    QByteArray Number;
    (void)QTest::qWaitFor(
        [&] {
            Number += Server->readAllStandardOutput();
            return Number.contains('\n') || Server->state() != QProcess::Running;
        },
        15000);
    if (!Number.contains('\n')) {
        FWhy = QStringLiteral("Xvfb gave no display number: ") +
               QString::fromLocal8Bit(Server->readAllStandardError());
        return false;
    }
    FDisplay = QLatin1Char(':') + QString::fromLatin1(Number.trimmed());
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
    for (const char *Sub : {"home", "config", "cache", "data", "runtime", "nolocks"}) {
        const QString Path = FDir->filePath(QString::fromLatin1(Sub));
        QDir().mkpath(Path);
        // Qt and the lock both expect a runtime directory only its owner can enter.
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the session's programs see as /run/user (or /run where there is none): the user's
    // own directory in it is the session's runtime directory, as the login manager would make
    // it. A mount point only; see Launch.
    const QString Users = FDir->filePath(QStringLiteral("users"));
    const QString Own = Users + QStringLiteral("/user/") + QString::number(::geteuid());
    QDir().mkpath(Own);
    const auto Open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(Users, Open);
    QFile::setPermissions(Users + QStringLiteral("/user"), Open);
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

    // A bus of the session's own: mutter registers its services there, and it ends with the
    // session, which dbus-run-session's child would not.
    QProcess *Bus = Launch(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!Bus)
        return false;
    QByteArray Address;
    (void)QTest::qWaitFor(
        [&] {
            Address += Bus->readAllStandardOutput();
            return Address.contains('\n') || Bus->state() != QProcess::Running;
        },
        10000);
    if (!Address.contains('\n')) {
        FWhy = QStringLiteral("dbus-daemon gave no address: ") +
               QString::fromLocal8Bit(Bus->readAllStandardError());
        return false;
    }
    FBus = QString::fromLatin1(Address.trimmed());

    // X servers make their socket directory as they start; mutter only checks it and gives up
    // on XWayland when it is missing or not writable by all, as on a fresh machine.
    const QByteArray Sockets = QByteArrayLiteral("/tmp/.X11-unix");
    if (::mkdir(Sockets.constData(), 01777) == 0)
        ::chmod(Sockets.constData(), 01777);

    // The socket lives in the private runtime directory, so its name cannot clash.
    const QString Socket = QStringLiteral("wayland-stopwatch");
    QProcessEnvironment Env = Environment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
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
    // As for mutter: the X socket directory must be there for XWayland.
    const QByteArray Sockets = QByteArrayLiteral("/tmp/.X11-unix");
    if (::mkdir(Sockets.constData(), 01777) == 0)
        ::chmod(Sockets.constData(), 01777);
    const QString Socket = QStringLiteral("wayland-stopwatch");
    QProcessEnvironment Env = Environment();
    Env.remove(QStringLiteral("DISPLAY"));
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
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

QProcess *TXSession::Launch(const QString &Program, const QStringList &Args,
                            const QProcessEnvironment &Env, bool Isolate)
{
    auto Process = std::make_unique<QProcess>();
    Process->setProcessEnvironment(Env);
    // The program keeps its single-instance lock in /run/user/<uid> whatever the environment
    // says, so tests side by side would meet each other's locks (and a real copy's). Each
    // program runs in a mount namespace of its own where that directory is the session's
    // runtime directory: the programs of one session meet, those of others never do. Without
    // root a user namespace gives the right to mount. All is prepared before the fork.
    Isolate = Isolate && FDir != nullptr;
    const bool HasRunUser = QFileInfo(QStringLiteral("/run/user")).isDir();
    const QByteArray Users =
        Isolate ? QFile::encodeName(FDir->filePath(QStringLiteral("users"))) : QByteArray();
    const QByteArray Over = HasRunUser ? QByteArrayLiteral("/run/user") : QByteArrayLiteral("/run");
    const QByteArray Source = HasRunUser ? Users + "/user" : Users;
    const QByteArray OwnDir = "/run/user/" + QByteArray::number(::geteuid());
    const QByteArray Runtime = QFile::encodeName(RuntimeDir());
    // Where a copy started without a runtime directory keeps its lock, in the home that the
    // user database names; hidden as well when it is there, since a lock there counts too.
    const passwd *Me = ::getpwuid(::geteuid());
    const QByteArray HomeLocks =
        Me ? QByteArray(Me->pw_dir) + "/.io.github.sekundomer.stopwatch" : QByteArray();
    const bool HideHomeLocks =
        Isolate && !HomeLocks.isEmpty() && QFileInfo(QFile::decodeName(HomeLocks)).isDir();
    const QByteArray NoLocks =
        Isolate ? QFile::encodeName(FDir->filePath(QStringLiteral("nolocks"))) : QByteArray();
    const TMountNamespace Namespace;
    Process->setChildProcessModifier([=] {
        // Should the test itself crash or be killed, nothing it started outlives it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!Isolate)
            return;
        Namespace.Enter("a mount namespace for the session (needs root or user namespaces)");
        if (::mount(Source.constData(), Over.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(Runtime.constData(), OwnDir.constData(), nullptr, MS_BIND, nullptr) != 0)
            TMountNamespace::Die("the session's /run/user");
        if (HideHomeLocks &&
            ::mount(NoLocks.constData(), HomeLocks.constData(), nullptr, MS_BIND, nullptr) != 0)
            TMountNamespace::Die("the home's locks");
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

TRun TXSession::Run(const QString &Tool, const QStringList &Args, int TimeoutMs) const
{
    return RunTool(Tool, Args, TimeoutMs, Environment());
}

QStringList TXSession::Windows(qint64 Pid, const QString &NameRegex) const
{
    // Exits with 1 when nothing matches, which is an answer here, not a failure.
    const TRun Found =
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(Pid), QStringLiteral("--name"), NameRegex});
    return Found.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TXSession::WaitForWindow(qint64 Pid, const QString &NameRegex, int TimeoutMs) const
{
    QString Found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList All = Windows(Pid, NameRegex);
            Found = All.value(0);
            return !Found.isEmpty();
        },
        TimeoutMs);
    return Found;
}

QString TXSession::Property(const QString &Window, const QString &Name) const
{
    const TRun Got = Run(QStringLiteral("xprop"),
                         {QStringLiteral("-notype"), QStringLiteral("-id"), Window, Name});
    const QString Text = Got.Text();
    // An empty list prints as "NAME = ", which the trimming has cut to "NAME =".
    const QString Prefix = Name + QStringLiteral(" =");
    if (!Got.Ok || !Text.startsWith(Prefix))
        return QString();
    QString Value = Text.mid(Prefix.size()).trimmed();
    if (Value.size() >= 2 && Value.startsWith(QLatin1Char('"')) &&
        Value.endsWith(QLatin1Char('"')) && !Value.contains(QStringLiteral("\", \"")))
        Value = Value.mid(1, Value.size() - 2);
    return Value;
}

QRect TXSession::Geometry(const QString &Window) const
{
    const TRun Info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Window});
    const QString Text = QString::fromUtf8(Info.Out);
    if (!Info.Ok || Field(Text, QStringLiteral("Map State")) != QStringLiteral("IsViewable"))
        return QRect();
    return QRect(Field(Text, QStringLiteral("Absolute upper-left X")).toInt(),
                 Field(Text, QStringLiteral("Absolute upper-left Y")).toInt(),
                 Field(Text, QStringLiteral("Width")).toInt(),
                 Field(Text, QStringLiteral("Height")).toInt());
}

QRect TXSession::FrameGeometry(const QString &Window) const
{
    // The frame is the window's ancestor just below the root, however deep the manager nests.
    const QRegularExpression Parent(
        QStringLiteral("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?"));
    QString Outer = Window;
    for (int Depth = 0; Depth < 8; ++Depth) {
        const QRegularExpressionMatch Up = Parent.match(
            Run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), Outer})
                .Text());
        if (!Up.hasMatch())
            return QRect();
        if (!Up.captured(2).isEmpty())
            return Geometry(Outer);
        Outer = Up.captured(1);
    }
    return QRect();
}

QRect TXSession::RootGeometry() const
{
    const TRun Info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QString Text = QString::fromUtf8(Info.Out);
    return QRect(0, 0, Field(Text, QStringLiteral("Width")).toInt(),
                 Field(Text, QStringLiteral("Height")).toInt());
}

QString TXSession::ActiveWindow() const
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).Text();
}

QStringList TXSession::Stacking() const
{
    const TRun Got = Run(QStringLiteral("xprop"),
                         {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList Ids;
    const QString Text = Got.Text();
    const int Hash = Text.indexOf(QLatin1Char('#'));
    if (!Got.Ok || Hash < 0)
        return Ids;
    for (const QString &Hex : Text.mid(Hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const qulonglong Id = Hex.trimmed().toULongLong(&Ok, 16);
        if (Ok)
            Ids << QString::number(Id);
    }
    return Ids;
}

bool TXSession::StackedAbove(const QString &Upper, const QString &Lower) const
{
    const QStringList Order = Stacking();
    const qsizetype Up = Order.indexOf(Upper);
    const qsizetype Low = Order.indexOf(Lower);
    return Up >= 0 && Low >= 0 && Up > Low;
}

bool TXSession::Picture(const QRect &Area, const QString &File, int Percent, QString &Why) const
{
    const QString Screen = File + QStringLiteral(".screen.png");
    const TRun Grab =
        Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), Screen});
    if (!Grab.Ok) {
        Why = Grab.Why;
        return false;
    }
    const TRun Cut =
        Run(QStringLiteral("convert"),
            {Screen, QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4")
                 .arg(Area.width())
                 .arg(Area.height())
                 .arg(Area.x())
                 .arg(Area.y()),
             QStringLiteral("+repage"), QStringLiteral("-filter"), QStringLiteral("Lanczos"),
             QStringLiteral("-resize"), QStringLiteral("%1%").arg(Percent), File});
    if (!Cut.Ok) {
        Why = Cut.Why;
        return false;
    }
    return true;
}

QString TXSession::ReadScreen(const QRect &Area, const QStringList &Args, QString &Why) const
{
    const QString Shot = FDir->filePath(QStringLiteral("read-%1.png").arg(++FShots));
    if (!Picture(Area, Shot, 400, Why))
        return QString();
    const TRun Ocr =
        Run(QStringLiteral("tesseract"), QStringList{Shot, QStringLiteral("-")} + Args, 60000);
    if (!Ocr.Ok)
        Why = Ocr.Why;
    return QString::fromUtf8(Ocr.Out);
}

bool TXSession::Key(const QString &KeySym) const
{
    // No --window: that would send a synthetic event past the window manager's key bindings.
    return Run(QStringLiteral("xdotool"), {QStringLiteral("key"), KeySym}).Ok;
}

bool TXSession::Click(const QString &Window, int X, int Y) const
{
    // No --sync: it waits for ever when the pointer is already there. The server handles the
    // move before the click anyway.
    return Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                           Window, QString::number(X), QString::number(Y)})
               .Ok &&
           Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}).Ok;
}
