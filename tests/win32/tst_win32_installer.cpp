// The installer and the uninstaller while the program runs, under Wine on a real X server: a
// silent run closes a copy that runs from the folder it changes as a user would and goes on, or,
// when the program does not end, changes nothing, fails, and leaves nothing behind that could
// close it later; a copy elsewhere goes on running. An interactive run asks, in a box above the
// program's window, to close it, and goes on once it is closed, or changes nothing when the user
// cancels, and says so. An update stays in the folder of the copy installed.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <signal.h>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "Wine.h"
#include "XSession.h"

namespace
{

const QString Version = QStringLiteral(STOPWATCH_VERSION);
const QString EarlierVersion = QStringLiteral("0.9.0");

} // namespace

class TestWin32Installer : public TE2eTest
{
    Q_OBJECT

public:
    TestWin32Installer()
        : TE2eTest(
              {QStringLiteral("makensis"), QStringLiteral("import"), QStringLiteral("tesseract")},
              false)
    {
    }

private:
    std::unique_ptr<TWine> Wine;
    QTemporaryDir Work;
    QString Setup;   // the installer under test
    QString Earlier; // an earlier release, 0.9.0, whose program differs from this one
    QByteArray EarlierProgram;
    QList<QProcess *> Started;

    QString ProgramFiles() const { return Wine->DriveC() + QStringLiteral("/Program Files"); }
    QString Shortcut() const
    {
        return Wine->DriveC() +
               QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs/Секундомер.lnk");
    }

    // A program of the prefix run to its end on the session's display: Wine's desktop process,
    // which the first program of the prefix starts, then has the display for the programs that
    // show windows later.
    TRun RunOnDisplay(const QString &Program, const QStringList &Args, int TimeoutMs = 120000)
    {
        return X->Run(QStringLiteral("env"), Wine->Command(QStringLiteral("win64"), Program, Args),
                      TimeoutMs);
    }

    // Runs an installer or uninstaller to its end through start /wait, which returns its exit
    // status also where the loader returns at once.
    TRun RunSetup(const QString &Program, const QStringList &Args)
    {
        return RunOnDisplay(
            QStringLiteral("start"),
            QStringList{QStringLiteral("/wait"), QStringLiteral("/unix"), Program} + Args, 180000);
    }

    // The same on the display, for the user to answer.
    QProcess *LaunchSetup(const QString &Program)
    {
        QProcess *Run = Wine->Launch(*X, QStringLiteral("win64"), QStringLiteral("start"),
                                     {QStringLiteral("/wait"), QStringLiteral("/unix"), Program});
        if (Run)
            Started << Run;
        return Run;
    }

    TRun Query(const QString &Value)
    {
        return RunOnDisplay(QStringLiteral("reg"),
                            {QStringLiteral("query"), UninstallKey, QStringLiteral("/v"), Value,
                             QStringLiteral("/reg:64")});
    }

    // Whether the uninstall entry's Value comes to hold Expected. Written last, just before the
    // installer ends: under load reg has once not found it right after. A failure says what reg
    // said and which Windows programs still ran.
    bool Holds(const QString &Value, const QString &Expected)
    {
        TRun Run;
        if (QTest::qWaitFor([&] { return (Run = Query(Value)).Text().contains(Expected); }, 30000))
            return true;
        qWarning(
            "%s is not %s: %s%s; running: %s", qPrintable(Value), qPrintable(Expected),
            qPrintable(Run.Text()), qPrintable(Run.Why),
            qPrintable(RunTool(QStringLiteral("pgrep"), {QStringLiteral("-a"), QStringLiteral("-f"),
                                                         QStringLiteral("[.]exe")})
                           .Text()));
        return false;
    }

