/*
 * Starts real copies of a probe program and reads what they print, to check that one copy runs at
 * a time per program name. Apart from the direct checks of InstanceName, a test places the probe
 * with Copy, runs it with Start and reads its verdict with Outcome: "first" for a copy that may
 * run, "running" for one that is refused. The probes of one test meet through a shared runtime
 * directory, where the lock files appear. Both directories are new for each test row, and the
 * probes are killed after it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <vector>

#include "start/__Net.h"

// Real processes of the guard probe, copied under the names a user might give the program.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void instanceName_data();
    void instanceName();
    void secondCopyRefused();
    void nameDecides_data();
    void nameDecides();
    void namingAndMessage_data();
    void namingAndMessage();
    void newStartAfterEnd_data();
    void newStartAfterEnd();

private:
    QString Copy(const QString &Dir, const QString &Name);
    QProcess *Start(const QString &Exe);
    QString Outcome(QProcess *Probe, QString *Message = nullptr);

    // Handed to the probes as XDG_RUNTIME_DIR, so they compete with each other and not with
    // programs of the real session.
    std::unique_ptr<QTemporaryDir> FRuntime;
    std::unique_ptr<QTemporaryDir> FBin;
    // Owns the processes behind the raw pointers that Start returns; those pointers are valid
    // until cleanup clears the list.
    std::vector<std::unique_ptr<QProcess>> FProbes;
};

void TestGuard::init()
{
    FRuntime = std::make_unique<QTemporaryDir>();
    FBin = std::make_unique<QTemporaryDir>();
    QVERIFY(FRuntime->isValid() && FBin->isValid());
    // The XDG rules ask for a runtime directory that its owner alone can use, mode 0700.
    QFile::setPermissions(FRuntime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestGuard::cleanup()
{
    // Runs after a failed test too, so a probe still waiting for input doesn't outlive its row.
    // Waiting after the kill reaps the process before its QProcess is destroyed.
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
    // A second request for the same path reuses the file, as QFile::copy does not overwrite. A
    // failed copy ends the whole program, since a QVERIFY can't return from a function with a
    // result.
    if (!QFile::exists(Path)) {
        if (!QFile::copy(QStringLiteral(GUARD_PROBE), Path))
            qFatal("cannot copy the probe to %s", qPrintable(Path));
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return Path;
}

// A program that can't be started isn't reported here; its Outcome is then an empty string, which
// fails the caller's comparison.
QProcess *TestGuard::Start(const QString &Exe)
{
    auto Probe = std::make_unique<QProcess>();
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime->path());
    Probe->setProcessEnvironment(Env);
    Probe->start(Exe, {});
    Probe->waitForStarted();
    FProbes.push_back(std::move(Probe));
    return FProbes.back().get();
}

QString TestGuard::Outcome(QProcess *Probe, QString *Message)
{
    // Output can arrive in pieces, so this waits until a whole line is there. The 10 s limit
    // applies to each wait, and the wait also ends when the process does.
    while (!Probe->canReadLine() && Probe->waitForReadyRead(10000)) {
    }
    const QString First = QString::fromUtf8(Probe->readLine()).trimmed();
    // The message is the probe's second line. Cutting just the newline, instead of trimming, keeps
    // blanks that belong to the message in the comparison.
    if (Message) {
        while (!Probe->canReadLine() && Probe->waitForReadyRead(10000)) {
        }
        *Message = QString::fromUtf8(Probe->readLine()).chopped(1);
    }
    return First;
}

void TestGuard::instanceName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/usr/bin/stopwatch"
                           << "stopwatch";
    QTest::newRow("extension") << "/opt/stopwatch.exe"
                               << "stopwatch";
    QTest::newRow("last extension only") << "/opt/a.b.exe"
                                         << "a.b";
    QTest::newRow("case kept") << "/opt/StopWatch.EXE"
                               << "StopWatch";
    QTest::newRow("dotted directory") << "/opt/v1.2/stopwatch"
                                      << "stopwatch";
    // A dot at the start of the name doesn't begin an extension, so this name stays whole, while
    // ".stopwatch.exe" loses just ".exe".
    QTest::newRow("hidden file") << "/opt/.stopwatch"
                                 << ".stopwatch";
    QTest::newRow("hidden with extension") << "/opt/.stopwatch.exe"
                                           << ".stopwatch";
    QTest::newRow("blanks and quotes") << "/opt/my \"fast\" watch.bin"
                                       << "my \"fast\" watch";
    QTest::newRow("cyrillic") << "/opt/секундомер.exe"
                              << "секундомер";
}

void TestGuard::instanceName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(InstanceName(path), name);
}

void TestGuard::secondCopyRefused()
{
    const QString Exe = Copy(FBin->path(), QStringLiteral("stopwatch"));
    QProcess *First = Start(Exe);
    // Reading the verdict first makes sure the first copy has claimed the name before the second
    // one starts.
    QCOMPARE(Outcome(First), QStringLiteral("first"));

    QProcess *Second = Start(Exe);
    QString Message;
    QCOMPARE(Outcome(Second, &Message), QStringLiteral("running"));
    QCOMPARE(Message, QStringLiteral("Одна копия приложения : \"stopwatch\" - уже работает"));
    // The refused copy must end by itself with code 1, though its input is still open, and must
    // not disturb the first.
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
    // Both names shorten to "a.b", so the two different files count as one program.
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
    // The second name may hold a directory: "elsewhere/stopwatch" becomes the directory
    // "elsewhere" under FBin and the file "stopwatch".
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
}

void TestGuard::namingAndMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, lock);
    const QString Exe = Copy(FBin->path(), file);
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
    QVERIFY(QFile::exists(FRuntime->filePath(lock)));
    // The mask keeps the owner, user, group and other bits. Qt reports the current user's rights
    // beside the owner's, so a file of mode 0600 shows both pairs and nothing for group or others.
    QCOMPARE(QFile::permissions(FRuntime->filePath(lock)) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    QString Message;
    QCOMPARE(Outcome(Start(Exe), &Message), QStringLiteral("running"));
    // The message carries the full file name and the lock the shortened one: "a.b.exe" is named in
    // the text while the file is "a.b.lock".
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
    // SIGKILL leaves the probe no chance to tidy up, so the name has to become free without its
    // help.
    if (killed) {
        ::kill(static_cast<pid_t>(First->processId()), SIGKILL);
    } else {
        // Closing its standard input is what tells the probe to end normally.
        First->closeWriteChannel();
    }
    // The next start must come after the old process is gone, or it could rightly be refused.
    QVERIFY(First->waitForFinished(10000));
    QCOMPARE(First->exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
    QCOMPARE(Outcome(Start(Exe)), QStringLiteral("first"));
}

// Needs no display, as the main program creates just a QCoreApplication.
QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
