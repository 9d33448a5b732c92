#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qt/__Net.h"
#include "tests/support/MountNamespace.h"

namespace
{

// How a probe's private mount namespace differs from the machine. Every probe of a test sees
// the same two directories of that test in place of /run and of the user's home, so probes
// meet each other's locks but never those of other tests or of a real copy of the program.
struct TView {
    bool HideProc = false;     // an empty /proc, as a hardened mount (hidepid, a sandbox) gives
    bool ReadOnlyRun = false;  // /run read-only
    bool ReadOnlyHome = false; // the home read-only
    bool FullRun = false;      // the user's runtime directory without a free inode
};

// One probe's report, filled by Result. Lock stays in raw bytes because a name such as sw\xff
// would not survive a trip through QString; Err stays empty for a probe that took the guard, as
// that one is still running.
struct TResult {
    QString Outcome;
    QByteArray Lock; // the lock's path, bytes as the probe saw them
    QString Text;    // what the box would show
    QByteArray Err;  // standard error, once the probe has ended
};

// A name that QString cannot carry through QProcess is started by the shell, which rebuilds it
// from octal escapes.
QByteArray Escaped(const QByteArray &Bytes)
{
    // A byte outside the plain set becomes a backslash and three octal digits: "sw\xff" turns into
    // sw\377 and a blank into \040. The padding to three digits matters, since printf would
    // otherwise read a digit that follows as part of the escape. A name must not end in a newline,
    // because the shell's $(...) strips it.
    QByteArray Out;
    for (const char C : Bytes) {
        // Where char is signed, 0xff would be negative and would not print as 377.
        const auto U = static_cast<unsigned char>(C);
        if ((U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z') || (U >= '0' && U <= '9') ||
            U == '/' || U == '.' || U == '_' || U == '-')
            Out += C;
        else
            Out += QByteArray("\\") + QByteArray::number(U, 8).rightJustified(3, '0');
    }
    return Out;
}

bool Utf8(const QByteArray &Bytes)
{
    // A byte that is not UTF-8 decodes to U+FFFD, which encodes back as three other bytes, so the
    // round trip gives a different array.
    return QString::fromUtf8(Bytes).toUtf8() == Bytes;
}

QString UserName(uid_t Uid)
{
    // getpwuid returns storage that the next lookup may overwrite, so the name is copied out at
    // once.
    const passwd *Entry = getpwuid(Uid);
    return Entry ? QString::fromLocal8Bit(Entry->pw_name) : QString();
}

// The home from the user database, not from $HOME. The guard is expected to use this one, and
// tests give probes a different HOME to show it.
QByteArray HomeOf(uid_t Uid)
{
    const passwd *Entry = getpwuid(Uid);
    return Entry ? QByteArray(Entry->pw_dir) : QByteArray();
}

// Sets the exact mode. The mode given to mkdir is cut by the umask, so tests that need 0777 or
// 0770 come through here.
bool Mode(const QByteArray &Path, mode_t Mode)
{
    return ::chmod(Path.constData(), Mode) == 0;
}

// The owner and mode of a path itself, not of what a link there points to.
bool OwnedPrivateDir(const QByteArray &Path, uid_t Uid)
{
    // The mask 07777 takes in the setuid, setgid and sticky bits as well, so a directory of mode
    // 1700 does not count as private.
    struct stat St;
    return ::lstat(Path.constData(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == Uid &&
           (St.st_mode & 07777) == 0700;
}

// The directory in the home that takes the lock when the user has no runtime directory. The
// expected texts in lockCannotBeMade_data spell this name out again, so a change here has to be
// made there too.
constexpr const char *OwnDir = ".io.github.sekundomer.stopwatch";

// The refusal for a file shown as Shown, which sits between directional isolates.
QString Refusal(const QString &Shown)
{
    return QStringLiteral("Одна копия приложения : \"\u2068") + Shown +
           QStringLiteral("\u2069\" - уже работает");
}

} // namespace

// Real processes of the guard probe, copied under the names a user might give the program.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondCopyRefused();
    void nameDecides_data();
    void nameDecides();
    void namingAndMessage_data();
    void namingAndMessage();
    void longNamesApart();
    void procHidden_data();
    void procHidden();
    void newStartAfterEnd_data();
    void newStartAfterEnd();
    void race_data();
    void race();
    void everySessionMeets_data();
    void everySessionMeets();
    void sessionAfterNone();
    void placeWithoutSession_data();
    void placeWithoutSession();
    void homeFromEnvironment_data();
    void homeFromEnvironment();
    void lockCannotBeMade_data();
    void lockCannotBeMade();
    void otherUser_data();
    void otherUser();
    void noUserEntry_data();
    void noUserEntry();
    void wrappable_data();
    void wrappable();
    void cleanupTestCase();

private:
    QByteArray Copy(const QByteArray &Dir, const QByteArray &Name);
    // Env holds NAME=value to set and NAME alone to unset; Wrapper runs the probe.
    QProcess *Start(const QByteArray &Exe, const QStringList &Env = {},
                    const QStringList &Wrapper = {}, const TView &View = {});
    // The probe's report; for a probe that did not take the guard, once it has ended.
    TResult Result(QProcess *Probe);
    QString Outcome(QProcess *Probe) { return Result(Probe).Outcome; }
    // A throwaway system user for the test, made when running as root; empty otherwise.
    QString OtherUser();
    // lockCannotBeMade's steps: the places as the row makes them (each step takes its own
    // rows), the account of the refusal, and what must be left as it was.
    void MakeLock(int Setup, TView &View, const QByteArray &Lock, const QByteArray &Precious);
    void MakeRuntime(int Setup);
    void MakeHomeAndFallback(int Setup, TView &View);
    QString RefusalDetail(const QString &What) const;
    void CheckNothingWritten(const QByteArray &Precious);

    // The test's stand-ins for /run and for the home, and where the probes are.
    QByteArray Run() const { return QFile::encodeName(FPlaces->filePath(QStringLiteral("run"))); }
    QByteArray Home() const { return QFile::encodeName(FPlaces->filePath(QStringLiteral("home"))); }
    // The directory the probes see as /run/user/<uid>, reached from the test's side, outside their
    // namespace.
    QByteArray Runtime() const { return Run() + "/user/" + QByteArray::number(geteuid()); }
    QByteArray Fallback() const { return Home() + '/' + OwnDir; }
    QByteArray Bin() const { return QFile::encodeName(FBin->path()); }

    // Holds "run" and "home". QtTest calls init before each data row, so rows do not see each
    // other's locks.
    std::unique_ptr<QTemporaryDir> FPlaces;
    // Holds the copies of the probe and whatever else a test puts beside them, such as the gate
    // file or the target of a link.
    std::unique_ptr<QTemporaryDir> FBin;
    // Owns the processes. The raw pointers that Start returns stay good until cleanup clears this
    // vector.
    std::vector<std::unique_ptr<QProcess>> FProbes;
    QByteArray FHome; // the user's home as the user database has it
    bool FRoot = false;
    QString FOtherUser;
    // Set on the first attempt, whether it worked or not, so that a failed useradd is not tried
    // again for each row.
    bool FOtherUserTried = false;
};

void TestGuard::initTestCase()
{
    FRoot = geteuid() == 0;
    FHome = HomeOf(geteuid());
    struct stat St;
    // The home has to exist as a directory because Start binds the test's own directory over it,
    // and a bind mount needs a target of the same kind.
    QVERIFY2(!FHome.isEmpty() && ::stat(FHome.constData(), &St) == 0 && S_ISDIR(St.st_mode),
             "the user has no home directory to stand in for");
    // Without root a probe needs a user namespace of its own to mount anything.
    if (!FRoot && QProcess::execute(QStringLiteral("unshare"),
                                    {QStringLiteral("--map-current-user"),
                                     QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
        QSKIP("needs root or unprivileged user namespaces for the probes' mount namespaces");
}

void TestGuard::init()
{
    // Replacing the old pointer destroys the previous QTemporaryDir, whose directory cleanup has
    // already removed.
    FPlaces = std::make_unique<QTemporaryDir>();
    FBin = std::make_unique<QTemporaryDir>();
    QVERIFY(FPlaces->isValid() && FBin->isValid());
    // As the login manager makes them: /run/user open to all for reading, the user's own
    // directory closed to others.
    for (const QByteArray &Dir : {Run(), Run() + "/user", Runtime(), Home()})
        QVERIFY(::mkdir(Dir.constData(), 0700) == 0 || errno == EEXIST);
    // /run and /run/user are opened because a second user's probe must pass through them to its
    // own directory. The user's runtime directory keeps the 0700 it was made with.
    QVERIFY(Mode(Run(), 0755) && Mode(Run() + "/user", 0755) && Mode(Home(), 0700));
}

void TestGuard::cleanup()
{
    // A test that fails halfway returns at once and leaves its probes holding locks, so they are
    // ended here rather than in the tests. They go before the directories they use are removed.
    for (auto &Probe : FProbes) {
        if (Probe->state() != QProcess::NotRunning) {
            Probe->kill();
            Probe->waitForFinished();
        }
    }
    FProbes.clear();
    // A test may leave directories that even their owner cannot enter, and names that are not
    // UTF-8, which QDir cannot remove.
    for (const QByteArray &Dir : {Runtime(), Fallback(), Home()})
        ::chmod(Dir.constData(), 0700);
    // The process that runs rm has the test's own rights. Directories are given to another user
    // only in root's runs, where rm can still remove them.
    for (const QString &Dir : {FPlaces->path(), FBin->path()})
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), Dir});
}

QByteArray TestGuard::Copy(const QByteArray &Dir, const QByteArray &Name)
{
    // Makes the "elsewhere" directories that some rows ask for; a directory that is already there
    // is left as it is.
    QDir().mkpath(QFile::decodeName(Dir));
    const QByteArray Path = Dir + '/' + Name;
    // A copy made earlier in the same test is used again, so one name in one directory stands for
    // one file however often it is asked for.
    if (::access(Path.constData(), F_OK) != 0) {
        // Through a name QFile can spell, then renamed to the bytes wanted.
        const QString Temporary = QFile::decodeName(Dir) + QStringLiteral("/.copying");
        // The temporary name lies in the target directory, so rename stays within one file system.
        // A failure ends the whole run through qFatal, because QVERIFY returns without a value and
        // cannot be used in a method that returns one.
        if (!QFile::copy(QStringLiteral(GUARD_PROBE), Temporary) ||
            ::rename(QFile::encodeName(Temporary).constData(), Path.constData()) != 0)
            qFatal("cannot copy the probe to %s", Path.constData());
        ::chmod(Path.constData(), 0755);
    }
    return Path;
}

QProcess *TestGuard::Start(const QByteArray &Exe, const QStringList &Env,
                           const QStringList &Wrapper, const TView &View)
{
    auto Probe = std::make_unique<QProcess>();
    QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
    // The system's reasons in English, as the expected texts have them.
    Vars.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The places the environment may name are the test's to give, not the caller's.
    Vars.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    Vars.remove(QStringLiteral("HOME"));
    for (const QString &Var : Env) {
        const qsizetype Eq = Var.indexOf(QLatin1Char('='));
        if (Eq < 0)
            Vars.remove(Var);
        else
            Vars.insert(Var.left(Eq), Var.mid(Eq + 1));
    }
    Probe->setProcessEnvironment(Vars);

    // Everything the child needs is made here: after the fork it only makes system calls.
    const QByteArray RunDir = Run();
    const QByteArray HomeDir = Home();
    const QByteArray HomeTarget = FHome;
    const QByteArray RuntimeTarget = "/run/user/" + QByteArray::number(geteuid());
    const TMountNamespace Namespace;
    Probe->setChildProcessModifier([=] {
        const auto Die = TMountNamespace::Die;
        Namespace.Enter("unshare");
        if (::mount(RunDir.constData(), "/run", nullptr, MS_BIND, nullptr) != 0)
            Die("bind /run");
        if (::mount(HomeDir.constData(), HomeTarget.constData(), nullptr, MS_BIND, nullptr) != 0)
            Die("bind home");
        if (View.ReadOnlyRun &&
            ::mount(nullptr, "/run", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            Die("read-only /run");
        if (View.ReadOnlyHome && ::mount(nullptr, HomeTarget.constData(), nullptr,
                                         MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            Die("read-only home");
        if (View.FullRun &&
            ::mount("full", RuntimeTarget.constData(), "tmpfs", 0, "nr_inodes=1,mode=0700") != 0)
            Die("full runtime directory");
        if (View.HideProc && ::mount("noproc", "/proc", "tmpfs", 0, "mode=0555") != 0)
            Die("hide /proc");
    });

    if (!Wrapper.isEmpty()) {
        Probe->start(Wrapper.first(), Wrapper.mid(1) << QFile::decodeName(Exe));
    } else if (Utf8(Exe)) {
        Probe->start(QFile::decodeName(Exe), {});
    } else {
        // The shell's exec also finds a bare name on PATH, leaving argv[0] bare.
        Probe->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec \"$(printf \"$1\")\""),
                      QStringLiteral("sh"), QString::fromLatin1(Escaped(Exe))});
    }
    Probe->waitForStarted();
    FProbes.push_back(std::move(Probe));
    return FProbes.back().get();
}

// Reads the outcome, then the lock's path, then the text. How the text is read depends on the
// outcome: a probe that took the guard waits on its standard input and would not end, so one line
// is read from it, while the others are read to their end.
TResult TestGuard::Result(QProcess *Probe)
{
    // Collects output until a full line is there, as it may arrive in pieces. Each wait lasts up
    // to ten seconds, and the loop also stops when the process has ended and nothing more can
    // come. The newline is cut off.
    const auto Line = [&] {
        while (!Probe->canReadLine() && Probe->waitForReadyRead(10000)) {
        }
        return Probe->readLine().chopped(1);
    };
    TResult R;
    R.Outcome = QString::fromUtf8(Line());
    R.Lock = Line();
    if (R.Outcome == QLatin1String("first")) {
        R.Text = QString::fromUtf8(Line());
    } else {
        // Waiting for the end makes the rest of the output complete. It also makes exitCode and
        // exitStatus valid for callers that check them after Result.
        Probe->waitForFinished(10000);
        // A failure's text has two lines, so everything left is taken. Only the newline the probe
        // prints after the text is cut; the one inside stays.
        R.Text = QString::fromUtf8(Probe->readAllStandardOutput()).chopped(1);
        R.Err = Probe->readAllStandardError();
    }
    if (R.Outcome.isEmpty())
        qWarning("the probe said nothing; its errors: %s",
                 Probe->readAllStandardError().constData());
    return R;
}

void TestGuard::secondCopyRefused()
{
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    QProcess *First = Start(Exe);
    const TResult Took = Result(First);
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    QCOMPARE(Took.Lock, "/run/user/" + QByteArray::number(geteuid()) + "/stopwatch.lock");
    QVERIFY(QFileInfo::exists(QFile::decodeName(Runtime() + "/stopwatch.lock")));

    QProcess *Second = Start(Exe);
    const TResult Refused = Result(Second);
    QCOMPARE(Refused.Outcome, QStringLiteral("running"));
    QCOMPARE(Refused.Text, Refusal(QStringLiteral("stopwatch")));
    QCOMPARE(Refused.Err, QByteArray());
    QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second->exitCode(), 1);
    QCOMPARE(First->state(), QProcess::Running);
}

void TestGuard::nameDecides_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // The outcome of the second copy. The first is expected to take the guard in each row.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("other name runs")
        << QByteArray("stopwatch") << QByteArray("stopwatch2") << "first";
    QTest::newRow("same name elsewhere")
        << QByteArray("stopwatch") << QByteArray("elsewhere/stopwatch") << "running";
    // Both names lose one extension and become a.b, so they meet at a.b.lock.
    QTest::newRow("only the last extension goes")
        << QByteArray("a.b.exe") << QByteArray("a.b.com") << "running";
    QTest::newRow("case counts") << QByteArray("stopwatch") << QByteArray("StopWatch") << "first";
    // Bytes decide, not what a locale makes of them.
    QTest::newRow("two bytes that are not UTF-8")
        << QByteArray("sw\xff") << QByteArray("sw\xfe") << "first";
    // One name has an extension and the other has none, and both come down to the bytes sw\xff.
    QTest::newRow("not UTF-8, same bytes elsewhere")
        << QByteArray("sw\xff.bin") << QByteArray("elsewhere/sw\xff") << "running";
    // The same word in two encodings: it reads alike to a person, but the bytes differ, so the
    // locks differ.
    QTest::newRow("UTF-8 and cp1251 spellings")
        << QByteArray("Секундомер.exe")
        << QByteArray("\xd1\xe5\xea\xf3\xed\xe4\xee\xec\xe5\xf0.exe") << "first";
}

void TestGuard::nameDecides()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, outcome);
    const QByteArray FirstExe = Copy(Bin(), first);
    // Splits the second name into directory and file: "elsewhere/stopwatch" is copied to
    // Bin()/elsewhere as stopwatch. Without a slash lastIndexOf gives -1, and mid(0) keeps the
    // whole name.
    const qsizetype Slash = second.lastIndexOf('/');
    const QByteArray SecondExe =
        Copy(Slash < 0 ? Bin() : Bin() + '/' + second.left(Slash), second.mid(Slash + 1));
    // This copy goes on holding the guard during the next start, because its standard input stays
    // open until cleanup.
    QCOMPARE(Outcome(Start(FirstExe)), QStringLiteral("first"));
    QCOMPARE(Outcome(Start(SecondExe)), outcome);
}