    // The titles of the windows on the screen, for a failure's message.
    QStringList ShownTitles() const
    {
        QStringList Shown;
        for (const QString &W : X->Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral(".")})
                                    .Text()
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            Shown << X->Property(W, QStringLiteral("_NET_WM_NAME"));
        return Shown;
    }

    // The installed program, started as from its shortcut, once its window has come.
    bool StartInstalled(const QString &WindowsPath, TRunningCopy &Out, QString &Why,
                        const QString &Title = Caption())
    {
        Out.Process = Wine->Launch(*X, QStringLiteral("win64"), WindowsPath);
        if (!Out.Process) {
            Why = X->Why();
            return false;
        }
        Started << Out.Process;
        Out.Window = X->WaitForWindow(Out.Process->processId(),
                                      QStringLiteral("^") + Title + QStringLiteral("$"), 60000);
        if (!Out.Window.isEmpty())
            return true;
        Why = QStringLiteral("%1 showed no window (%2, status %3: %5); the screen shows [%4]")
                  .arg(WindowsPath, Out.Process->state() == QProcess::Running
                                        ? QStringLiteral("running")
                                        : QStringLiteral("ended"))
                  .arg(Out.Process->exitCode())
                  .arg(ShownTitles().join(QStringLiteral(", ")),
                       QString::fromLocal8Bit(Out.Process->readAllStandardError()));
        return false;
    }

    bool Ended(TRunningCopy &Copy, int TimeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return Copy.Process->state() == QProcess::NotRunning; },
                               TimeoutMs) &&
               Copy.Process->exitStatus() == QProcess::NormalExit && Copy.Process->exitCode() == 0;
    }

    // Closes the program with its close button, as a user does: raised first, since the
    // installer's window, which also stays on top while it asks, may cover it.
    bool CloseAsUser(TRunningCopy &Copy)
    {
        for (int Try = 0; Try < 3; ++Try) {
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Copy.Window});
            if (QTest::qWaitFor([&] { return X->ActiveWindow() == Copy.Window; }, 3000) &&
                CloseByWindowManager(*X, Copy.Window) && Ended(Copy, 10000))
                return true;
        }
        return false;
    }

    // A visible window titled to match Regex, once there is one; empty if none comes in time.
    QString WaitForTitle(const QString &Regex, int TimeoutMs = 60000) const
    {
        QString Found;
        const auto Look = [&] {
            Found = X->Run(QStringLiteral("xdotool"),
                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), Regex})
                        .Text()
                        .section(QLatin1Char('\n'), -1);
            return !Found.isEmpty();
        };
        return QTest::qWaitFor(Look, TimeoutMs) ? Found : QString();
    }

    bool Visible(const QString &Window) const { return X->Geometry(Window).isValid(); }

    // The probe's answer, read beside the running copy (see stopwatch_probe.cpp).
    TRun Probe(const QStringList &Args)
    {
        return RunOnDisplay(ProbeOf(QStringLiteral("win64")), Args, 60000);
    }

    // A file of the test's own in the prefix, such as a stand-in for the program.
    bool Put(const QString &From, const QString &To)
    {
        QDir().mkpath(QFileInfo(To).path());
        QFile::remove(To);
        return QFile::copy(From, To);
    }

    // The visible controls of the installer's window, as "enabled\tText" lines.
    QStringList Controls(const QString &Window)
    {
        const QString Title = X->Property(Window, QStringLiteral("_NET_WM_NAME"));
        return Probe({QStringLiteral("controls"), Title})
            .Text()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A key to a window as the user gives it: activated first. Wine drops a key that comes while
    // it is still activating, so the key goes again until Done.
    bool Press(const QString &Window, const QString &Key, const std::function<bool()> &Done)
    {
        for (int Try = 0; Try < 5; ++Try) {
            X->Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Window});
            if (QTest::qWaitFor([&] { return X->ActiveWindow() == Window; }, 3000))
                X->Key(Key);
            if (QTest::qWaitFor(Done, 5000))
                return true;
        }
        return false;
    }

    // The box's text as a user reads it: its picture enlarged three times, through OCR.
    QString Read(const QString &Window, QString &Why) const
    {
        const QString Shot = Work.filePath(QStringLiteral("box-%1.png").arg(Window));
        const TRun Grab = X->Run(QStringLiteral("import"),
                                 {QStringLiteral("-window"), Window, QStringLiteral("-resize"),
                                  QStringLiteral("300%"), Shot});
        if (!Grab.Ok) {
            Why = Grab.Why;
            return QString();
        }
        const TRun Ocr =
            X->Run(QStringLiteral("tesseract"),
                   {Shot, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("rus")}, 60000);
        if (!Ocr.Ok)
            Why = Ocr.Why;
        return QString::fromUtf8(Ocr.Out).simplified();
    }

    // The box that asks to close the program: above the program's window, which stays on top,
    // and saying so in Russian with Повтор and Отмена.
    void CheckBox(const QString &Box, const TRunningCopy &Program)
    {
        QVERIFY2(X->StackedAbove(Box, Program.Window), qPrintable(X->Stacking().join(' ')));
        QVERIFY(X->Property(Box, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        QString Why;
        const QString Text = Read(Box, Why);
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        // Words the recogniser reads surely in Wine's face; Повтор, the default button, wears
        // the focus frame and an underlined key, and shows itself by what it does.
        for (const char *Word :
             {"Программа", "Секундомер", "Закройте", "чтобы продолжить", "Отмена"})
            QVERIFY2(Text.contains(QString::fromUtf8(Word)), qPrintable(Text));
    }

    // The rows of a silent run over the earlier release in C:\Stopwatch: this release's
    // installer, or the earlier one's uninstaller.
    static void SilentRunTable()
    {
        QTest::addColumn<bool>("Uninstall");
        QTest::newRow("upgrade") << false;
        QTest::newRow("uninstall") << true;
    }

    // That run to its end. The uninstaller in its folder, as _?= has it, so that its own status
    // comes back.
    TRun SilentRun(bool Uninstall)
    {
        return Uninstall ? RunSetup(Wine->DriveC() + QStringLiteral("/Stopwatch/uninstall.exe"),
                                    {QStringLiteral("/S"), QStringLiteral("_?=C:\\Stopwatch")})
                         : RunSetup(Setup, {QStringLiteral("/S")});
    }

    // What that run leaves once it has succeeded: the program gone, or this release's in its
    // place.
    void CheckSilentRunDone(bool Uninstall)
    {
        const QString Folder = Wine->DriveC() + QStringLiteral("/Stopwatch");
        if (Uninstall) {
            QVERIFY(!QFileInfo::exists(Folder + QStringLiteral("/stopwatch.exe")));
            QVERIFY(!Query(QStringLiteral("DisplayName")).Ok);
        } else {
            QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")),
                     Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
            QVERIFY(Holds(QStringLiteral("DisplayVersion"), Version));
        }
    }

    // The program of the earlier release, installed silently, into C:\Stopwatch with Aside.
    void InstallEarlier(bool Aside = false)
    {
        // /D= names a folder without a space, so that the uninstaller's _?= can name it.
        QStringList Args{QStringLiteral("/S")};
        if (Aside)
            Args << QStringLiteral("/D=C:\\Stopwatch");
        const TRun Old = RunSetup(Earlier, Args);
        QVERIFY2(Old.Ok, qPrintable(Old.Why));
        const QString Folder = Aside ? Wine->DriveC() + QStringLiteral("/Stopwatch")
                                     : ProgramFiles() + QStringLiteral("/Stopwatch");
        QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")), EarlierProgram);
        QVERIFY(Holds(QStringLiteral("DisplayVersion"), EarlierVersion));
    }

private slots:
    void initTestCase()
    {
        // The earlier release is made of both builds' programs.
        for (const QString &Arch : {QStringLiteral("win64"), QStringLiteral("win32")})
            if (const QString Why = NotBuilt(Arch); !Why.isEmpty())
                QSKIP(qPrintable(Why));
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Work.isValid());
        for (const QString &Tool :
             {ProbeOf(QStringLiteral("win64")), QStringLiteral(STOPWATCH_WIN64_STANDIN)})
            QVERIFY2(QFileInfo::exists(Tool),
                     qPrintable(Tool + QStringLiteral(": the win64 build's tests make it")));
        // The shipped installer where 32-bit programs run, else a 64-bit build of its script.
        const bool Shipped = TWine::CannotRun(QStringLiteral("win32")).isEmpty();
        QStringList Bits;
        QString Why;
        if (Shipped) {
            Setup = QStringLiteral(STOPWATCH_DIST_DIR "/stopwatch-%1-setup.exe").arg(Version);
            QVERIFY2(QFileInfo::exists(Setup),
                     qPrintable(Setup + QStringLiteral(": ./setup.sh windows makes it")));
        } else {
            Bits << QStringLiteral("AMD64");
            Setup = Work.filePath(QStringLiteral("setup64.exe"));
            QVERIFY2(MakeInstaller(Setup, Bits, Why), qPrintable(Why));
        }
        // The earlier release's programs: these with a byte more, which Windows ignores.
        QStringList Programs;
        for (const auto &[Name, Built] :
             {std::pair{QStringLiteral("WIN32_EXE"), QStringLiteral(STOPWATCH_WIN32_EXE)},
              std::pair{QStringLiteral("WIN64_EXE"), QStringLiteral(STOPWATCH_WIN64_EXE)}}) {
            const QString Copy = Work.filePath(Name + QStringLiteral(".exe"));
            QFile In(Built), Out(Copy);
            QVERIFY(In.open(QIODevice::ReadOnly) && Out.open(QIODevice::WriteOnly));
            QVERIFY(Out.write(In.readAll() + QByteArray(1, '\0')) > 0);
            Out.close();
            Programs << Name + QLatin1Char('=') + Copy;
        }
        EarlierProgram = Digest(Work.filePath(QStringLiteral("WIN64_EXE.exe")));
        Earlier = Work.filePath(QStringLiteral("earlier.exe"));
        QVERIFY2(MakeInstaller(Earlier,
                               Bits + Programs +
                                   QStringList{QStringLiteral("VERSION=") + EarlierVersion},
                               Why),
                 qPrintable(Why));

        const TRun Langs = X->Run(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
        QVERIFY2(Langs.Text().split(QLatin1Char('\n')).contains(QStringLiteral("rus")),
                 "no Russian data for tesseract: Debian package tesseract-ocr-rus");
        Wine = std::make_unique<TWine>();
        QVERIFY2(Wine->Make(), qPrintable(Wine->Why()));
    }

    // Each case from a machine without the program: what an earlier case installed goes.
    void init()
    {
        for (const QString &Folder : {ProgramFiles() + QStringLiteral("/Stopwatch"),
                                      Wine->DriveC() + QStringLiteral("/Stopwatch"),
                                      Wine->DriveC() + QStringLiteral("/Elsewhere"),
                                      Wine->DriveC() + QStringLiteral("/Portable")})
            QVERIFY(QDir(Folder).removeRecursively());
        QFile::remove(Shortcut());
        RunOnDisplay(QStringLiteral("reg"), {QStringLiteral("delete"), UninstallKey,
                                             QStringLiteral("/f"), QStringLiteral("/reg:64")});
        QVERIFY(!Query(QStringLiteral("DisplayName")).Ok);
    }

    void cleanup()
    {
        for (QProcess *Process : std::as_const(Started)) {
            ::kill(static_cast<pid_t>(Process->processId()), SIGCONT);
            X->End(Process);
        }
        Started.clear();
        // A failed case may leave an installer's box: its processes go with it.
        if (QTest::currentTestFailed())
            Wine->Kill();
        Wine->WaitIdle();
        TE2eTest::cleanup();
    }

    void cleanupTestCase()
    {
        TE2eTest::cleanupTestCase();
        Wine.reset();
    }

    // An upgrade while the earlier release runs: the program is closed, replaced, and the
    // installer succeeds; another copy elsewhere goes on.
    void silentUpgradeClosesTheProgram()
    {
        InstallEarlier();
        TRunningCopy Running;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Program Files\\Stopwatch\\stopwatch.exe"),
                                Running, Why),
                 qPrintable(Why));
        // Beside it a copy from elsewhere under another name, which its own guard lets run at
        // the same time: the one of the same class that is not replaced.
        QVERIFY(Put(QStringLiteral(STOPWATCH_WIN64_EXE),
                    Wine->DriveC() + QStringLiteral("/Portable/stopwatch-2.exe")));
        TRunningCopy Other;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Portable\\stopwatch-2.exe"), Other, Why),
                 qPrintable(Why));
        const TRun Install = RunSetup(Setup, {QStringLiteral("/S")});
        QVERIFY2(Install.Ok, qPrintable(Install.Why));
        // Closed as by its close button: it ended of itself, with status 0.
        QVERIFY(Ended(Running));
        QCOMPARE(Other.Process->state(), QProcess::Running);
        QVERIFY(CloseAsUser(Other));
        const QString Folder = ProgramFiles() + QStringLiteral("/Stopwatch");
        QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")),
                 Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
        QVERIFY(Holds(QStringLiteral("DisplayVersion"), Version));
        // The installed README tells how to uninstall, not to delete the folder.
        QFile Readme(Folder + QStringLiteral("/README.txt"));
        QVERIFY(Readme.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(Readme.readAll());
        QVERIFY2(Text.contains(QStringLiteral("uninstall.exe")) &&
                     Text.contains(QStringLiteral("«Программы и компоненты»")) &&
                     !Text.contains(QStringLiteral("удалите папку")) &&
                     !Text.contains(QStringLiteral("delete its folder")),
                 qPrintable(Text));
    }

    // The uninstaller while the program runs: closed, then everything goes.
    void silentUninstallClosesTheProgram()
    {
        const TRun Install = RunSetup(Setup, {QStringLiteral("/S")});
        QVERIFY2(Install.Ok, qPrintable(Install.Why));
        TRunningCopy Running;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Program Files\\Stopwatch\\stopwatch.exe"),
                                Running, Why),
                 qPrintable(Why));
        const QString Folder = ProgramFiles() + QStringLiteral("/Stopwatch");
        // It returns at once and goes on from a copy of itself.
        const TRun Remove =
            RunSetup(Folder + QStringLiteral("/uninstall.exe"), {QStringLiteral("/S")});
        QVERIFY2(Remove.Ok, qPrintable(Remove.Why));
        QVERIFY(Ended(Running));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(Folder), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!Query(QStringLiteral("DisplayName")).Ok, 30000);
        QVERIFY(!QFileInfo::exists(Shortcut()));
    }

    // A program that takes no message (here stopped) does not close: after a few seconds the
    // silent run gives up with status 2 and leaves everything as it was.
    void silentRunLeavesAProgramThatDoesNotClose_data() { SilentRunTable(); }
    void silentRunLeavesAProgramThatDoesNotClose()
    {
        QFETCH(bool, Uninstall);
        InstallEarlier(true);
        const QString Folder = Wine->DriveC() + QStringLiteral("/Stopwatch");
        TRunningCopy Stuck;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Stopwatch\\stopwatch.exe"), Stuck, Why),
                 qPrintable(Why));
        QCOMPARE(::kill(static_cast<pid_t>(Stuck.Process->processId()), SIGSTOP), 0);
        const TRun Run = SilentRun(Uninstall);
        QCOMPARE(Run.ExitCode, 2);
        QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")), EarlierProgram);
        QVERIFY(!QFileInfo::exists(ProgramFiles() + QStringLiteral("/Stopwatch")));
        QVERIFY(Holds(QStringLiteral("DisplayVersion"), EarlierVersion));
        QVERIFY(Query(QStringLiteral("InstallLocation"))
                    .Text()
                    .contains(QStringLiteral("C:\\Stopwatch")));
        QVERIFY(QFileInfo::exists(Shortcut()));
        for (const char *File : {"LICENSE.txt", "README.txt", "uninstall.exe"})
            QVERIFY2(QFileInfo::exists(Folder + QLatin1Char('/') + QLatin1String(File)), File);
        // Going on, it finds no request to close: the installer's requests were withdrawn
        // when they were not taken. The status clock ticks on a timer, whose message comes
        // only once every message before it has been handled, a close too.
        QCOMPARE(::kill(static_cast<pid_t>(Stuck.Process->processId()), SIGCONT), 0);
        const QStringList Clock{QStringLiteral("text"), QStringLiteral("clock")};
        const TRun First = Probe(Clock);
        QVERIFY2(First.Ok, qPrintable(First.Why));
        QTRY_VERIFY_WITH_TIMEOUT(Probe(Clock).Text() != First.Text() ||
                                     Stuck.Process->state() != QProcess::Running,
                                 20000);
        QCOMPARE(Stuck.Process->state(), QProcess::Running);
        QVERIFY2(Visible(Stuck.Window), "the window went");
        QVERIFY(CloseAsUser(Stuck));
    }

    // A copy of the program that runs from elsewhere, as one from the zip, is not the one this
    // run replaces or removes: it goes on running, and the run succeeds.
    void silentRunLeavesACopyElsewhere_data() { SilentRunTable(); }
    void silentRunLeavesACopyElsewhere()
    {
        QFETCH(bool, Uninstall);
        InstallEarlier(true);
        QVERIFY(Put(QStringLiteral(STOPWATCH_WIN64_EXE),
                    Wine->DriveC() + QStringLiteral("/Portable/stopwatch.exe")));
        TRunningCopy Portable;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Portable\\stopwatch.exe"), Portable, Why),
                 qPrintable(Why));
        const TRun Run = SilentRun(Uninstall);
        QVERIFY2(Run.Ok, qPrintable(Run.Why));
        // Asked nothing: still there once the run is over.
        QCOMPARE(Portable.Process->state(), QProcess::Running);
        QVERIFY2(Visible(Portable.Window), "the portable copy's window went");
        CheckSilentRunDone(Uninstall);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(CloseAsUser(Portable));
    }

    // A copy that takes three seconds to close once asked, as one that saves its work first, is
    // waited for: the run goes on when it has ended.
    void silentRunAwaitsASlowClose_data() { SilentRunTable(); }
    void silentRunAwaitsASlowClose()
    {
        QFETCH(bool, Uninstall);
        InstallEarlier(true);
        const QString Folder = Wine->DriveC() + QStringLiteral("/Stopwatch");
        QVERIFY(Put(QStringLiteral(STOPWATCH_WIN64_STANDIN),
                    Folder + QStringLiteral("/stopwatch.exe")));
        TRunningCopy Slow;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Stopwatch\\stopwatch.exe"), Slow, Why,
                                QStringLiteral("stand-in")),
                 qPrintable(Why));
        const TRun Run = SilentRun(Uninstall);
        QVERIFY2(Run.Ok, qPrintable(Run.Why));
        QVERIFY(Ended(Slow));
        CheckSilentRunDone(Uninstall);
    }

    // An update stays in the folder of the copy installed, which the user may have chosen;
    // only /D= moves it, and then the earlier folder goes.
    void upgradeKeepsTheFolder_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("Into");
        QTest::newRow("into the installed copy's folder")
            << QStringList{QStringLiteral("/S")} << QStringLiteral("Stopwatch");
        QTest::newRow("/D= elsewhere")
            << QStringList{QStringLiteral("/S"), QStringLiteral("/D=C:\\Elsewhere")}
            << QStringLiteral("Elsewhere");
    }
    void upgradeKeepsTheFolder()
    {
        QFETCH(QStringList, Args);
        QFETCH(QString, Into);
        InstallEarlier(true);
        const TRun Install = RunSetup(Setup, Args);
        QVERIFY2(Install.Ok, qPrintable(Install.Why));
        const QString Folder = Wine->DriveC() + QLatin1Char('/') + Into;
        QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")),
                 Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
        QVERIFY(QFileInfo::exists(Folder + QStringLiteral("/uninstall.exe")));
        const QString Location = Query(QStringLiteral("InstallLocation")).Text();
        QVERIFY2(Location.contains(QRegularExpression(QStringLiteral("REG_SZ\\s+C:\\\\") + Into +
                                                          QStringLiteral("\\s*$"),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(Location));
        QVERIFY(!QFileInfo::exists(ProgramFiles() + QStringLiteral("/Stopwatch")));
        // One program remains.
        for (const QString &Other : {QStringLiteral("Stopwatch"), QStringLiteral("Elsewhere")})
            if (Other != Into)
                QVERIFY2(!QFileInfo::exists(Wine->DriveC() + QLatin1Char('/') + Other),
                         qPrintable(Other));
    }

    // Interactive: the user is asked in a box above the program's window; Повтор while it still
    // runs asks again; once it is closed, Повтор goes on. Отмена changes nothing.
    void interactiveRunAsksToClose_data()
    {
        QTest::addColumn<bool>("Uninstall");
        QTest::addColumn<bool>("Cancel");
        QTest::newRow("upgrade, closed, Повтор") << false << false;
        QTest::newRow("uninstall, Отмена") << true << true;
    }
    void interactiveRunAsksToClose()
    {
        QFETCH(bool, Uninstall);
        QFETCH(bool, Cancel);
        InstallEarlier();
        const QString Folder = ProgramFiles() + QStringLiteral("/Stopwatch");
        TRunningCopy Running;
        QString Why;
        QVERIFY2(StartInstalled(QStringLiteral("C:\\Program Files\\Stopwatch\\stopwatch.exe"),
                                Running, Why),
                 qPrintable(Why));
        // The uninstaller's window belongs to its copy; start /wait waits for the installer.
        QProcess *Run = LaunchSetup(Uninstall ? Folder + QStringLiteral("/uninstall.exe") : Setup);
        QVERIFY(Run);
        // The first page, its default button (Установить, Удалить) with Enter.
        // The boxes' title, the program's name and the version of what runs; the main window adds
        // its page's. The uninstaller is the earlier release's.
        const QString BoxTitle = QStringLiteral("^Секундомер ") +
                                 QRegularExpression::escape(Uninstall ? EarlierVersion : Version);
        const QString Main = WaitForTitle(BoxTitle + QStringLiteral(": "));
        QVERIFY2(!Main.isEmpty(), qPrintable(QStringLiteral("no installer window but [%1]")
                                                 .arg(ShownTitles().join(QStringLiteral(", ")))));
        QString Box;
        QVERIFY(Press(Main, QStringLiteral("Return"), [&] {
            return !(Box = WaitForTitle(BoxTitle + QStringLiteral("$"), 1000)).isEmpty();
        }));
        CheckBox(Box, Running);
        if (QTest::currentTestFailed())
            return;

        if (Cancel) {
            QVERIFY(Press(Box, QStringLiteral("Escape"), [&] { return !Visible(Box); }));
        } else {
            // Повтор, the default button, while the program still runs: asked again.
            QVERIFY(Press(Box, QStringLiteral("Return"), [&] { return !Visible(Box); }));
            const QString Again = WaitForTitle(BoxTitle + QStringLiteral("$"));
            QVERIFY2(!Again.isEmpty(), "Повтор while the program runs asked no more");
            CheckBox(Again, Running);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")), EarlierProgram);
            QVERIFY(CloseAsUser(Running));
            QVERIFY(Press(Again, QStringLiteral("Return"), [&] { return !Visible(Again); }));
        }
        // The last page says how it went, with Закрыть to end: after Отмена, that nothing was
        // changed, in its title too.
        const QString Outcome =
            Cancel ? QStringLiteral("ничего не изменено") : QStringLiteral("Готово");
        QStringList Shown;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (Shown = Controls(Main)).contains(QStringLiteral("enabled\t&Закрыть")) &&
                Shown.join(QLatin1Char('\n')).contains(Outcome),
            qPrintable(Shown.join(QStringLiteral(" | "))), 30000);
        const QString Title = X->Property(Main, QStringLiteral("_NET_WM_NAME"));
        QVERIFY2(Title.contains(QStringLiteral("Операция завершена")) != Cancel &&
                     Title.contains(QStringLiteral("ничего не изменено")) == Cancel,
                 qPrintable(Title));
        // Закрыть, with Enter.
        QVERIFY(Press(Main, QStringLiteral("Return"), [&] { return !Visible(Main); }));
        if (!Uninstall) {
            QTRY_COMPARE_WITH_TIMEOUT(Run->state(), QProcess::NotRunning, 30000);
            QCOMPARE(Run->exitCode(), Cancel ? 2 : 0);
        }
        if (Cancel) {
            QCOMPARE(Running.Process->state(), QProcess::Running);
            QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")), EarlierProgram);
            QVERIFY(Holds(QStringLiteral("DisplayVersion"), EarlierVersion));
            QVERIFY(QFileInfo::exists(Shortcut()));
            QVERIFY(CloseAsUser(Running));
        } else {
            QCOMPARE(Digest(Folder + QStringLiteral("/stopwatch.exe")),
                     Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
            QVERIFY(Holds(QStringLiteral("DisplayVersion"), Version));
        }
    }
};

QTEST_GUILESS_MAIN(TestWin32Installer)
#include "tst_win32_installer.moc"
