// The real program started with no session bus and closed again: it leaves no process and no
// file behind (its single-instance lock aside, which lives in the runtime directory).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

namespace
{

// The processes whose environment holds Entry: those the program started, and theirs, however
// they detached.
QList<qint64> ProcessesWith(const QByteArray &Entry)
{
    QList<qint64> Found;
    for (const QString &Pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const qint64 Id = Pid.toLongLong(&Number);
        if (!Number)
            continue;
        QFile Environ(QStringLiteral("/proc/%1/environ").arg(Pid));
        if (Environ.open(QIODevice::ReadOnly) && Environ.readAll().split('\0').contains(Entry))
            Found << Id;
    }
    return Found;
}

QString Describe(const QList<qint64> &Pids)
{
    QStringList Lines;
    for (const qint64 Pid : Pids) {
        QFile Cmdline(QStringLiteral("/proc/%1/cmdline").arg(Pid));
        (void)Cmdline.open(QIODevice::ReadOnly);
        Lines << QStringLiteral("%1 %2").arg(Pid).arg(
            QString::fromLocal8Bit(Cmdline.readAll().replace('\0', ' ')).trimmed());
    }
    return Lines.join(QStringLiteral("; "));
}

} // namespace

class TestE2eLeftovers : public TE2eTest
{
    Q_OBJECT

public:
    // Without dbus-launch libdbus has nothing to start a bus with, and the test would prove
    // nothing.
    TestE2eLeftovers() : TE2eTest({QStringLiteral("dbus-launch")}, false) {}

private slots:
    void noBusNoTraces()
    {
        // A home of this start's own, with every XDG directory left at its default inside it, so
        // whatever is written for the user lands there; no session bus, as under cron or ssh.
        QTemporaryDir Home;
        QVERIFY(Home.isValid());
        QProcessEnvironment Env = X->Environment();
        for (const char *Name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_DATA_HOME", "XDG_STATE_HOME"})
            Env.remove(QString::fromLatin1(Name));
        Env.insert(QStringLiteral("HOME"), Home.path());
        const QByteArray Mark = "HOME=" + QFile::encodeName(Home.path());

        QProcess *Program = X->Launch(QStringLiteral(STOPWATCH_EXE), {}, Env);
        QVERIFY2(Program, qPrintable(X->Why()));
        const QString Window = X->WaitForWindow(
            Program->processId(), QStringLiteral("^") + Caption() + QStringLiteral("$"));
        QVERIFY2(!Window.isEmpty(), Program->readAllStandardError().constData());
        // While it runs, only the program itself should carry the mark.
        QList<qint64> Started = ProcessesWith(Mark);
        Started.removeAll(Program->processId());

        QVERIFY(CloseByWindowManager(*X, Window));
        QTRY_COMPARE_WITH_TIMEOUT(Program->state(), QProcess::NotRunning, 10000);
        QCOMPARE(Program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program->exitCode(), 0);

        const QList<qint64> Left = ProcessesWith(Mark);
        const QString Running = Describe(Started);
        const QString Remaining = Describe(Left);
        // Ended here, whatever the verdict, so that no test leaves them behind either.
        for (const qint64 Pid : Started + Left)
            ::kill(pid_t(Pid), SIGTERM);
        QVERIFY2(Started.isEmpty(), qPrintable(QStringLiteral("started: ") + Running));
        QVERIFY2(Left.isEmpty(), qPrintable(QStringLiteral("left running: ") + Remaining));

        QStringList Written;
        QDirIterator It(Home.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (It.hasNext())
            Written << It.next();
        QVERIFY2(Written.isEmpty(),
                 qPrintable(QStringLiteral("written: ") + Written.join(QStringLiteral(", "))));
    }

    void noRuntimeDirOfTheUsers_data()
    {
        QTest::addColumn<bool>("Set");
        QTest::newRow("unset, as from runuser or cron") << false;
        // The session's runtime directory is root's own, closed to everybody else.
        QTest::newRow("another user's, passed on by su") << true;
    }

    // A user without a runtime directory of their own and without a usable home (nobody's is
    // /nonexistent): the start is refused with the program's own words alone, and Qt neither
    // makes $TMPDIR/runtime-<user> nor warns in English.
    void noRuntimeDirOfTheUsers()
    {
        QFETCH(bool, Set);
        if (::geteuid() != 0)
            QSKIP("needs root, to start the program as another user");
        const QString Missing = MissingTools({QStringLiteral("runuser")});
        QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
        QTemporaryDir Tmp;
        QVERIFY(Tmp.isValid());
        // Open to all, as /tmp is, so that nothing but the program decides what is made there.
        QVERIFY(QFile::setPermissions(Tmp.path(), QFileDevice::Permissions(0x7777)));
        QProcessEnvironment Env = X->Environment();
        Env.insert(QStringLiteral("TMPDIR"), Tmp.path());
        if (!Set)
            Env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // A copy that nobody can reach, whatever folder the build tree is in; under the
        // program's own name, which decides the lock.
        const QString Exe = ReachableCopy(Tmp);
        QVERIFY2(!Exe.isEmpty(), "cannot copy the program where nobody may run it");
        if (QProcess::execute(QStringLiteral("runuser"),
                              {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                               QStringLiteral("test"), QStringLiteral("-x"), Exe}) != 0)
            QSKIP(qPrintable(
                QStringLiteral("nobody cannot run %1: a folder on its way is closed").arg(Exe)));
        QProcess *Program = X->Launch(
            QStringLiteral("runuser"),
            {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), Exe}, Env);
        QVERIFY2(Program, qPrintable(X->Why()));
        // The refusal is said once Qt has looked for its runtime directory.
        QByteArray Said;
        QTRY_VERIFY_WITH_TIMEOUT((Said += Program->readAllStandardError()).contains('\n'), 15000);
        X->End(Program);
        const QString Text = QString::fromUtf8(Said).trimmed();
        QVERIFY2(Text.startsWith(QStringLiteral("Ошибка выделения памяти: ")), qPrintable(Text));
        QVERIFY2(!Text.contains(QLatin1Char('\n')), qPrintable(Text));
        QVERIFY2(!Text.contains(QStringLiteral("QStandardPaths")), qPrintable(Text));
        const QStringList Made =
            QDir(Tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(Made.isEmpty(), qPrintable(Made.join(QStringLiteral(", "))));
    }

private:
    // The program copied into a folder of its own beside Tmp, open to all for reading.
    QString ReachableCopy(const QTemporaryDir &Tmp)
    {
        FReachable = std::make_unique<QTemporaryDir>(Tmp.path() + QStringLiteral("-bin"));
        if (!FReachable->isValid() ||
            !QFile::setPermissions(FReachable->path(), QFileDevice::Permissions(0x7755)))
            return {};
        const QString Exe =
            FReachable->filePath(QFileInfo(QStringLiteral(STOPWATCH_EXE)).fileName());
        if (!QFile::copy(QStringLiteral(STOPWATCH_EXE), Exe) ||
            !QFile::setPermissions(Exe, QFileDevice::Permissions(0x7555)))
            return {};
        return Exe;
    }

    std::unique_ptr<QTemporaryDir> FReachable;
};

QTEST_GUILESS_MAIN(TestE2eLeftovers)
#include "tst_e2e_leftovers.moc"
