#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "qt/__Net.h"

// Real processes of the guard probe, copied under the names a user might give the program.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopyRefused();
    void nameDecides_data();
    void nameDecides();
    void namingAndMessage_data();
    void namingAndMessage();
    void newStartAfterEnd_data();
    void newStartAfterEnd();
    void race_data();
    void race();
    void symlinkAtLock_data();
    void symlinkAtLock();
    void unsuitableRuntimeDir_data();
    void unsuitableRuntimeDir();
    void otherUser_data();
    void otherUser();
    void cleanupTestCase();

private:
    QString Copy(const QString &Dir, const QString &Name);
    // Env holds NAME=value to set and NAME alone to unset; Wrapper runs the probe.
    QProcess *Start(const QString &Exe, const QStringList &Env = {},
                    const QStringList &Wrapper = {});
    // A throwaway system user for the test, made when running as root; empty otherwise.
    QString OtherUser();
    QString Outcome(QProcess *Probe, QString *Message = nullptr);

    std::unique_ptr<QTemporaryDir> FRuntime;
    std::unique_ptr<QTemporaryDir> FBin;
    std::vector<std::unique_ptr<QProcess>> FProbes;
    QString FOtherUser;
    bool FOtherUserTried = false;
};

namespace
{

QString UserName(uid_t Uid)
{
    const passwd *Entry = getpwuid(Uid);
    return Entry ? QString::fromLocal8Bit(Entry->pw_name) : QString();
}

// The owner and mode of a path itself, not of what a link there points to.
bool OwnedPrivateDir(const QString &Path, uid_t Uid)
{
    struct stat St;
    return ::lstat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode) &&
           St.st_uid == Uid && (St.st_mode & 07777) == 0700;
}

} // namespace

void TestGuard::init()
{
    FRuntime = std::make_unique<QTemporaryDir>();
    FBin = std::make_unique<QTemporaryDir>();
    QVERIFY(FRuntime->isValid() && FBin->isValid());
    QFile::setPermissions(FRuntime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestGuard::cleanup()
{
    for (auto &Probe : FProbes) {
        if (Probe->state() != QProcess::NotRunning) {
            Probe->kill();
            Probe->waitForFinished();
        }
    }
    FProbes.clear();
}

QString TestGuard::Copy(const QString &Dir, const QString &Name)
{
    QDir().mkpath(Dir);
    const QString Path = Dir + QLatin1Char('/') + Name;
    if (!QFile::exists(Path)) {
        if (!QFile::copy(QStringLiteral(GUARD_PROBE), Path))
            qFatal("cannot copy the probe to %s", qPrintable(Path));
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return Path;
}

QProcess *TestGuard::Start(const QString &Exe, const QStringList &Env, const QStringList &Wrapper)
{
    auto Probe = std::make_unique<QProcess>();
    QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
    Vars.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime->path());
    for (const QString &Var : Env) {
        const qsizetype Eq = Var.indexOf(QLatin1Char('='));
        if (Eq < 0)
            Vars.remove(Var);
        else
            Vars.insert(Var.left(Eq), Var.mid(Eq + 1));
    }
    Probe->setProcessEnvironment(Vars);
    if (Wrapper.isEmpty())
        Probe->start(Exe, {});
    else
        Probe->start(Wrapper.first(), Wrapper.mid(1) << Exe);
    Probe->waitForStarted();
    FProbes.push_back(std::move(Probe));
    return FProbes.back().get();
}

QString TestGuard::Outcome(QProcess *Probe, QString *Message)
{
    while (!Probe->canReadLine() && Probe->waitForReadyRead(10000)) {
    }
    const QString First = QString::fromUtf8(Probe->readLine()).trimmed();
    if (Message) {
        while (!Probe->canReadLine() && Probe->waitForReadyRead(10000)) {
        }
        *Message = QString::fromUtf8(Probe->readLine()).chopped(1);
    }
    return First;
}

void TestGuard::secondCopyRefused()
{
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    QProcess *First = Start(Exe);
    QCOMPARE(Outcome(First), QStringLiteral("first"));

    QProcess *Second = Start(Exe);
    QString Message;
    QCOMPARE(Outcome(Second, &Message), QStringLiteral("running"));
    QCOMPARE(Message, QStringLiteral("Одна копия приложения : \"stopwatch\" - уже работает"));
    QVERIFY(Second->waitForFinished(10000));
    QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second->exitCode(), 1);
    QCOMPARE(First->state(), QProcess::Running);
}

void TestGuard::nameDecides_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("other name runs") << "stopwatch"
                                     << "stopwatch2"
                                     << "first";
    QTest::newRow("same name elsewhere") << "stopwatch"
                                         << "elsewhere/stopwatch"
                                         << "running";
    QTest::newRow("only the last extension goes") << "a.b.exe"
                                                  << "a.b.com"
                                                  << "running";
    QTest::newRow("case counts") << "stopwatch"
                                 << "StopWatch"
                                 << "first";
}