void TestGuard::namingAndMessage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("lock");
    // The name as the box shows it: with its extension, bytes that are not UTF-8 replaced.
    QTest::addColumn<QString>("shown");
    // With no Shown given, the box is expected to show the file name itself. The test is for a
    // null string, which is what the default argument is.
    const auto Row = [](const char *Name, const QByteArray &File, const QByteArray &Lock,
                        const QString &Shown = QString()) {
        QTest::newRow(Name) << File << Lock << (Shown.isNull() ? QString::fromUtf8(File) : Shown);
    };
    Row("a.b", "a.b.exe", "a.b.lock");
    Row("blanks, quotes, cyrillic", "мой \"быстрый\" секундомер.bin",
        "мой \"быстрый\" секундомер.lock");
    // The leading dot does not begin an extension; if it did, nothing would be left of the name
    // and the lock would be ".lock".
    Row("leading dot", ".watch", ".watch.lock");
    Row("leading dot and extension", ".watch.bin", ".watch.lock");
    Row("several dots", "stop.watch.v2.bin", "stop.watch.v2.lock");
    Row("single quotes", "it's 'mine'.sh", "it's 'mine'.lock");
    // Valid UTF-8, so Start runs it directly and no shell gets to expand the dollar sign, the
    // backquotes or the star.
    Row("shell characters", "$HOME;`id`*\\w.x", "$HOME;`id`*\\w.lock");
    // The name has to appear in the message as typed, tags included, and without a dot it loses
    // nothing.
    Row("markup", "<h1>BIG", "<h1>BIG.lock");
    Row("markup with an extension", "<font color=red size=7>RED.exe",
        "<font color=red size=7>RED.lock");
    Row("one byte", "a", "a.lock");
    Row("200 bytes", QByteArray(200, 'n'), QByteArray(200, 'n') + ".lock");
    // With ".lock" this makes 238 bytes. Longer names are the subject of longNamesApart.
    Row("233 bytes, the longest kept whole", QByteArray(233, 'n'), QByteArray(233, 'n') + ".lock");
    Row("not UTF-8", "sw\xff", "sw\xff.lock", QStringLiteral("sw\uFFFD"));
    // Ten bytes, none of them part of a valid UTF-8 sequence, give ten replacement characters. The
    // lock's name keeps the original bytes.
    Row("cp1251 from a Windows zip", "\xd1\xe5\xea\xf3\xed\xe4\xee\xec\xe5\xf0.exe",
        "\xd1\xe5\xea\xf3\xed\xe4\xee\xec\xe5\xf0.lock", QString(10, QChar(0xFFFD)) + ".exe");
}

