// The Windows packages: the two programs stand alone and are small, the zips hold what they
// should, and the installer installs silently under Wine, with its shortcut and its uninstall
// entry, the installed program starts, and the silent uninstall takes it all away again.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Stopwatch.h"
#include "Wine.h"
#include "XSession.h"

namespace
{

const QString Version = QStringLiteral(STOPWATCH_VERSION);
const QString UninstallKey =
    QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Stopwatch");

QByteArray Digest(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha256);
}

// DLLs that every Windows from 7 on has in its system folder.
bool IsSystemDll(const QString &Name)
{
    static const QStringList System{QStringLiteral("kernel32.dll"), QStringLiteral("user32.dll"),
                                    QStringLiteral("gdi32.dll"),    QStringLiteral("comctl32.dll"),
                                    QStringLiteral("msvcrt.dll"),   QStringLiteral("advapi32.dll"),
                                    QStringLiteral("shell32.dll"),  QStringLiteral("ole32.dll")};
    return System.contains(Name.toLower());
}

} // namespace

class TestWin32Package : public QObject
{
    Q_OBJECT

    QTemporaryDir Work;

private slots:
    void initTestCase() { QVERIFY(Work.isValid()); }

    // Each program stripped, at most 400 KB, importing only system DLLs.
    void programStandsAlone_data()
    {
        QTest::addColumn<QString>("Program");
        QTest::addColumn<QString>("Objdump");
        QTest::addColumn<QString>("Format");
        QTest::newRow("win64") << QStringLiteral(STOPWATCH_WIN64_EXE)
                               << QStringLiteral("x86_64-w64-mingw32-objdump")
                               << QStringLiteral("pei-x86-64");
        QTest::newRow("win32") << QStringLiteral(STOPWATCH_WIN32_EXE)
                               << QStringLiteral("i686-w64-mingw32-objdump")
                               << QStringLiteral("pei-i386");
    }
    void programStandsAlone()
    {
        QFETCH(QString, Program);
        QFETCH(QString, Objdump);
        QFETCH(QString, Format);
        QVERIFY2(QFileInfo::exists(Program), qPrintable(Program));
        QVERIFY2(QFileInfo(Program).size() <= 400 * 1024,
                 qPrintable(QStringLiteral("%1 bytes").arg(QFileInfo(Program).size())));
        const TRun Dump = RunTool(Objdump, {QStringLiteral("-p"), Program});
        QVERIFY2(Dump.Ok, qPrintable(Dump.Why));
        const QString Text = QString::fromUtf8(Dump.Out);
        QVERIFY(Text.contains(QStringLiteral("file format ") + Format));
        QVERIFY(Text.contains(QStringLiteral("symbols stripped")));
        QVERIFY(Text.contains(QStringLiteral("debugging information removed")));
        QVERIFY(Text.contains(
            QRegularExpression(QStringLiteral("Subsystem\\s+0+2\\s+\\(Windows GUI\\)"))));
        QStringList Dlls;
        const QRegularExpression Import(QStringLiteral("DLL Name: (\\S+)"));
        for (auto It = Import.globalMatch(Text); It.hasNext();)
            Dlls << It.next().captured(1);
        QVERIFY(Dlls.contains(QStringLiteral("KERNEL32.dll"), Qt::CaseInsensitive));
        for (const QString &Dll : std::as_const(Dlls))
            QVERIFY2(IsSystemDll(Dll), qPrintable(Dll + QStringLiteral(" is no system DLL")));
        // Nothing newer than Windows 7 is imported, or the program would not load there: such
        // services are looked up at run time.
        for (const char *Newer :
             {"QueryInterruptTime", "QueryInterruptTimePrecise", "GetSystemTimePreciseAsFileTime",
              "GetDpiForWindow", "AdjustWindowRectExForDpi", "SetThreadDescription"})
            QVERIFY2(!Text.contains(
                         QRegularExpression(QStringLiteral("\\s%1\\n").arg(QLatin1String(Newer)))),
                     Newer);
        // Version information, the manifest and the icon are in its resources.
        const TRun Sections = RunTool(Objdump, {QStringLiteral("-h"), Program});
        QVERIFY(QString::fromUtf8(Sections.Out).contains(QStringLiteral(".rsrc")));
        QFile File(Program);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray Bytes = File.readAll();
        const QString Info = QStringLiteral("VS_VERSION_INFO");
        QVERIFY(Bytes.contains(
            QByteArray(reinterpret_cast<const char *>(Info.utf16()), Info.size() * 2)));
        QVERIFY(Bytes.contains("Microsoft.Windows.Common-Controls"));
        QVERIFY(Bytes.contains("PerMonitorV2"));
    }