void TestGuard::nameDecides()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, outcome);
    const QString FirstExe = Copy(FBin->path(), first);
    const QString SecondExe = Copy(QFileInfo(FBin->path() + QLatin1Char('/') + second).path(),
                                   QFileInfo(second).fileName());
    QCOMPARE(Outcome(Start(FirstExe)), QStringLiteral("first"));
    QCOMPARE(Outcome(Start(SecondExe)), outcome);
}

void TestGuard::namingAndMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lock");
    QTest::newRow("a.b") << "a.b.exe"
                         << "a.b.lock";
    QTest::newRow("blanks, quotes, cyrillic") << "мой \"быстрый\" секундомер.bin"
                                              << "мой \"быстрый\" секундомер.lock";
    QTest::newRow("leading dot") << ".watch"
                                 << ".watch.lock";
    QTest::newRow("leading dot and extension") << ".watch.bin"
                                               << ".watch.lock";
    QTest::newRow("several dots") << "stop.watch.v2.bin"
                                  << "stop.watch.v2.lock";
    QTest::newRow("blanks only") << "my stop watch"
                                 << "my stop watch.lock";
    QTest::newRow("single quotes") << "it's 'mine'.sh"
                                   << "it's 'mine'.lock";
    QTest::newRow("shell characters") << "$HOME;`id`*\\w.x"
                                      << "$HOME;`id`*\\w.lock";
    QTest::newRow("cyrillic only") << "секундомер"
                                   << "секундомер.lock";
}

void TestGuard::namingAndMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, lock);
    const QString Exe = Copy(FBin->path(), file);
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
    QVERIFY(QFile::exists(FRuntime->filePath(lock)));
    QCOMPARE(QFile::permissions(FRuntime->filePath(lock)) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    QString Message;
    QCOMPARE(Outcome(Start(Exe), &Message), QStringLiteral("running"));
    QCOMPARE(Message, QStringLiteral("Одна копия приложения : \"") + file +
                          QStringLiteral("\" - уже работает"));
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
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    QProcess *First = Start(Exe);
    QCOMPARE(Outcome(First), QStringLiteral("first"));
    if (killed) {
        ::kill(static_cast<pid_t>(First->processId()), SIGKILL);
    } else {
        First->closeWriteChannel();
    }
    QVERIFY(First->waitForFinished(10000));
    QCOMPARE(First->exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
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
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    if (stale) {
        QProcess *Old = Start(Exe);
        QCOMPARE(Outcome(Old), QStringLiteral("first"));
        ::kill(static_cast<pid_t>(Old->processId()), SIGKILL);
        QVERIFY(Old->waitForFinished(10000));
    }
    QCOMPARE(QFile::exists(FRuntime->filePath(QStringLiteral("stopwatch.lock"))), stale);

    QFile Gate(FBin->filePath(QStringLiteral("gate")));
    QVERIFY(Gate.open(QIODevice::WriteOnly));
    QCOMPARE(::flock(Gate.handle(), LOCK_EX), 0);
    std::vector<QProcess *> Copies;
    for (int I = 0; I < 20; ++I)
        Copies.push_back(Start(Exe, {QStringLiteral("GUARD_PROBE_GATE=") + Gate.fileName()}));
    for (QProcess *Copy : Copies) {
        Copy->setReadChannel(QProcess::StandardError);
        while (!Copy->canReadLine() && Copy->waitForReadyRead(10000)) {
        }
        QCOMPARE(Copy->readLine(), QByteArray("ready\n"));
        Copy->setReadChannel(QProcess::StandardOutput);
    }
    QCOMPARE(::flock(Gate.handle(), LOCK_UN), 0);

    QProcess *Winner = nullptr;
    for (QProcess *Copy : Copies) {
        const QString Result = Outcome(Copy);
        if (Result == QLatin1String("first")) {
            QVERIFY2(!Winner, "two copies took the guard");
            Winner = Copy;
        } else {
            QCOMPARE(Result, QStringLiteral("running"));
            QVERIFY(Copy->waitForFinished(10000));
            QCOMPARE(Copy->exitCode(), 1);
        }
    }
    QVERIFY2(Winner, "no copy took the guard");

    ::kill(static_cast<pid_t>(Winner->processId()), SIGKILL);
    QVERIFY(Winner->waitForFinished(10000));
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
}

void TestGuard::symlinkAtLock_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("to nothing") << false;
    QTest::newRow("to a file of the user") << true;
}