void TestGuard::namingAndMessage()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, lock);
    QFETCH(QString, shown);
    const QByteArray Exe = Copy(Bin(), file);
    const TResult Took = Result(Start(Exe));
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    QCOMPARE(Took.Lock, "/run/user/" + QByteArray::number(geteuid()) + '/' + lock);
    struct stat St;
    QCOMPARE(::lstat((Runtime() + '/' + lock).constData(), &St), 0);
    QVERIFY(S_ISREG(St.st_mode));
    QCOMPARE(St.st_mode & 07777, mode_t(0600));

    const TResult Refused = Result(Start(Exe));
    QCOMPARE(Refused.Outcome, QStringLiteral("running"));
    QCOMPARE(Refused.Text, Refusal(shown));
}

// Names too long for ".lock" to be added: each keeps a lock of its own, within the limit.
void TestGuard::longNamesApart()
{
    const QByteArray Base(255, 'n');
    QByteArray OtherEnd = Base;
    OtherEnd[254] = 'm';
    const QList<QByteArray> Names = {Base, OtherEnd, Base.left(251), Base.left(250) + ".bin",
                                     Base.left(246) + ".exe"};
    std::vector<QProcess *> Holders;
    QSet<QByteArray> Locks;
    for (const QByteArray &Name : Names) {
        const QByteArray Exe = Copy(Bin(), Name);
        const TResult Took = Result(Start(Exe));
        QCOMPARE(Took.Outcome, QStringLiteral("first"));
        const QByteArray File = QFileInfo(QFile::decodeName(Took.Lock)).fileName().toUtf8();
        QVERIFY(File.size() <= 255);
        QVERIFY(File.startsWith(Base.left(200)));
        QVERIFY(QFileInfo::exists(QFile::decodeName(Runtime() + '/' + File)));
        Locks.insert(File);
        const TResult Refused = Result(Start(Exe));
        QCOMPARE(Refused.Outcome, QStringLiteral("running"));
        QCOMPARE(Refused.Text, Refusal(QString::fromUtf8(Name)));
    }
    QCOMPARE(Locks.size(), Names.size());
}

void TestGuard::procHidden_data()
{
    QTest::addColumn<QByteArray>("file");
    // True when the probe is given to the shell as a bare name and found through PATH, so that
    // argv[0] holds no directory.
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QString>("shown");
    QTest::newRow("started by its path")
        << QByteArray("hidden.bin") << false << QByteArray("hidden.lock") << "hidden.bin";
    QTest::newRow("started by its bare name on PATH")
        << QByteArray("hidden.bin") << true << QByteArray("hidden.lock") << "hidden.bin";
    QTest::newRow("not UTF-8") << QByteArray("sw\xff.bin") << false << QByteArray("sw\xff.lock")
                               << QStringLiteral("sw\uFFFD.bin");
}

// With /proc hidden the running file cannot be named: argv[0]'s file-name part decides.
void TestGuard::procHidden()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, onPath);
    QFETCH(QByteArray, lock);
    QFETCH(QString, shown);
    const QByteArray Exe = Copy(Bin(), file);
    TView View;
    View.HideProc = true;
    // Through the shell, which puts the name as it is given in argv[0].
    const QStringList Env = onPath
                                ? QStringList{QStringLiteral("PATH=") + QFile::decodeName(Bin()) +
                                              QStringLiteral(":/usr/bin:/bin")}
                                : QStringList();
    const QByteArray Started = onPath ? file : Exe;
    const QStringList Shell = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                               QStringLiteral("exec \"$(printf \"$1\")\""), QStringLiteral("sh")};
    const auto Go = [&] { return Start(Escaped(Started), Env, Shell, View); };
    const TResult Took = Result(Go());
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    QCOMPARE(Took.Lock, "/run/user/" + QByteArray::number(geteuid()) + '/' + lock);
    const TResult Refused = Result(Go());
    QCOMPARE(Refused.Outcome, QStringLiteral("running"));
    QCOMPARE(Refused.Text, Refusal(shown));
}