    void zipsHoldTheProgram_data()
    {
        QTest::addColumn<QString>("Arch");
        QTest::addColumn<QString>("Program");
        for (const TArch &A : Arches())
            QTest::newRow(qPrintable(A.Name)) << A.Name << A.Exe;
    }
    void zipsHoldTheProgram()
    {
        QFETCH(QString, Arch);
        QFETCH(QString, Program);
        const QString Name = QStringLiteral("stopwatch-%1-%2").arg(Version, Arch);
        const QString Zip = QStringLiteral(STOPWATCH_DIST_DIR "/") + Name + QStringLiteral(".zip");
        QVERIFY2(QFileInfo::exists(Zip),
                 qPrintable(Zip + QStringLiteral(": ./setup.sh windows makes it")));
        const QString Into = Work.filePath(Arch);
        QVERIFY(QDir().mkpath(Into));
        const TRun Unpack =
            RunTool(QStringLiteral("cmake"),
                    {QStringLiteral("-E"), QStringLiteral("chdir"), Into, QStringLiteral("cmake"),
                     QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("xf"), Zip});
        QVERIFY2(Unpack.Ok, qPrintable(Unpack.Why));
        QDir Folder(Into + QLatin1Char('/') + Name);
        QCOMPARE(Folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("LICENSE.txt"), QStringLiteral("README.txt"),
                              QStringLiteral("stopwatch.exe")}));
        QCOMPARE(Digest(Folder.filePath(QStringLiteral("stopwatch.exe"))), Digest(Program));
        QFile Readme(Folder.filePath(QStringLiteral("README.txt")));
        QVERIFY(Readme.open(QIODevice::ReadOnly));
        const QByteArray Text = Readme.readAll();
        // Readable in Notepad: a byte-order mark and Windows line ends, Russian and English.
        QVERIFY(Text.startsWith("\xEF\xBB\xBF"));
        QVERIFY(Text.count("\n") > 0);
        QCOMPARE(Text.count("\r\n"), Text.count("\n"));
        QVERIFY(QString::fromUtf8(Text).contains(QStringLiteral("Секундомер")));
        QVERIFY(Text.contains("Windows 7 SP1"));
    }

    // The shipped installer is 32-bit, so that it runs on every Windows; the same script is
    // also built as a 64-bit installer, which runs where 32-bit programs cannot.
    void installer_data()
    {
        QTest::addColumn<QString>("Loader");
        QTest::addColumn<bool>("Shipped");
        QTest::newRow("shipped setup.exe") << QStringLiteral("win32") << true;
        QTest::newRow("64-bit build of the script") << QStringLiteral("win64") << false;
    }
    void installer()
    {
        QFETCH(QString, Loader);
        QFETCH(bool, Shipped);
        QString Setup = QStringLiteral(STOPWATCH_DIST_DIR "/stopwatch-%1-setup.exe").arg(Version);
        if (Shipped) {
            QVERIFY2(QFileInfo::exists(Setup), qPrintable(Setup));
            const TRun Kind = RunTool(QStringLiteral("file"), {QStringLiteral("-b"), Setup});
            QVERIFY2(Kind.Text().startsWith(QStringLiteral("PE32 executable (GUI) Intel 80386")),
                     qPrintable(Kind.Text()));
        } else {
            Setup = Work.filePath(QStringLiteral("setup64.exe"));
            const TRun Make = RunTool(
                QStringLiteral("makensis"),
                {QStringLiteral("-V2"), QStringLiteral("-INPUTCHARSET"), QStringLiteral("UTF8"),
                 QStringLiteral("-DAMD64"), QStringLiteral("-DVERSION=") + Version,
                 QStringLiteral("-DWIN32_EXE=" STOPWATCH_WIN32_EXE),
                 QStringLiteral("-DWIN64_EXE=" STOPWATCH_WIN64_EXE),
                 QStringLiteral("-DLICENSE=" STOPWATCH_SOURCE_DIR "/LICENSE"),
                 QStringLiteral("-DREADME=" STOPWATCH_SOURCE_DIR "/win32/README.txt"),
                 QStringLiteral("-DOUTFILE=") + Setup,
                 QStringLiteral(STOPWATCH_SOURCE_DIR "/win32/installer.nsi")},
                120000);
            QVERIFY2(Make.Ok, qPrintable(Make.Why + QString::fromUtf8(Make.Out)));
        }
        if (const QString Why = TWine::CannotRun(Loader); !Why.isEmpty())
            QSKIP(qPrintable(Why));

        TWine Wine;
        QVERIFY2(Wine.Make(), qPrintable(Wine.Why()));
        const TRun Install = Wine.Run(Loader, Setup, {QStringLiteral("/S")});
        QVERIFY2(Install.Ok, qPrintable(Install.Why));
        Wine.WaitIdle();

        // On 64-bit Windows the 64-bit program, in the 64-bit Program Files.
        const QString Folder = Wine.DriveC() + QStringLiteral("/Program Files/Секундомер");
        const QString Installed = Folder + QStringLiteral("/stopwatch.exe");
        QCOMPARE(Digest(Installed), Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
        const QString Shortcut =
            Wine.DriveC() +
            QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs/Секундомер.lnk");
        QVERIFY2(QFileInfo::exists(Shortcut), qPrintable(Shortcut));
        // The uninstall entry, in the 64-bit view of the registry.
        const auto Query = [&](const QString &Value) {
            return Wine.Run(QStringLiteral("win64"), QStringLiteral("reg"),
                            {QStringLiteral("query"), UninstallKey, QStringLiteral("/v"), Value,
                             QStringLiteral("/reg:64")});
        };
        const TRun Quiet = Query(QStringLiteral("QuietUninstallString"));
        QVERIFY2(Quiet.Ok, qPrintable(Quiet.Why));
        QVERIFY2(Quiet.Text().contains(QStringLiteral("uninstall.exe\" /S")),
                 qPrintable(Quiet.Text()));
        QVERIFY(Query(QStringLiteral("DisplayVersion")).Text().contains(Version));

        // The installed program starts.
        {
            TXSession X;
            QVERIFY2(X.Start(), qPrintable(X.Why()));
            QProcess *Copy = Wine.Launch(X, QStringLiteral("win64"), Installed);
            QVERIFY(Copy);
            const QString Window = X.WaitForWindow(
                Copy->processId(), QStringLiteral("^") + Caption() + QStringLiteral("$"), 60000);
            QVERIFY2(!Window.isEmpty(), "the installed program showed no window");
            QVERIFY(CloseByWindowManager(X, Window));
            QTRY_COMPARE_WITH_TIMEOUT(Copy->state(), QProcess::NotRunning, 10000);
            QCOMPARE(Copy->exitCode(), 0);
        }

        // The silent uninstall returns at once and finishes from a copy of itself.
        const TRun Remove =
            Wine.Run(QStringLiteral("win64"), Folder + QStringLiteral("/uninstall.exe"),
                     {QStringLiteral("/S")});
        QVERIFY2(Remove.Ok, qPrintable(Remove.Why));
        Wine.WaitIdle();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(Folder), 20000);
        QVERIFY(!QFileInfo::exists(Shortcut));
        QVERIFY(!Query(QStringLiteral("DisplayName")).Ok);
    }
};

QTEST_GUILESS_MAIN(TestWin32Package)
#include "tst_win32_package.moc"
