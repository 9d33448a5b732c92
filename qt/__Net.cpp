#include "qt/__Net.h"

#include <QMessageBox>
#include <QScreen>

#include "qt/StartWatch.h"
#include "qt/WindowGone.h"

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#else
#error "No single-instance guard for this platform: the Windows edition has its own"
#endif

namespace
{

// The directory the program makes for its locks in the home of a user who has no runtime
// directory from the login manager.
constexpr const char *OwnDirName = ".io.github.sekundomer.stopwatch";

// An open directory, closed when it goes.
class TDir
{
public:
    explicit TDir(int Fd = -1) : FFd(Fd) {}
    ~TDir()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDir(const TDir &) = delete;
    TDir &operator=(const TDir &) = delete;
    TDir(TDir &&Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
    int Fd() const { return FFd; }

private:
    int FFd;
};

std::string Reason(const std::string &Path, int Error)
{
    return Path + ": " + std::strerror(Error);
}

// For a name that would not open without following a link: says that a link is there, which
// the system's reason alone ("Not a directory", "Too many levels of symbolic links") hides.
std::string Refused(int Parent, const std::string &Name, const std::string &Path, int Error)
{
    struct stat St;
    const bool Link = (Error == ELOOP || Error == ENOTDIR) &&
                      ::fstatat(Parent, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(St.st_mode);
    return Reason(Path, Error) + (Link ? " (символическая ссылка)" : "");
}

// Only its owner may enter, list or change it: nobody else can plant, remove or watch a lock.
bool PrivateTo(const struct stat &St, uid_t Uid)
{
    return S_ISDIR(St.st_mode) && St.st_uid == Uid && (St.st_mode & 077) == 0;
}

// Opens Name under Parent (or the absolute Name) as a directory, never through a link in its
// last part, and checks who may use it. Failure is set when it is unusable, and Missing when
// there is nothing of that name.
TDir OpenPrivateDir(int Parent, const std::string &Name, const std::string &Path, uid_t Uid,
                    std::string &Failure, bool *Missing = nullptr)
{
    TDir Dir(::openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (Dir.Fd() < 0) {
        const int Error = errno;
        if (Missing)
            *Missing = Error == ENOENT;
        Failure = Refused(Parent, Name, Path, Error);
        return TDir();
    }
    struct stat St;
    if (::fstat(Dir.Fd(), &St) != 0) {
        Failure = Reason(Path, errno);
        return TDir();
    }
    if (!PrivateTo(St, Uid)) {
        char Mode[8];
        std::snprintf(Mode, sizeof Mode, "%03o", unsigned(St.st_mode & 07777));
        Failure = Path + ": не закрытый каталог этого пользователя (владелец " +
                  std::to_string(St.st_uid) + ", права " + Mode + ")";
        return TDir();
    }
    return Dir;
}

// The user's home from the user database, not from HOME, which su and sudo may pass on from
// another user.
std::string HomeOf(uid_t Uid, std::string &Failure)
{
    long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buffer(Size > 0 ? std::size_t(Size) : 16384);
    passwd Entry;
    passwd *Found = nullptr;
    int Error;
    while ((Error = ::getpwuid_r(Uid, &Entry, Buffer.data(), Buffer.size(), &Found)) == ERANGE)
        Buffer.resize(Buffer.size() * 2);
    if (!Found || !Entry.pw_dir || Entry.pw_dir[0] != '/') {
        Failure = "uid " + std::to_string(Uid) + ": " +
                  (Error ? std::strerror(Error) : "нет домашнего каталога в базе пользователей");
        return {};
    }
    return Entry.pw_dir;
}

// The program's own directory in Home, made when Make says so. Failure is set when there is
// none that is the user's own and closed to others; Usable says whether Home itself is.
TDir LockDirIn(const std::string &Home, uid_t Uid, bool Make, std::string &Path,
               std::string &Failure, bool &Usable)
{
    Usable = false;
    TDir HomeDir(::open(Home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat St;
    if (HomeDir.Fd() < 0 || ::fstat(HomeDir.Fd(), &St) != 0) {
        Failure = Reason(Home, errno);
        return TDir();
    }
    // Others must not be able to put their own directory in the place of the program's.
    if (St.st_uid != Uid || (St.st_mode & 022) != 0) {
        Failure =
            Home + ": домашний каталог не принадлежит пользователю или открыт другим на запись";
        return TDir();
    }
    Usable = true;
    Path = (Home == "/" ? std::string() : Home) + "/" + OwnDirName;
    if (Make && ::mkdirat(HomeDir.Fd(), OwnDirName, 0700) != 0 && errno != EEXIST) {
        Failure = Reason(Path, errno);
        return TDir();
    }
    return OpenPrivateDir(HomeDir.Fd(), OwnDirName, Path, Uid, Failure);
}

// The program's own directory in the home that the user database names. Where that gives no
// usable home (nobody's /nonexistent, a container's uid without an entry), the one HOME names,
// under the same checks: only a directory of the user's own that nobody else may write serves.
TDir HomeLockDir(uid_t Uid, bool Make, std::string &Path, std::string &Failure)
{
    const std::string Home = HomeOf(Uid, Failure);
    bool Usable = false;
    if (!Home.empty()) {
        TDir Dir = LockDirIn(Home, Uid, Make, Path, Failure, Usable);
        // A usable home decides, whether or not the program's directory can be had there.
        if (Dir.Fd() >= 0 || Usable)
            return Dir;
    }
    const char *Given = std::getenv("HOME");
    if (!Given || Given[0] != '/' || Given == Home)
        return TDir();
    std::string GivenFailure;
    TDir Dir = LockDirIn(Given, Uid, Make, Path, GivenFailure, Usable);
    if (Dir.Fd() >= 0)
        Failure.clear();
    else
        Failure += "; " + GivenFailure;
    return Dir;
}

// Where this user's locks live. The runtime directory that the login manager (logind) makes
// for the user, /run/user/<uid>, whatever the environment says: it is the same for every
// session and shell of the user. Without one (no logind, as in containers and CI, or no session
// of the user), a private XDG_RUNTIME_DIR, then a directory of the program's own in the user's
// home. Each is checked to be the user's own and closed to others before anything is made there;
// a variable that names no such directory, as su and sudo may pass on from another user, is
// passed over.
TDir LockDir(uid_t Uid, std::string &Path, std::string &Failure, bool &InRuntime)
{
    Path = "/run/user/" + std::to_string(Uid);
    bool Missing = false;
    TDir Runtime = OpenPrivateDir(AT_FDCWD, Path, Path, Uid, Failure, &Missing);
    InRuntime = Runtime.Fd() >= 0;
    if (InRuntime || !Missing)
        return Runtime;
    // No login manager's directory: that is no failure, the others are the places then.
    const std::string NoRuntime = Failure;
    Failure.clear();
    if (const char *Given = std::getenv("XDG_RUNTIME_DIR"); Given && Given[0] == '/') {
        std::string Ignored;
        TDir Session = OpenPrivateDir(AT_FDCWD, Given, Given, Uid, Ignored);
        if (Session.Fd() >= 0) {
            Path = Given;
            return Session;
        }
    }
    TDir Home = HomeLockDir(Uid, true, Path, Failure);
    if (Home.Fd() < 0)
        Failure = NoRuntime + "; " + Failure;
    return Home;
}

// Opens File in Dir, never through a link, made when Create says so, and takes its lock. The
// descriptor of a lock taken is deliberately never closed: the kernel drops the lock when the
// process ends, a crash or SIGKILL included, so a stale lock file never blocks a later start.
TInstanceCheck TakeLock(int Dir, const std::string &File, const std::string &Path, uid_t Uid,
                        bool Create, std::string &Failure, int *Held = nullptr)
{
    // Read access is enough for flock, and an existing lock then opens even on a read-only
    // file system. O_NONBLOCK: a FIFO there must not hang the start.
    const int Fd =
        ::openat(Dir, File.c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (Create ? O_CREAT : 0), 0600);
    if (Fd < 0) {
        Failure = Refused(Dir, File, Path, errno);
        return TInstanceCheck::Failed;
    }
    struct stat St;
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || St.st_uid != Uid) {
        ::close(Fd);
        Failure = Path + ": не обычный файл этого пользователя";
        return TInstanceCheck::Failed;
    }
    int Result;
    do
        Result = ::flock(Fd, LOCK_EX | LOCK_NB);
    while (Result != 0 && errno == EINTR);
    if (Result == 0) {
        if (Held)
            *Held = Fd;
        return TInstanceCheck::First;
    }
    const int Error = errno;
    ::close(Fd);
    if (Error == EWOULDBLOCK)
        return TInstanceCheck::AlreadyRunning;
    Failure = Reason(Path, Error);
    return TInstanceCheck::Failed;
}

} // namespace

namespace
{

QtMessageHandler QtHandler = nullptr;

// Qt's words on the runtime directory it looked for in vain, in English; all else goes on.
void WithoutRuntimeWarnings(QtMsgType Type, const QMessageLogContext &Context,
                            const QString &Message)
{
    if (Message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (QtHandler)
        QtHandler(Type, Context, Message);
}

} // namespace

void SettleRuntimeDir()
{
    const QByteArray Given = qgetenv("XDG_RUNTIME_DIR");
    const uid_t Uid = ::geteuid();
    // What Qt takes without a word: the user's own directory, closed to everybody else.
    struct stat St;
    if (Given.startsWith('/') && ::lstat(Given.constData(), &St) == 0 && S_ISDIR(St.st_mode) &&
        St.st_uid == Uid && (St.st_mode & 07777) == 0700)
        return;
    std::string Path, Failure;
    bool InRuntime;
    const TDir Dir = LockDir(Uid, Path, Failure, InRuntime);
    if (Dir.Fd() >= 0) {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(Path));
        return;
    }
    // No place of the user's own: the guard will refuse the start and say why. Until then Qt
    // still looks for a runtime directory, warns in English and makes $TMPDIR/runtime-<user>;
    // both places it would try are made impossible (under a file), and its words about them
    // are not printed. Nothing else runs in this process but the refusal's box.
    qputenv("XDG_RUNTIME_DIR", "/dev/null/runtime");
    qputenv("TMPDIR", "/dev/null");
    QtHandler = qInstallMessageHandler(WithoutRuntimeWarnings);
}

std::string OwnExecutablePath()
{
    // The name is taken as the bytes it is, whatever the locale says of them.
    std::vector<char> Buffer(4096);
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Length < 0)
            break;
        if (std::size_t(Length) < Buffer.size())
            return std::string(Buffer.data(), std::size_t(Length));
        Buffer.resize(Buffer.size() * 2);
    }
    // /proc is hidden (a restricted mount): argv[0], as glibc keeps it.
    return program_invocation_name ? program_invocation_name : "";
}

TInstanceGuard CheckFirstInstance(const std::string &ExePath)
{
    TInstanceGuard Guard;
    Guard.ExePath = ExePath;
    const auto Fail = [&](std::string Why) {
        Guard.Check = TInstanceCheck::Failed;
        Guard.Failure = std::move(Why);
        std::fprintf(stderr, "%s: %s\n", InstanceMessage(TInstanceCheck::Failed, "").c_str(),
                     Guard.Failure.c_str());
        std::fflush(stderr);
        return Guard;
    };
    const std::string Name = InstanceName(ExePath);
    if (Name.empty())
        return Fail("\"" + ExePath + "\": имя файла программы неизвестно");

    const uid_t Uid = ::geteuid();
    std::string DirPath, Failure;
    bool InRuntime = false;
    const TDir Dir = LockDir(Uid, DirPath, Failure, InRuntime);
    if (Dir.Fd() < 0)
        return Fail(Failure);
    const std::string File = LockFileName(Name);
    Guard.LockPath = DirPath + "/" + File;
    int Held = -1;
    Guard.Check = TakeLock(Dir.Fd(), File, Guard.LockPath, Uid, true, Failure, &Held);
    if (Guard.Check == TInstanceCheck::Failed)
        return Fail(Failure);
    if (Guard.Check == TInstanceCheck::First && InRuntime) {
        // A copy started while the user had no runtime directory (no login session: cron,
        // sudo, a container) keeps its lock in the home, and counts too. A lock found there is
        // held as well; nothing is made there for it.
        std::string HomePath, Ignored;
        const TDir Home = HomeLockDir(Uid, false, HomePath, Ignored);
        if (Home.Fd() >= 0 && TakeLock(Home.Fd(), File, HomePath + "/" + File, Uid, false,
                                       Ignored) == TInstanceCheck::AlreadyRunning) {
            Guard.LockPath = HomePath + "/" + File;
            Guard.Check = TInstanceCheck::AlreadyRunning;
            // Not kept while the box is read: the running copy may end meanwhile.
            ::close(Held);
        }
    }
    return Guard;
}

QString GuardText(const TInstanceGuard &Guard)
{
    QString Text = QString::fromUtf8(InstanceMessage(Guard.Check, Guard.ExePath));
    if (Guard.Check == TInstanceCheck::Failed)
        Text += QLatin1Char('\n') + QString::fromUtf8(Guard.Failure);
    return Text;
}

namespace
{

// Qt sizes a message box for its caption too, up to the whole width of a screen up to 1024
// pixels wide, and the window manager's frame then pushes the box's edges and the text's end off
// the screen: a long name is a long caption. Each time Qt has sized it, the box is narrowed to
// leave room for a frame, its text wrapping anew; the caption takes the room there is, as any
// long title does.
class TRefusalBox final : public QMessageBox
{
public:
    TRefusalBox(const QString &Caption, const QString &Text)
        : QMessageBox(QMessageBox::NoIcon, Caption, Text, QMessageBox::Ok)
    {
    }

protected:
    bool event(QEvent *Event) override
    {
        const bool Done = QMessageBox::event(Event);
        const QScreen *Where = screen();
        const int Room = Where ? Where->availableGeometry().width() * 9 / 10 : 0;
        if (Room > 0 && width() > Room) {
            const int Height = heightForWidth(Room);
            setFixedSize(Room, Height > 0 ? Height : height());
        }
        return Done;
    }
};

} // namespace

QString Wrappable(const QString &Text, qsizetype Longest)
{
    QString Out;
    Out.reserve(Text.size() * 2);
    qsizetype Run = 0; // where the current run of characters without a blank starts
    for (qsizetype I = 0; I <= Text.size(); ++I) {
        if (I < Text.size() && !Text.at(I).isSpace())
            continue;
        const QStringView Piece = QStringView(Text).mid(Run, I - Run);
        if (Piece.size() <= Longest) {
            Out += Piece;
        } else {
            for (qsizetype J = 0; J < Piece.size(); ++J) {
                Out += Piece.at(J);
                // Not inside a surrogate pair, nor before a mark that belongs to the letter.
                const bool Last = J + 1 == Piece.size();
                if (!Last && !Piece.at(J).isHighSurrogate() && !Piece.at(J + 1).isMark() &&
                    Piece.at(J + 1).category() != QChar::Other_Format)
                    Out += QChar(0x200B);
            }
        }
        if (I < Text.size())
            Out += Text.at(I);
        Run = I + 1;
    }
    return Out;
}

bool IsFirstInstance(bool ShowMessages)
{
    const TInstanceGuard Guard = CheckFirstInstance(OwnExecutablePath());
    if (Guard.Check == TInstanceCheck::First)
        return true;
    if (ShowMessages) {
        // A name with no blank to wrap at would run off the screen, quote and all.
        TRefusalBox Box(QString::fromUtf8(InstanceName(Guard.ExePath)),
                        Wrappable(GuardText(Guard), 40));
        // File names are shown as they are, never read as markup.
        Box.setTextFormat(Qt::PlainText);
        // The first copy's window stays on top and opens where this box does: the box must
        // rise above it to be read, without moving or raising that window.
        Box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Destroyed from outside (xdotool windowclose), the box is gone for the user too: the
        // refused copy ends rather than wait on unseen.
        CloseWhenDestroyed(Box);
        Box.show();
        // Activation waits in Qt until the window is mapped.
        Box.activateWindow();
        // The box is up; the user may read it as long as they like.
        StartDone();
        Box.exec();
    }
    return false;
}