void TestGuard::newStartAfterEnd_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("first copy exits") << false;
    QTest::newRow("first copy killed") << true;
}

void TestGuard::newStartAfterEnd()
{
    QFETCH(bool, killed);
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    QProcess *First = Start(Exe);
    QCOMPARE(Outcome(First), QStringLiteral("first"));
    if (killed) {
        ::kill(static_cast<pid_t>(First->processId()), SIGKILL);
    } else {
        // The probe reads end of file on its standard input and returns 0, which is its ordinary
        // way out.
        First->closeWriteChannel();
    }
    // The new start has to wait for this, because the lock is held until the process is really
    // gone.
    QVERIFY(First->waitForFinished(10000));
    QCOMPARE(First->exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
    // A killed copy has no chance to tidy up, so its lock file may still be there. The file alone
    // must not count as a running copy.
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
}

void TestGuard::race_data()
{
    QTest::addColumn<bool>("stale");
    QTest::newRow("no lock file yet") << false;
    QTest::newRow("lock file of a killed copy") << true;
}

// Twenty copies let go at the same moment: exactly one takes the guard.
void TestGuard::race()
{
    QFETCH(bool, stale);
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    // Leaves a lock file that nobody holds, made by a real copy that was killed.
    if (stale) {
        QProcess *Old = Start(Exe);
        QCOMPARE(Outcome(Old), QStringLiteral("first"));
        ::kill(static_cast<pid_t>(Old->processId()), SIGKILL);
        QVERIFY(Old->waitForFinished(10000));
    }
    // Makes sure of the starting point: the file is there in the stale case and missing in the
    // other. Otherwise both rows could test the same thing.
    QCOMPARE(QFileInfo::exists(QFile::decodeName(Runtime() + "/stopwatch.lock")), stale);

    QFile Gate(FBin->filePath(QStringLiteral("gate")));
    QVERIFY(Gate.open(QIODevice::WriteOnly));
    // While the test holds the exclusive lock, the shared lock each probe asks for has to wait.
    QCOMPARE(::flock(Gate.handle(), LOCK_EX), 0);
    std::vector<QProcess *> Copies;
    for (int I = 0; I < 20; ++I)
        Copies.push_back(Start(Exe, {QStringLiteral("GUARD_PROBE_GATE=") + Gate.fileName()}));
    for (QProcess *Copy : Copies) {
        // canReadLine and readLine work on the current read channel. "ready" comes on standard
        // error, and the channel is set back afterwards because Result reads the report from
        // standard output.
        Copy->setReadChannel(QProcess::StandardError);
        while (!Copy->canReadLine() && Copy->waitForReadyRead(10000)) {
        }
        QCOMPARE(Copy->readLine(), QByteArray("ready\n"));
        Copy->setReadChannel(QProcess::StandardOutput);
    }
    // Shared locks do not exclude each other, so all the waiting probes may go on together.
    QCOMPARE(::flock(Gate.handle(), LOCK_UN), 0);

    QProcess *Winner = nullptr;
    // The winner stays alive during the loop, so each other copy must have found the guard taken,
    // whatever the order in which the reports are read.
    for (QProcess *Copy : Copies) {
        const TResult R = Result(Copy);
        if (R.Outcome == QLatin1String("first")) {
            QVERIFY2(!Winner, "two copies took the guard");
            Winner = Copy;
        } else {
            // "failed" would be wrong too: losing the race is not an error in making the lock.
            QCOMPARE(R.Outcome, QStringLiteral("running"));
            QCOMPARE(Copy->exitCode(), 1);
        }
    }
    QVERIFY2(Winner, "no copy took the guard");

    ::kill(static_cast<pid_t>(Winner->processId()), SIGKILL);
    QVERIFY(Winner->waitForFinished(10000));
    // After twenty copies have fought over it, the lock must still be free to take once its holder
    // is gone.
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
}

void TestGuard::everySessionMeets_data()
{
    QTest::addColumn<bool>("runtimeDir");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Environments as a desktop, su, sudo, ssh or cron hand them on; DIR is a private
    // directory of the test, MISSING one that does not exist.
    const QStringList Desktop = {QStringLiteral("XDG_RUNTIME_DIR=DIR/a")};
    const QStringList Other = {QStringLiteral("XDG_RUNTIME_DIR=DIR/b")};
    const QStringList Bare = {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR")};
    const QStringList Odd = {QStringLiteral("XDG_RUNTIME_DIR=rt"), QStringLiteral("TMPDIR=DIR/b"),
                             QStringLiteral("HOME=DIR/b")};
    const QStringList Missing = {QStringLiteral("XDG_RUNTIME_DIR=MISSING"),
                                 QStringLiteral("TMPDIR=MISSING")};
    // Each of the five pairs is run twice, with and without a runtime directory, which makes ten
    // rows.
    for (const bool Runtime : {true, false}) {
        const QByteArray Where = Runtime ? "runtime directory: " : "no runtime directory: ";
        QTest::newRow(Where + "two runtime directories") << Runtime << Desktop << Other;
        QTest::newRow(Where + "none after one") << Runtime << Desktop << Bare;
        QTest::newRow(Where + "one after none") << Runtime << Bare << Desktop;
        QTest::newRow(Where + "relative, other TMPDIR and HOME") << Runtime << Desktop << Odd;
        QTest::newRow(Where + "missing ones") << Runtime << Missing << Desktop;
    }
}

// Whatever the environment says, every start of one user meets the same lock, and nothing is
// made where the environment points.
void TestGuard::everySessionMeets()
{
    QFETCH(bool, runtimeDir);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    if (!runtimeDir)
        QVERIFY(::rmdir(Runtime().constData()) == 0);
    QTemporaryDir Env;
    QVERIFY(Env.isValid());
    // Open to others, as a shared place is: never the lock's, with or without a session.
    for (const char *Sub : {"a", "b"})
        QVERIFY(QDir(Env.path()).mkdir(QString::fromLatin1(Sub)) &&
                Mode(QFile::encodeName(Env.filePath(QString::fromLatin1(Sub))), 0755));
    const QString Missing = Env.filePath(QStringLiteral("missing/runtime"));
    const auto Fill = [&](QStringList Vars) {
        for (QString &Var : Vars)
            Var.replace(QStringLiteral("DIR"), Env.path())
                .replace(QStringLiteral("MISSING"), Missing);
        return Vars;
    };
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    const TResult Took = Result(Start(Exe, Fill(first)));
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    const QByteArray Inside =
        runtimeDir ? "/run/user/" + QByteArray::number(geteuid()) : FHome + '/' + OwnDir;
    QCOMPARE(Took.Lock, Inside + "/stopwatch.lock");
    const QByteArray Dir = runtimeDir ? Runtime() : Fallback();
    QVERIFY(QFileInfo::exists(QFile::decodeName(Dir + "/stopwatch.lock")));
    if (!runtimeDir)
        QVERIFY(OwnedPrivateDir(Dir, geteuid()));
    else
        QVERIFY(!QFileInfo::exists(QFile::decodeName(Fallback())));
    QCOMPARE(Outcome(Start(Exe, Fill(second))), QStringLiteral("running"));

    // Nothing where the environment pointed, relative or missing.
    QVERIFY(!QFileInfo::exists(Missing));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("rt"))));
    for (const char *Sub : {"a", "b"})
        QVERIFY(QDir(Env.filePath(QString::fromLatin1(Sub)))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A copy started while the user had no runtime directory (no login session) is met by one
// started in a session later, and the other way round once a session's copy found the home's
// lock.
void TestGuard::sessionAfterNone()
{
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    const QByteArray InHome = FHome + '/' + OwnDir + "/stopwatch.lock";
    // With no /run/user/<uid> the first copy has to put its lock in the home.
    QCOMPARE(::rmdir(Runtime().constData()), 0);
    QProcess *Before = Start(Exe);
    const TResult Took = Result(Before);
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    QCOMPARE(Took.Lock, InHome);

    // As if the user had logged in while the first copy was running. The directory is new and
    // empty, so a guard that looked there alone would let a second copy start.
    QCOMPARE(::mkdir(Runtime().constData(), 0700), 0);
    const TResult InSession = Result(Start(Exe));
    QCOMPARE(InSession.Outcome, QStringLiteral("running"));
    // A refused copy names the lock that stopped it, here the one in the home and not the one it
    // would have made in the runtime directory.
    QCOMPARE(InSession.Lock, InHome);
    // The session's copy took no lock of its own on the way.
    const TResult Again = Result(Start(Exe));
    QCOMPARE(Again.Outcome, QStringLiteral("running"));

    ::kill(static_cast<pid_t>(Before->processId()), SIGKILL);
    QVERIFY(Before->waitForFinished(10000));
    const TResult Session = Result(Start(Exe));
    QCOMPARE(Session.Outcome, QStringLiteral("first"));
    // With the old holder gone the runtime directory is the place again, although the free lock
    // file in the home still exists.
    QCOMPARE(Session.Lock, "/run/user/" + QByteArray::number(geteuid()) + "/stopwatch.lock");
    // The session ends, its runtime directory goes, the copy runs on.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"),
                               {QStringLiteral("-rf"), QFile::decodeName(Runtime())}),
             0);
    const TResult After = Result(Start(Exe));
    // The one copy left alive reported its lock in the runtime directory, yet the home's lock
    // refuses this start. So that copy must hold both: having found the home's file, it locked it
    // as well.
    QCOMPARE(After.Outcome, QStringLiteral("running"));
    QCOMPARE(After.Lock, InHome);
}