// A link planted where the lock goes is neither followed nor replaced: the start fails.
void TestGuard::symlinkAtLock()
{
    QFETCH(bool, targetExists);
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    const QString Target = FBin->filePath(QStringLiteral("precious"));
    if (targetExists) {
        QFile File(Target);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("keep");
    }
    const QString Lock = FRuntime->filePath(QStringLiteral("stopwatch.lock"));
    QVERIFY(QFile::link(Target, Lock));

    QProcess *Probe = Start(Exe);
    QString Message;
    QCOMPARE(Outcome(Probe, &Message), QStringLiteral("failed"));
    QCOMPARE(Message, QStringLiteral("Ошибка выделения памяти"));
    QVERIFY(Probe->waitForFinished(10000));
    QCOMPARE(Probe->exitCode(), 1);
    QVERIFY(QFileInfo(Lock).isSymLink());
    QCOMPARE(QFile::exists(Target), targetExists);
    if (targetExists) {
        QFile File(Target);
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), QByteArray("keep"));
    }
}

namespace
{

enum THostile {
    WorldWritable,
    GroupWritable,
    OtherOwner,
    LinkToPrivate,
    Unset,
    Nowhere,
    TakenFallback,
    LinkedFallback,
    OpenFallback
};

} // namespace

void TestGuard::unsuitableRuntimeDir_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("outcome");
    // Refused runtime directories give way to a private one of the user's own, under TMPDIR.
    QTest::newRow("world-writable") << int(WorldWritable) << "first";
    QTest::newRow("group-writable") << int(GroupWritable) << "first";
    QTest::newRow("another user's") << int(OtherOwner) << "first";
    QTest::newRow("a link to a private one") << int(LinkToPrivate) << "first";
    QTest::newRow("unset") << int(Unset) << "first";
    QTest::newRow("pointing nowhere") << int(Nowhere) << "first";
    // When that one is not private either, there is no safe place: the start fails.
    QTest::newRow("fallback taken by another user") << int(TakenFallback) << "failed";
    QTest::newRow("fallback is a link") << int(LinkedFallback) << "failed";
    QTest::newRow("fallback world-writable") << int(OpenFallback) << "failed";
}

void TestGuard::unsuitableRuntimeDir()
{
    QFETCH(int, setup);
    QFETCH(QString, outcome);
    const bool Root = geteuid() == 0;
    if ((setup == OtherOwner || setup == TakenFallback) && !Root)
        QSKIP("only root can give a directory to another user");

    QTemporaryDir Tmp;
    QVERIFY(Tmp.isValid());
    const QString Fallback = Tmp.filePath(QStringLiteral("runtime-") + UserName(geteuid()));
    const QByteArray Runtime = QFile::encodeName(FRuntime->path());
    const QByteArray FallbackName = QFile::encodeName(Fallback);
    QString Xdg = FRuntime->path();
    switch (setup) {
    case WorldWritable:
        QCOMPARE(::chmod(Runtime.constData(), 0777), 0);
        break;
    case GroupWritable:
        QCOMPARE(::chmod(Runtime.constData(), 0770), 0);
        break;
    case OtherOwner:
        QCOMPARE(::chown(Runtime.constData(), 65534, 65534), 0);
        break;
    case LinkToPrivate:
        Xdg = Tmp.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(FRuntime->path(), Xdg));
        break;
    case Unset:
        Xdg.clear();
        break;
    case Nowhere:
        Xdg = FBin->filePath(QStringLiteral("missing/runtime"));
        break;
    case TakenFallback:
        Xdg.clear();
        QCOMPARE(::mkdir(FallbackName.constData(), 0700), 0);
        QCOMPARE(::chown(FallbackName.constData(), 65534, 65534), 0);
        break;
    case LinkedFallback:
        Xdg.clear();
        QVERIFY(QFile::link(FRuntime->path(), Fallback));
        break;
    case OpenFallback:
        Xdg.clear();
        QCOMPARE(::mkdir(FallbackName.constData(), 0700), 0);
        QCOMPARE(::chmod(FallbackName.constData(), 0777), 0);
        break;
    }
    const QStringList Env = {QStringLiteral("TMPDIR=") + Tmp.path(),
                             Xdg.isEmpty() ? QStringLiteral("XDG_RUNTIME_DIR")
                                           : QStringLiteral("XDG_RUNTIME_DIR=") + Xdg};
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    QString Message;
    QCOMPARE(Outcome(Start(Exe, Env), &Message), outcome);
    // Nothing is left where another user could see or plant it.
    QVERIFY(!QFileInfo::exists(FRuntime->filePath(QStringLiteral("stopwatch.lock"))));
    const QString Lock = Fallback + QStringLiteral("/stopwatch.lock");
    if (outcome == QLatin1String("first")) {
        QVERIFY(OwnedPrivateDir(Fallback, geteuid()));
        QVERIFY(QFileInfo::exists(Lock));
        QCOMPARE(Outcome(Start(Exe, Env)), QStringLiteral("running"));
    } else {
        QCOMPARE(Message, QStringLiteral("Ошибка выделения памяти"));
        QVERIFY(!QFileInfo::exists(Lock));
    }
}

