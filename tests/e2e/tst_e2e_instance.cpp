// A second copy of the real program, refused with a message box that is read off the screen.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

class TestE2eInstance : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eInstance() : TE2eTest({QStringLiteral("import"), QStringLiteral("tesseract")}, false) {}

private:
    // The box's text as a user reads it: the part of the screen where the box is, so that a
    // window over it would be read instead, through OCR. Russian with English, since the file
    // name in it is Latin.
    QString ReadOffScreen(const QString &Window, QString &Why) const
    {
        return X->ReadScreen(X->Geometry(Window), {QStringLiteral("-l"), QStringLiteral("rus+eng")},
                             Why);
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        const TRun Langs = X->Run(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
        QVERIFY2(Langs.Text().split(QLatin1Char('\n')).contains(QStringLiteral("rus")),
                 "no Russian data for tesseract: Debian package tesseract-ocr-rus");
    }

    // The box of a refused or failed start of Exe, once it shows: its window and its lines as
    // read off the screen. Closing it with Return must end the program with status 1.
    QStringList Box(QProcess *Second, const QString &Exe)
    {
        const QString Name = QFileInfo(Exe).completeBaseName();
        // The names used here hold nothing that xdotool's regular expressions treat specially.
        const QString Window =
            X->WaitForWindow(Second->processId(), QStringLiteral("^") + Name + QStringLiteral("$"));
        if (Window.isEmpty()) {
            qWarning("no box captioned %s; the program said: %s", qPrintable(Name),
                     Second->readAllStandardError().constData());
            return {};
        }
        const QString LegacyName = X->Property(Window, QStringLiteral("WM_NAME"));
        if (LegacyName != Name) {
            qWarning("the box's WM_NAME reads \"%s\"", qPrintable(LegacyName));
            return {};
        }
        // Read once it has the focus, when nothing covers it.
        (void)QTest::qWaitFor([&] { return X->ActiveWindow() == Window; }, 5000);
        QString Why;
        const QString Read = ReadOffScreen(Window, Why);
        if (!Why.isEmpty())
            qWarning("%s", qPrintable(Why));
        QStringList Lines;
        for (const QString &Line : Read.split(QLatin1Char('\n')))
            if (!Line.simplified().isEmpty())
                Lines << Line.simplified();
        if (!X->Key(QStringLiteral("Return")) ||
            !QTest::qWaitFor([&] { return Second->state() == QProcess::NotRunning; }, 5000) ||
            Second->exitCode() != 1)
            return {};
        return Lines;
    }

    void refusedFromEveryShell_data()
    {
        QTest::addColumn<QStringList>("vars");
        QTest::addColumn<QString>("name"); // the program copied under this name; empty: as built
        // NAME alone is unset, NAME=value set; TMP is a directory of the test's.
        QTest::newRow("no XDG_RUNTIME_DIR, as from sudo or cron")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR=TMP")}
            << QString();
        QTest::newRow("a missing runtime directory")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR=TMP/missing")} << QString();
        QTest::newRow("another runtime directory, TMPDIR and HOME, as after su")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR=TMP"), QStringLiteral("TMPDIR=TMP"),
                           QStringLiteral("HOME=TMP")}
            << QString();
        QTest::newRow("a relative runtime directory")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR=rt")} << QString();
        // Rich text would draw a heading without its tag.
        QTest::newRow("a name that is markup") << QStringList() << QStringLiteral("<h1>BIG");
        // The box's caption in the legacy name too, which the toolkit writes in the locale's
        // encoding.
        QTest::newRow("a Cyrillic name under LANG=C")
            << QStringList{QStringLiteral("LC_ALL"), QStringLiteral("LC_CTYPE"),
                           QStringLiteral("LANG=C")}
            << QStringLiteral("Мой секундомер");
    }

    // A second start of the same user meets the first one's lock whatever its environment, and
    // the box shows the name as it is.
    void refusedFromEveryShell()
    {
        QFETCH(QStringList, vars);
        QFETCH(QString, name);
        if (TXSession::LockPlaces() == TXSession::ELockPlaces::Session &&
            !vars.filter(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty())
            QSKIP("without a mount namespace the session has no /run/user/<uid> of its own, and a "
                  "start with another XDG_RUNTIME_DIR rightly keeps its lock elsewhere");
        const bool markup = name.startsWith(QLatin1Char('<'));
        QTemporaryDir Tmp;
        QVERIFY(Tmp.isValid());
        QString Exe = QStringLiteral(STOPWATCH_EXE);
        if (!name.isEmpty()) {
            Exe = Tmp.filePath(name);
            QVERIFY(QFile::copy(QStringLiteral(STOPWATCH_EXE), Exe));
        }
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        QProcessEnvironment Env = X->Environment();
        for (QString Var : vars) {
            Var.replace(QStringLiteral("TMP"), Tmp.path());
            const qsizetype Eq = Var.indexOf(QLatin1Char('='));
            if (Eq < 0)
                Env.remove(Var);
            else
                Env.insert(Var.left(Eq), Var.mid(Eq + 1));
        }
        QProcess *Second = X->Launch(Exe, {}, Env);
        QVERIFY2(Second, qPrintable(X->Why()));
        // Neither is left to hold the lock against the next test, whatever fails.
        const auto EndBoth = qScopeGuard([&] {
            X->End(Second);
            X->End(First.Process);
        });
        const QStringList Lines = Box(Second, Exe);
        QVERIFY2(!Lines.isEmpty(), "no readable box, or it did not end the second copy");
        if (markup) {
            // As typed, tags and all; the recogniser may take a letter of it for another.
            QVERIFY2(Lines.first().startsWith(QStringLiteral("Одна копия приложения : \"<h1>")) &&
                         Lines.first().endsWith(QStringLiteral("\" - уже работает")),
                     qPrintable(Lines.first()));
        } else {
            QCOMPARE(Lines.first(), QStringLiteral("Одна копия приложения : \"%1\" - уже работает")
                                        .arg(QFileInfo(Exe).fileName()));
        }
        // Nothing made where the environment pointed.
        QVERIFY(
            QDir(Tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
            (name.isEmpty() ? QStringList() : QStringList{name}));
        QVERIFY(!QFileInfo::exists(QStringLiteral("rt")));
        QCOMPARE(First.Process->state(), QProcess::Running);
    }

    // The box of a start whose lock cannot be made says what failed, and so does the line on
    // standard error.
    void failureSaysWhatFailed()
    {
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        if (TXSession::LockPlaces() == TXSession::ELockPlaces::Shared)
            QSKIP("the lock's place is the user's own /run/user/<uid>, where a copy the user "
                  "runs may hold it: the test makes nothing there");
        // Where the test sees the lock; the program may see it as /run/user/<uid>.
        const QString Lock = X->RuntimeDir() + QStringLiteral("/stopwatch.lock");
        QFile::remove(Lock);
        QVERIFY(QDir().mkdir(Lock));
        QProcess *Start = X->Launch(Exe);
        QVERIFY2(Start, qPrintable(X->Why()));
        const QStringList Lines = Box(Start, Exe);
        QVERIFY(QDir().rmdir(Lock));
        QVERIFY2(Lines.size() >= 2, qPrintable(Lines.join(QLatin1Char('|'))));
        QCOMPARE(Lines[0], QStringLiteral("Ошибка выделения памяти"));
        const QString Detail = X->LockDir() + QStringLiteral("/stopwatch.lock: Is a directory");
        // The recogniser may take a digit, a blank or a letter for something else: the words
        // must be there.
        QString Read = Lines[1];
        Read.remove(QLatin1Char(' '));
        QVERIFY2(Read.startsWith(X->LockDir().remove(QLatin1Char(' ')).left(10)) &&
                     Read.contains(QStringLiteral("/stopwatch.lock:")) &&
                     Read.contains(QStringLiteral("directory")),
                 qPrintable(Lines[1]));
        QVERIFY(QString::fromUtf8(Start->readAllStandardError())
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("Ошибка выделения памяти: ") + Detail));
    }

    void secondCopyIsRefusedUntilFirstEnds()
    {
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        // Left where it opened, in the centre and on top, where the box opens too.
        const QRect FirstPlace = X->Geometry(First.Window);
        QVERIFY(FirstPlace.isValid());

        QProcess *Second = X->Launch(Exe);
        QVERIFY2(Second, qPrintable(X->Why()));
        const QString Name = QFileInfo(Exe).completeBaseName();
        const QString Box =
            X->WaitForWindow(Second->processId(), QStringLiteral("^") + Name + QStringLiteral("$"));
        QVERIFY2(!Box.isEmpty(), "no box captioned with the program's name");
        QCOMPARE(X->Property(Box, QStringLiteral("_NET_WM_NAME")), Name);
        // Nothing else of the second copy shows, its main window least of all.
        QCOMPARE(X->Windows(Second->processId()), QStringList{Box});
        // Over the always-on-top window, where it can be read, and with the focus for its
        // button; the first window neither moved nor gave way.
        QTRY_VERIFY_WITH_TIMEOUT(X->StackedAbove(Box, First.Window), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(X->ActiveWindow(), Box, 5000);
        QVERIFY2(X->Geometry(Box).intersects(FirstPlace), "the box opened clear of the window");
        QCOMPARE(X->Geometry(First.Window), FirstPlace);
        QVERIFY(X->Property(First.Window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

        const QString Expected = QStringLiteral("Одна копия приложения : \"%1\" - уже работает")
                                     .arg(QFileInfo(Exe).fileName());
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        // The first line is the message; below it is only the button, whose icon and two
        // letters the recogniser reads as it pleases.
        const QString FirstLine = Read.trimmed().section(QLatin1Char('\n'), 0, 0).simplified();
        QCOMPARE(FirstLine, Expected);

        QCOMPARE(X->ActiveWindow(), Box);
        QVERIFY(X->Key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(Second->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);

        QCOMPARE(First.Process->state(), QProcess::Running);
        QCOMPARE(X->Geometry(First.Window), FirstPlace);
        QVERIFY(CloseByWindowManager(*X, First.Window));
        QTRY_COMPARE_WITH_TIMEOUT(First.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(First.Process->exitCode(), 0);

        // The lock went with the first copy.
        TRunningCopy Third;
        QVERIFY2(StartStopwatch(*X, Exe, Third, Why), qPrintable(Why));
        QVERIFY(CloseByWindowManager(*X, Third.Window));
        QTRY_COMPARE_WITH_TIMEOUT(Third.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Third.Process->exitCode(), 0);
    }

    void longNameShowsWhole_data()
    {
        QTest::addColumn<QString>("name");
        const QString Digits = QStringLiteral("0123456789").repeated(26);
        // The longest file name, in one piece with nowhere to break it.
        QTest::newRow("255 bytes") << Digits.left(251) + QStringLiteral(".bin");
        // Words, which wrap at the blanks.
        QTest::newRow("words") << QStringLiteral("мой очень длинный и подробный секундомер для "
                                                 "соревнований по бегу на лыжах.bin");
    }

    // However long the name, the box stays within the screen and shows it whole, up to the
    // closing quote and the words after it.
    void longNameShowsWhole()
    {
        QFETCH(QString, name);
        QTemporaryDir Tmp;
        QVERIFY(Tmp.isValid());
        const QString Exe = Tmp.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(STOPWATCH_EXE), Exe));
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        QProcess *Second = X->Launch(Exe);
        QVERIFY2(Second, qPrintable(X->Why()));
        const auto EndBoth = qScopeGuard([&] {
            X->End(Second);
            X->End(First.Process);
        });
        const QString Box = X->WaitForWindow(
            Second->processId(), QStringLiteral("^") + QFileInfo(Exe).completeBaseName().left(40));
        QVERIFY2(!Box.isEmpty(), "no box captioned with the program's name");
        QTRY_VERIFY_WITH_TIMEOUT(X->ActiveWindow() == Box, 5000);
        const QString Read = ReadOffScreen(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        CheckRefusalWhole(*X, Box, Read);
    }

    // A refused copy whose box another client destroys ends as if it had been closed; a box
    // that is only minimised and brought back keeps the copy waiting for its user.
    void boxDestroyedEndsTheCopy()
    {
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        QProcess *Second = X->Launch(Exe);
        QVERIFY2(Second, qPrintable(X->Why()));
        // Neither is left to hold the lock against the next test, whatever fails.
        const auto EndBoth = qScopeGuard([&] {
            X->End(Second);
            X->End(First.Process);
        });
        const QString Name = QFileInfo(Exe).completeBaseName();
        const QString Box =
            X->WaitForWindow(Second->processId(), QStringLiteral("^") + Name + QStringLiteral("$"));
        QVERIFY2(!Box.isEmpty(), "no box captioned with the program's name");

        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Box}).Ok);
        QTRY_VERIFY_WITH_TIMEOUT(!X->Geometry(Box).isValid(), 5000);
        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowmap"), Box}).Ok);
        QTRY_VERIFY_WITH_TIMEOUT(X->Geometry(Box).isValid(), 5000);
        QCOMPARE(Second->state(), QProcess::Running);

        QVERIFY(X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), Box}).Ok);
        QTRY_COMPARE_WITH_TIMEOUT(Second->state(), QProcess::NotRunning, 10000);
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);
        QCOMPARE(First.Process->state(), QProcess::Running);
    }

    // A start that cannot make its window (too few threads allowed, so Qt's accessibility
    // bridge waits for ever) says so in one line and ends, and its lock goes with it. A copy
    // whose window came up, and a box that is waiting for its user, are left alone meanwhile.
    void hungStartEnds()
    {
        const QString Missing = MissingTools({QStringLiteral("setpriv"), QStringLiteral("bash")});
        QVERIFY2(Missing.isEmpty(), qPrintable(Missing));
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        TRunningCopy First;
        QString Why;
        QVERIFY2(StartStopwatch(*X, Exe, First, Why), qPrintable(Why));
        QProcess *Refused = X->Launch(Exe);
        QVERIFY2(Refused, qPrintable(X->Why()));
        QProcess *Hung = nullptr;
        TRunningCopy Again;
        const auto EndAll = qScopeGuard([&] {
            for (QProcess *P : {Again.Process, Hung, Refused, First.Process})
                X->End(P);
        });
        const QString Box = X->WaitForWindow(
            Refused->processId(),
            QStringLiteral("^") + QFileInfo(Exe).completeBaseName() + QStringLiteral("$"));
        QVERIFY2(!Box.isEmpty(), "no box for the refused copy");

        // A copy under a name of its own, with a lock of its own, that any user can reach.
        QTemporaryDir Bin(QDir::tempPath() + QStringLiteral("/stopwatch-bin-XXXXXX"));
        QTemporaryDir Runtime;
        QVERIFY(Bin.isValid() && Runtime.isValid());
        QVERIFY(QFile::setPermissions(Bin.path(), QFileDevice::Permissions(0x7755)));
        const QString Copy = Bin.filePath(QStringLiteral("hungwatch"));
        QVERIFY(QFile::copy(Exe, Copy));
        QVERIFY(QFile::setPermissions(Copy, QFileDevice::Permissions(0x7555)));
        QProcessEnvironment Env = X->Environment();
        // The limit on processes binds every user but root: root runs it as nobody, with a
        // runtime directory of nobody's own for the lock.
        QStringList As;
        if (::geteuid() == 0) {
            QCOMPARE(::chown(QFile::encodeName(Runtime.path()).constData(), 65534, 65534), 0);
            Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
            Env.insert(QStringLiteral("HOME"), Runtime.path());
            As = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")};
            if (QProcess::execute(
                    QStringLiteral("setpriv"),
                    As + QStringList{QStringLiteral("test"), QStringLiteral("-x"), Copy}) != 0)
                QSKIP(
                    qPrintable(QStringLiteral("nobody cannot run %1: a folder on its way is closed")
                                   .arg(Copy)));
        }
        const auto Shell = [&](const QString &Line) {
            return As + QStringList{QStringLiteral("bash"), QStringLiteral("-c"), Line, Copy};
        };
        Hung = X->Launch(QStringLiteral("setpriv"),
                         Shell(QStringLiteral("ulimit -u 1 && exec \"$0\"")), Env);
        QVERIFY2(Hung, qPrintable(X->Why()));
        QVERIFY(QTest::qWaitFor([&] { return Hung->state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(Hung->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Hung->exitCode(), 1);
        QStringList Said = QString::fromUtf8(Hung->readAllStandardError())
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Qt's own words on the thread it could not start come before.
        QVERIFY2(!Said.isEmpty() &&
                     Said.last() == QStringLiteral("hungwatch: не удалось открыть окно за 15 с"),
                 qPrintable(Said.join(QLatin1Char('|'))));
        QVERIFY(X->Windows(Hung->processId()).isEmpty());

        QCOMPARE(First.Process->state(), QProcess::Running);
        QCOMPARE(Refused->state(), QProcess::Running);
        QVERIFY(X->Geometry(Box).isValid());

        // The lock is free: the next start, with threads, opens its window.
        QVERIFY2(StartStopwatch(*X, QStringLiteral("setpriv"), Again, Why, Env,
                                Shell(QStringLiteral("exec \"$0\""))),
                 qPrintable(Why));
    }
};

QTEST_GUILESS_MAIN(TestE2eInstance)
#include "tst_e2e_instance.moc"