void TestGuard::placeWithoutSession_data()
{
    QTest::addColumn<bool>("runtimeDir");
    // XDG_RUNTIME_DIR of the first start and of the second: P and Q private directories of the
    // user's, O one open to others, G one others may write, L a link to P, "" unset.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Where the first start's lock is: in P, in the home (H) or in /run/user/<uid> (R).
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("secondOutcome");
    QTest::newRow("a private one holds the lock") << false << "P"
                                                  << "P"
                                                  << "P"
                                                  << "running";
    QTest::newRow("two private ones keep apart") << false << "P"
                                                 << "Q"
                                                 << "P"
                                                 << "first";
    QTest::newRow("a private one and none keep apart") << false << "P"
                                                       << ""
                                                       << "P"
                                                       << "first";
    QTest::newRow("one open to others is passed over") << false << "O"
                                                       << ""
                                                       << "H"
                                                       << "running";
    QTest::newRow("one others may write is passed over") << false << "G"
                                                         << ""
                                                         << "H"
                                                         << "running";
    QTest::newRow("a link to a private one is passed over") << false << "L"
                                                            << ""
                                                            << "H"
                                                            << "running";
    QTest::newRow("with a session, a private one is passed over") << true << "P"
                                                                  << "Q"
                                                                  << "R"
                                                                  << "running";
}

// Without a login manager's runtime directory, a private XDG_RUNTIME_DIR of the user's own is
// the lock's place, so that sessions and containers that each have one keep apart; anything
// else the variable names is passed over for the home. A session's runtime directory still
// holds every start of the user.
void TestGuard::placeWithoutSession()
{
    QFETCH(bool, runtimeDir);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, place);
    QFETCH(QString, secondOutcome);
    if (!runtimeDir)
        QCOMPARE(::rmdir(Runtime().constData()), 0);
    QTemporaryDir Env;
    QVERIFY(Env.isValid());
    const QByteArray Dir = QFile::encodeName(Env.path());
    const QMap<QString, mode_t> Modes = {{QStringLiteral("P"), 0700},
                                         {QStringLiteral("Q"), 0700},
                                         {QStringLiteral("O"), 0755},
                                         {QStringLiteral("G"), 0770}};
    for (auto It = Modes.begin(); It != Modes.end(); ++It) {
        const QByteArray Sub = Dir + '/' + It.key().toLatin1();
        QVERIFY(::mkdir(Sub.constData(), 0700) == 0 && Mode(Sub, It.value()));
    }
    QCOMPARE(::symlink((Dir + "/P").constData(), (Dir + "/L").constData()), 0);
    const auto Vars = [&](const QString &Which) {
        return Which.isEmpty()
                   ? QStringList()
                   : QStringList{QStringLiteral("XDG_RUNTIME_DIR=") + Env.filePath(Which)};
    };
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    const TResult Took = Result(Start(Exe, Vars(first)));
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    const QByteArray Expected = place == QLatin1String("P") ? Dir + "/P"
                                : place == QLatin1String("H")
                                    ? FHome + '/' + OwnDir
                                    : "/run/user/" + QByteArray::number(geteuid());
    QCOMPARE(Took.Lock, Expected + "/stopwatch.lock");
    QCOMPARE(Outcome(Start(Exe, Vars(second))), secondOutcome);
    // Nothing made in a place passed over.
    QStringList PassedOver = {QStringLiteral("O"), QStringLiteral("G")};
    if (runtimeDir)
        PassedOver << QStringLiteral("Q");
    for (const QString &Sub : PassedOver)
        QVERIFY2(
            QDir(Env.filePath(Sub)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            qPrintable(Sub));
    if (place != QLatin1String("P"))
        QVERIFY(!QFileInfo::exists(Env.filePath(QStringLiteral("P/stopwatch.lock"))));
}

void TestGuard::homeFromEnvironment_data()
{
    // HOME: a private directory of the user's (P), one others may write (G), "" unset, or the
    // home of the user database itself (D).
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("taken");
    // The database's home is usable, but read-only: it decides all the same.
    QTest::addColumn<bool>("usable");
    QTest::newRow("a private one serves") << "P" << true << false;
    QTest::newRow("one others may write is refused") << "G" << false << false;
    QTest::newRow("unset") << "" << false << false;
    QTest::newRow("the same unusable home") << "D" << false << false;
    QTest::newRow("not where the database's home is usable") << "P" << false << true;
}

// Where the user database gives no usable home (nobody's is /nonexistent; a container's uid may
// have no entry), HOME is used under the same checks; here the database's home is one that
// others may write.
void TestGuard::homeFromEnvironment()
{
    QFETCH(QString, home);
    QFETCH(bool, taken);
    QFETCH(bool, usable);
    QCOMPARE(::rmdir(Runtime().constData()), 0);
    TView View;
    View.ReadOnlyHome = usable;
    if (!usable)
        QVERIFY(Mode(Home(), 0770));
    QTemporaryDir Env;
    QVERIFY(Env.isValid());
    const QByteArray Dir = QFile::encodeName(Env.path());
    QVERIFY(::mkdir((Dir + "/P").constData(), 0700) == 0);
    QVERIFY(::mkdir((Dir + "/G").constData(), 0700) == 0 && Mode(Dir + "/G", 0770));
    const QByteArray Given = home.isEmpty()               ? QByteArray()
                             : home == QLatin1String("D") ? FHome
                                                          : Dir + '/' + home.toLatin1();
    const QStringList Vars = Given.isEmpty()
                                 ? QStringList()
                                 : QStringList{QStringLiteral("HOME=") + QFile::decodeName(Given)};
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    QProcess *Probe = Start(Exe, Vars, {}, View);
    const TResult R = Result(Probe);
    const QString NotOwn = QStringLiteral(
        ": домашний каталог не принадлежит пользователю или открыт другим на запись");
    if (taken) {
        QCOMPARE(R.Outcome, QStringLiteral("first"));
        QCOMPARE(R.Lock, Given + '/' + OwnDir + "/stopwatch.lock");
        QVERIFY(OwnedPrivateDir(Given + '/' + OwnDir, geteuid()));
        QCOMPARE(Outcome(Start(Exe, Vars)), QStringLiteral("running"));
        return;
    }
    QCOMPARE(R.Outcome, QStringLiteral("failed"));
    QString Detail = QStringLiteral("/run/user/%1: No such file or directory; %2")
                         .arg(QString::number(geteuid()), QFile::decodeName(FHome)) +
                     (usable ? QStringLiteral("/") + QLatin1String(OwnDir) +
                                   QStringLiteral(": Read-only file system")
                             : NotOwn);
    if (home == QLatin1String("G"))
        Detail += QStringLiteral("; ") + QFile::decodeName(Given) + NotOwn;
    QCOMPARE(R.Text, QStringLiteral("Ошибка выделения памяти\n") + Detail);
    for (const char *Sub : {"G/", "P/"})
        QVERIFY(!QFileInfo::exists(Env.filePath(QLatin1String(Sub) + QLatin1String(OwnDir))));
}