QString TestGuard::OtherUser()
{
    if (!FOtherUserTried) {
        FOtherUserTried = true;
        const QString Name = QStringLiteral("swguard") + QString::number(::getpid());
        if (geteuid() == 0 &&
            !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() &&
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
    if (!FOtherUser.isEmpty())
        QProcess::execute(QStringLiteral("userdel"), {FOtherUser});
}

void TestGuard::otherUser_data()
{
    QTest::addColumn<bool>("theirsFirst");
    QTest::addColumn<bool>("ourDir");
    QTest::newRow("theirs first") << true << false;
    QTest::newRow("ours first") << false << false;
    QTest::newRow("theirs pointed at our runtime directory") << true << true;
}

// Another user's copy of the same file never blocks ours, nor ours theirs.
void TestGuard::otherUser()
{
    QFETCH(bool, theirsFirst);
    QFETCH(bool, ourDir);
    const QString User = OtherUser();
    if (User.isEmpty())
        QSKIP("needs root to add a second user (useradd) and to run as it (setpriv)");
    const passwd *Them = getpwnam(User.toLocal8Bit().constData());
    QVERIFY(Them);
    const uid_t TheirUid = Them->pw_uid;
    const gid_t TheirGid = Them->pw_gid;

    // A shared temporary directory like /tmp, and the program where both may run it.
    QTemporaryDir Shared;
    QVERIFY(Shared.isValid());
    QCOMPARE(::chmod(QFile::encodeName(Shared.path()).constData(), 01777), 0);
    const QString Exe = Copy(Shared.filePath(QStringLiteral("bin")), QStringLiteral("stopwatch"));
    QCOMPARE(::chmod(QFile::encodeName(Shared.filePath(QStringLiteral("bin"))).constData(), 0755),
             0);
    QCOMPARE(::chmod(QFile::encodeName(Exe).constData(), 0755), 0);

    const QStringList TheirEnv = {QStringLiteral("TMPDIR=") + Shared.path(),
                                  QStringLiteral("HOME=/"),
                                  ourDir ? QStringLiteral("XDG_RUNTIME_DIR=") + FRuntime->path()
                                         : QStringLiteral("XDG_RUNTIME_DIR")};
    const QStringList AsThem = {
        QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QString::number(TheirUid),
        QStringLiteral("--regid=") + QString::number(TheirGid), QStringLiteral("--clear-groups")};
    const QStringList OurEnv = ourDir ? QStringList()
                                      : QStringList{QStringLiteral("TMPDIR=") + Shared.path(),
                                                    QStringLiteral("XDG_RUNTIME_DIR")};

    if (theirsFirst) {
        QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("first"));
        QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("first"));
    } else {
        QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("first"));
        QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("first"));
    }
    // Each user's guard still works for that user, in a directory of that user's own.
    QCOMPARE(Outcome(Start(Exe, TheirEnv, AsThem)), QStringLiteral("running"));
    QCOMPARE(Outcome(Start(Exe, OurEnv)), QStringLiteral("running"));
    QVERIFY(OwnedPrivateDir(Shared.filePath(QStringLiteral("runtime-") + User), TheirUid));
    QVERIFY(QFileInfo::exists(
        Shared.filePath(QStringLiteral("runtime-") + User + QStringLiteral("/stopwatch.lock"))));
}

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