namespace
{

// What is put in the guard's way before the probe starts: something at the lock's own path, an
// unfit runtime directory, or an unfit home or fallback directory. Cases of the last kind remove
// the runtime directory first, as the home is not turned to while one exists.
enum TSetup {
    LinkToNothing,
    LinkToUsersFile,
    DirectoryAtLock,
    FifoAtLock,
    LockOfOtherUser,
    LockMode000,
    ReadOnlyNoLock,
    ReadOnlyWithLock,
    FullRuntime,
    RuntimeWorldWritable,
    RuntimeGroupWritable,
    RuntimeOfOtherUser,
    RuntimeMode000,
    RuntimeIsLink,
    RuntimeIsFile,
    HomeGroupWritable,
    HomeOfOtherUser,
    HomeReadOnly,
    FallbackIsLink,
    FallbackWorldWritable,
    FallbackOfOtherUser,
    FallbackIsFile,
};

} // namespace

void TestGuard::lockCannotBeMade_data()
{
    QTest::addColumn<int>("setup");
    // Marks the rows that give a file or directory to another user, which takes root's rights.
    QTest::addColumn<bool>("rootOnly");
    // The outcome as root, who passes permission checks, and as any other user.
    QTest::addColumn<QString>("asRoot");
    QTest::addColumn<QString>("asUser");
    // What failed: the path below the runtime directory (R) or the home (H), and the reason.
    QTest::addColumn<QString>("what");
    const auto Row = [](const char *Name, TSetup Setup, bool RootOnly, const char *AsRoot,
                        const char *AsUser, const char *What) {
        // The enum goes into the table as an int, so it needs no metatype of its own.
        QTest::newRow(Name) << int(Setup) << RootOnly << QString::fromLatin1(AsRoot)
                            << QString::fromLatin1(AsUser) << QString::fromUtf8(What);
    };
    const char *NotPrivate = ": не закрытый каталог этого пользователя";
    // The text of ELOOP, which is what open with O_NOFOLLOW reports for a link. As it says little
    // to a user, the words in brackets name the link.
    Row("a link to nothing at the lock", LinkToNothing, false, "failed", "failed",
        "R/stopwatch.lock: Too many levels of symbolic links (символическая ссылка)");
    Row("a link to a file of the user at the lock", LinkToUsersFile, false, "failed", "failed",
        "R/stopwatch.lock: Too many levels of symbolic links (символическая ссылка)");
    Row("a directory at the lock", DirectoryAtLock, false, "failed", "failed",
        "R/stopwatch.lock: Is a directory");
    Row("a FIFO at the lock", FifoAtLock, false, "failed", "failed",
        "R/stopwatch.lock: не обычный файл этого пользователя");
    Row("a lock of another user", LockOfOtherUser, true, "failed", "failed",
        "R/stopwatch.lock: не обычный файл этого пользователя");
    // Root passes the permission check and takes the lock, while the owner himself is turned away
    // by mode 000.
    Row("a lock of mode 000", LockMode000, false, "first", "failed",
        "R/stopwatch.lock: Permission denied");
    Row("read-only, no lock yet", ReadOnlyNoLock, false, "failed", "failed",
        "R/stopwatch.lock: Read-only file system");
    // Taking a lock that already exists writes nothing to the file system, so a read-only /run is
    // no obstacle. The last column is empty because no message is expected.
    Row("read-only, the lock made before", ReadOnlyWithLock, false, "first", "first", "");
    Row("runtime directory full", FullRuntime, false, "failed", "failed",
        "R/stopwatch.lock: No space left on device");
    // The joined string is a temporary that lives until the Row call is over, and Row has copied
    // it into a QString by then. UID is replaced by the real number in the test.
    Row("runtime directory world-writable", RuntimeWorldWritable, false, "failed", "failed",
        (std::string("R") + NotPrivate + " (владелец UID, права 777)").c_str());
    Row("runtime directory group-writable", RuntimeGroupWritable, false, "failed", "failed",
        (std::string("R") + NotPrivate + " (владелец UID, права 770)").c_str());
    Row("runtime directory of another user", RuntimeOfOtherUser, true, "failed", "failed",
        (std::string("R") + NotPrivate + " (владелец 65534, права 700)").c_str());
    Row("runtime directory of mode 000", RuntimeMode000, false, "first", "failed",
        "R: Permission denied");
    Row("runtime directory a link", RuntimeIsLink, false, "failed", "failed",
        "R: Not a directory (символическая ссылка)");
    Row("runtime directory a file", RuntimeIsFile, false, "failed", "failed", "R: Not a directory");
    Row("no runtime directory, home group-writable", HomeGroupWritable, false, "failed", "failed",
        "H: домашний каталог не принадлежит пользователю или открыт другим на запись");
    Row("no runtime directory, home of another user", HomeOfOtherUser, true, "failed", "failed",
        "H: домашний каталог не принадлежит пользователю или открыт другим на запись");
    // The home itself passes the check here; what fails is making the guard's directory inside it,
    // so that directory is the one named.
    Row("no runtime directory, home read-only", HomeReadOnly, false, "failed", "failed",
        "H/.io.github.sekundomer.stopwatch: Read-only file system");
    Row("no runtime directory, own directory a link", FallbackIsLink, false, "failed", "failed",
        "H/.io.github.sekundomer.stopwatch: Not a directory (символическая ссылка)");
    Row("no runtime directory, own directory world-writable", FallbackWorldWritable, false,
        "failed", "failed",
        (std::string("H/.io.github.sekundomer.stopwatch") + NotPrivate +
         " (владелец UID, права 777)")
            .c_str());
    Row("no runtime directory, own directory of another user", FallbackOfOtherUser, true, "failed",
        "failed",
        (std::string("H/.io.github.sekundomer.stopwatch") + NotPrivate +
         " (владелец 65534, права 700)")
            .c_str());
    Row("no runtime directory, own directory a file", FallbackIsFile, false, "failed", "failed",
        "H/.io.github.sekundomer.stopwatch: Not a directory");
}

// Each refusal names what failed, in the box and on standard error, and changes nothing that
// was there.
// What the row puts where the lock goes, or what it tells the probe to find there.
void TestGuard::MakeLock(int Setup, TView &View, const QByteArray &Lock, const QByteArray &Precious)
{
    switch (TSetup(Setup)) {
    case LinkToNothing:
        QCOMPARE(::symlink((Bin() + "/nothing").constData(), Lock.constData()), 0);
        break;
    case LinkToUsersFile:
        QCOMPARE(::symlink(Precious.constData(), Lock.constData()), 0);
        break;
    case DirectoryAtLock:
        QCOMPARE(::mkdir(Lock.constData(), 0700), 0);
        break;
    case FifoAtLock:
        QCOMPARE(::mkfifo(Lock.constData(), 0600), 0);
        break;
    case LockOfOtherUser:
        QCOMPARE(::close(::open(Lock.constData(), O_CREAT | O_WRONLY, 0600)), 0);
        QCOMPARE(::chown(Lock.constData(), 65534, 65534), 0);
        break;
    case LockMode000:
        QCOMPARE(::close(::open(Lock.constData(), O_CREAT | O_WRONLY, 0)), 0);
        break;
    case ReadOnlyNoLock:
        View.ReadOnlyRun = true;
        break;
    case ReadOnlyWithLock:
        QCOMPARE(::close(::open(Lock.constData(), O_CREAT | O_WRONLY, 0600)), 0);
        View.ReadOnlyRun = true;
        break;
    case FullRuntime:
        View.FullRun = true;
        break;
    default:
        break;
    }
}

// The runtime directory as the row leaves it.
void TestGuard::MakeRuntime(int Setup)
{
    const auto NoRuntime = [&] { QCOMPARE(::rmdir(Runtime().constData()), 0); };
    switch (TSetup(Setup)) {
    case RuntimeWorldWritable:
        QVERIFY(Mode(Runtime(), 0777));
        break;
    case RuntimeGroupWritable:
        QVERIFY(Mode(Runtime(), 0770));
        break;
    case RuntimeOfOtherUser:
        QCOMPARE(::chown(Runtime().constData(), 65534, 65534), 0);
        break;
    case RuntimeMode000:
        QVERIFY(Mode(Runtime(), 0));
        break;
    case RuntimeIsLink:
        NoRuntime();
        QVERIFY(::mkdir((Bin() + "/private").constData(), 0700) == 0);
        QCOMPARE(::symlink((Bin() + "/private").constData(), Runtime().constData()), 0);
        break;
    case RuntimeIsFile:
        NoRuntime();
        QCOMPARE(::close(::open(Runtime().constData(), O_CREAT | O_WRONLY, 0600)), 0);
        break;
    default:
        break;
    }
}

// No runtime directory, and the home or the fallback as the row leaves it.
void TestGuard::MakeHomeAndFallback(int Setup, TView &View)
{
    const auto NoRuntime = [&] { QCOMPARE(::rmdir(Runtime().constData()), 0); };
    switch (TSetup(Setup)) {
    case HomeGroupWritable:
        NoRuntime();
        QVERIFY(Mode(Home(), 0770));
        break;
    case HomeOfOtherUser:
        NoRuntime();
        QCOMPARE(::chown(Home().constData(), 65534, 65534), 0);
        break;
    case HomeReadOnly:
        NoRuntime();
        View.ReadOnlyHome = true;
        break;
    case FallbackIsLink:
        NoRuntime();
        QVERIFY(::mkdir((Bin() + "/private").constData(), 0700) == 0);
        QCOMPARE(::symlink((Bin() + "/private").constData(), Fallback().constData()), 0);
        break;
    case FallbackWorldWritable:
        NoRuntime();
        QVERIFY(::mkdir(Fallback().constData(), 0700) == 0 && Mode(Fallback(), 0777));
        break;
    case FallbackOfOtherUser:
        NoRuntime();
        QVERIFY(::mkdir(Fallback().constData(), 0700) == 0);
        QCOMPARE(::chown(Fallback().constData(), 65534, 65534), 0);
        break;
    case FallbackIsFile:
        NoRuntime();
        QCOMPARE(::close(::open(Fallback().constData(), O_CREAT | O_WRONLY, 0600)), 0);
        break;
    default:
        break;
    }
}

// The row's account of the refusal: UID is the user's id, a leading R the runtime directory,
// any other leading character the runtime directory that is missing and the home.
QString TestGuard::RefusalDetail(const QString &What) const
{
    QString Detail = What;
    Detail.replace(QStringLiteral("UID"), QString::number(geteuid()));
    if (Detail.startsWith(QLatin1Char('R')))
        Detail.replace(0, 1, QStringLiteral("/run/user/") + QString::number(geteuid()));
    else
        Detail.replace(0, 1,
                       QStringLiteral("/run/user/%1: No such file or directory; %2")
                           .arg(QString::number(geteuid()), QFile::decodeName(FHome)));
    return Detail;
}

void TestGuard::lockCannotBeMade()
{
    QFETCH(int, setup);
    QFETCH(bool, rootOnly);
    QFETCH(QString, asRoot);
    QFETCH(QString, asUser);
    QFETCH(QString, what);
    if (rootOnly && !FRoot)
        QSKIP("only root can give a file to another user");
    const QString Expected = FRoot ? asRoot : asUser;
    const QByteArray Lock = Runtime() + "/stopwatch.lock";
    const QByteArray Precious = Bin() + "/precious";
    const QByteArray Exe = Copy(Bin(), "stopwatch");
    TView View;
    QFile Keep(QFile::decodeName(Precious));
    QVERIFY(Keep.open(QIODevice::WriteOnly) && Keep.write("keep") == 4);
    Keep.close();
    MakeLock(setup, View, Lock, Precious);
    MakeRuntime(setup);
    MakeHomeAndFallback(setup, View);
    if (QTest::currentTestFailed())
        return;
    QProcess *Probe = Start(Exe, {}, {}, View);
    const TResult R = Result(Probe);
    QCOMPARE(R.Outcome, Expected);
    if (Expected == QLatin1String("first")) {
        QCOMPARE(Outcome(Start(Exe, {}, {}, View)), QStringLiteral("running"));
        return;
    }
    const QString Detail = RefusalDetail(what);
    QCOMPARE(R.Text, QStringLiteral("Ошибка выделения памяти\n") + Detail);
    QCOMPARE(QString::fromUtf8(R.Err),
             QStringLiteral("Ошибка выделения памяти: ") + Detail + QLatin1Char('\n'));
    QCOMPARE(Probe->exitCode(), 1);
    CheckNothingWritten(Precious);
}

// Nothing was written through a link or in a place that is not the user's own.
void TestGuard::CheckNothingWritten(const QByteArray &Precious)
{
    QFile Kept(QFile::decodeName(Precious));
    QVERIFY(Kept.open(QIODevice::ReadOnly));
    QCOMPARE(Kept.readAll(), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(Bin() + "/nothing")));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(Bin() + "/private/stopwatch.lock")));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(Fallback() + "/stopwatch.lock")));
}

// Makes the user on the first call and returns the same name afterwards. It stays empty without
// root, without setpriv or when useradd fails, and the test then skips.
QString TestGuard::OtherUser()
{
    if (!FOtherUserTried) {
        FOtherUserTried = true;
        // The process number keeps two test runs on one machine from asking for the same user
        // name.
        const QString Name = QStringLiteral("swguard") + QString::number(::getpid());
        if (FRoot && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() &&
            QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                               QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"),
                               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                               Name}) == 0)
            FOtherUser = Name;
    }
    return FOtherUser;
}

void TestGuard::cleanupTestCase()
{
    // The name is set only after useradd succeeded, so no other account can be removed here.
    if (!FOtherUser.isEmpty())
        QProcess::execute(QStringLiteral("userdel"), {FOtherUser});
}

void TestGuard::otherUser_data()
{
    QTest::addColumn<bool>("theirsFirst");
    QTest::addColumn<bool>("planted");
    // Without a runtime directory our lock goes to the home, while the other user still has a
    // runtime directory.
    QTest::addColumn<bool>("ourRuntime");
    QTest::newRow("theirs first") << true << false << true;
    QTest::newRow("ours first") << false << false << true;
    QTest::newRow("ours first, we without a runtime directory") << false << false << false;
    // They fill a shared temporary directory with what an old guard would have used, and point
    // their environment at our runtime directory.
    QTest::newRow("they planted locks where the environment points") << true << true << true;
    QTest::newRow("they planted locks, we without a runtime directory") << true << true << false;
}

// Another user's copy of the same file never blocks ours, nor ours theirs; nothing they can
// write decides where our lock is.
void TestGuard::otherUser()
{
    QFETCH(bool, theirsFirst);
    QFETCH(bool, planted);
    QFETCH(bool, ourRuntime);
    const QString User = OtherUser();
    if (User.isEmpty())
        QSKIP("needs root to add a second user (useradd) and to run as it (setpriv)");
    const passwd *Them = getpwnam(User.toLocal8Bit().constData());
    QVERIFY(Them);
    // Copied out now, because UserName below makes another lookup, which may overwrite the entry
    // that Them points to.
    const uid_t TheirUid = Them->pw_uid;
    const gid_t TheirGid = Them->pw_gid;
    const QByteArray TheirRuntime = Run() + "/user/" + QByteArray::number(TheirUid);
    QCOMPARE(::mkdir(TheirRuntime.constData(), 0700), 0);
    // Made by root and then handed over, since the guard accepts a runtime directory only from its
    // own user.
    QCOMPARE(::chown(TheirRuntime.constData(), TheirUid, TheirGid), 0);
    if (!ourRuntime)
        QCOMPARE(::rmdir(Runtime().constData()), 0);

    // A shared temporary directory like /tmp, and the program where both may run it.
    QTemporaryDir Shared;
    QVERIFY(Shared.isValid());
    const QByteArray SharedDir = QFile::encodeName(Shared.path());
    // Open to everyone, with the sticky bit that keeps users from removing each other's files.
    QVERIFY(Mode(SharedDir, 01777));
    // Not in Bin(), because QTemporaryDir makes directories for their owner alone and the other
    // user could not reach the program there.
    const QByteArray Exe = Copy(SharedDir + "/bin", "stopwatch");
    QVERIFY(Mode(SharedDir + "/bin", 0755));
    // Start puts this in front of the probe. The mounts are made first, with root's rights, and
    // only then does setpriv switch to the other user.
    const QStringList AsThem = {
        QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QString::number(TheirUid),
        QStringLiteral("--regid=") + QString::number(TheirGid), QStringLiteral("--clear-groups")};
    if (planted) {
        // As them: the old fallback of our name, and a lock of theirs under our program's name.
        const QString Script =
            QStringLiteral("mkdir -m 700 \"$1/runtime-%1\" && touch "
                           "\"$1/runtime-%1/stopwatch.lock\" \"$1/stopwatch.lock\"")
                .arg(UserName(geteuid()));
        // Run as the other user so that the planted directory and files belong to that user. The
        // second "sh" is $0 and the shared directory is $1.
        QCOMPARE(QProcess::execute(AsThem.first(),
                                   AsThem.mid(1) +
                                       QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                   Script, QStringLiteral("sh"), Shared.path()}),
                 0);
    }
    const QStringList TheirEnv = {QStringLiteral("TMPDIR=") + Shared.path(),
                                  QStringLiteral("HOME=/"),
                                  QStringLiteral("XDG_RUNTIME_DIR=") +
                                      (planted ? QFile::decodeName(Runtime()) : Shared.path())};
    // Ours pointed at what they planted.
    const QStringList OurEnv = {QStringLiteral("TMPDIR=") + Shared.path(),
                                QStringLiteral("XDG_RUNTIME_DIR=") + Shared.path()};

    // Both orders end with two copies running, one for each user, since the lock's directory
    // follows the user's number and not the program's path.
    if (theirsFirst) {
        QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("first"));
        QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("first"));
    } else {
        QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("first"));
        QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("first"));
    }
    // Each user's guard still works for that user, in a directory of that user's own.
    QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("running"));
    // The copies started above are still alive, so each user's next start has to be refused.
    QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("running"));
    QVERIFY(QFileInfo::exists(QFile::decodeName(TheirRuntime + "/stopwatch.lock")));
    // Ours is looked for in the home when we have no runtime directory, even though the
    // environment names the shared one.
    QVERIFY(QFileInfo::exists(
        QFile::decodeName((ourRuntime ? Runtime() : Fallback()) + "/stopwatch.lock")));
}

void TestGuard::noUserEntry_data()
{
    // What the environment names for a uid that the user database does not know, as a
    // container's may be: "own" a private directory of that uid's, "root's" one of root's.
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("place"); // R the runtime directory given, H the home given
    QTest::newRow("a private runtime directory") << "own"
                                                 << ""
                                                 << "R";
    QTest::newRow("a private home") << ""
                                    << "own"
                                    << "H";
    QTest::newRow("another's home") << ""
                                    << "root's"
                                    << "";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

// A uid without an entry in the user database starts with a private XDG_RUNTIME_DIR or HOME
// of its own, and with nothing else.
void TestGuard::noUserEntry()
{
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(QString, place);
    if (!FRoot || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv, to run as a uid the user database does not know");
    uid_t Uid = 54321;
    while (getpwuid(Uid))
        ++Uid;
    QTemporaryDir Shared;
    QVERIFY(Shared.isValid());
    const QByteArray SharedDir = QFile::encodeName(Shared.path());
    QVERIFY(Mode(SharedDir, 0755));
    const QByteArray Exe = Copy(SharedDir + "/bin", "stopwatch");
    QVERIFY(Mode(SharedDir + "/bin", 0755));
    QStringList Env;
    const auto Dir = [&](const QString &Kind, const char *Name) {
        const QByteArray Path = SharedDir + '/' + Name;
        if (::mkdir(Path.constData(), 0700) != 0 ||
            (Kind == QLatin1String("own") && ::chown(Path.constData(), Uid, Uid) != 0))
            qFatal("cannot make %s", Path.constData());
        return QFile::decodeName(Path);
    };
    if (!runtime.isEmpty())
        Env << QStringLiteral("XDG_RUNTIME_DIR=") + Dir(runtime, "runtime");
    if (!home.isEmpty())
        Env << QStringLiteral("HOME=") + Dir(home, "home");
    const QStringList AsUid = {
        QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QString::number(Uid),
        QStringLiteral("--regid=") + QString::number(Uid), QStringLiteral("--clear-groups")};
    const TResult Took = Result(Start(Exe, Env, AsUid));
    if (place.isEmpty()) {
        QCOMPARE(Took.Outcome, QStringLiteral("failed"));
        QVERIFY2(Took.Text.contains(QStringLiteral("нет домашнего каталога в базе пользователей")),
                 qPrintable(Took.Text));
        return;
    }
    QCOMPARE(Took.Outcome, QStringLiteral("first"));
    QCOMPARE(Took.Lock, place == QLatin1String("R")
                            ? SharedDir + "/runtime/stopwatch.lock"
                            : SharedDir + "/home/" + OwnDir + "/stopwatch.lock");
    QCOMPARE(Outcome(Start(Exe, Env, AsUid)), QStringLiteral("running"));
}

void TestGuard::wrappable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wrapped");
    const QString Z(QChar(0x200B));
    QTest::newRow("short pieces stay") << "a bc def"
                                       << "a bc def";
    QTest::newRow("one just too long") << "abcde fg"
                                       << "a" + Z + "b" + Z + "c" + Z + "d" + Z + "e fg";
    QTest::newRow("a mark stays with its letter")
        << QStringLiteral("xe\u0301xyz")
        << "x" + Z + QStringLiteral("e\u0301") + Z + "x" + Z + "y" + Z + "z";
    QTest::newRow("a surrogate pair stays whole")
        << QStringLiteral("ab\U0001F600cd")
        << "a" + Z + "b" + Z + QStringLiteral("\U0001F600") + Z + "c" + Z + "d";
    QTest::newRow("before an isolate's end, no break")
        << QStringLiteral("\u2068abcde\u2069")
        << QStringLiteral("\u2068") + Z + "a" + Z + "b" + Z + "c" + Z + "d" + Z +
               QStringLiteral("e\u2069");
    QTest::newRow("blanks and line breaks kept") << "ab\nabcde"
                                                 << "ab\na" + Z + "b" + Z + "c" + Z + "d" + Z + "e";
}

// A piece with no blank longer than the limit gets a break opportunity between its characters,
// never inside one; shorter pieces wrap at their blanks alone.
void TestGuard::wrappable()
{
    QFETCH(QString, text);
    QFETCH(QString, wrapped);
    QCOMPARE(Wrappable(text, 4), wrapped);
}

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
