// The Windows packages: the two programs stand alone and are small, the zips hold what they
// should, and the installer installs silently under Wine, whatever the system code page, with
// its shortcut and its uninstall entry, also over an earlier release in another folder, the
// program starts through its shortcut, and the silent uninstall takes it all away again.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "Wine.h"
#include "XSession.h"

namespace
{

const QString Version = QStringLiteral(STOPWATCH_VERSION);

// DLLs that every Windows from 7 on has in its system folder.
bool IsSystemDll(const QString &Name)
{
    static const QStringList System{QStringLiteral("kernel32.dll"), QStringLiteral("user32.dll"),
                                    QStringLiteral("gdi32.dll"),    QStringLiteral("comctl32.dll"),
                                    QStringLiteral("msvcrt.dll"),   QStringLiteral("advapi32.dll"),
                                    QStringLiteral("shell32.dll"),  QStringLiteral("ole32.dll"),
                                    QStringLiteral("oleaut32.dll"), QStringLiteral("oleacc.dll"),
                                    QStringLiteral("uxtheme.dll")};
    return System.contains(Name.toLower());
}

// The images of an icon file by their width, as its directory lists them (0 stands for 256).
QMap<int, QByteArray> IconImages(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Bytes = File.readAll();
    const auto Word = [&](qsizetype At) {
        return At + 2 <= Bytes.size() ? int(quint8(Bytes[At]) | quint8(Bytes[At + 1]) << 8) : -1;
    };
    const auto Long = [&](qsizetype At) {
        return qsizetype(Word(At)) | qsizetype(Word(At + 2)) << 16;
    };
    QMap<int, QByteArray> Images;
    for (int I = 0; I < Word(4); ++I) {
        const qsizetype Entry = 6 + 16 * I;
        const int Width = Entry < Bytes.size() ? quint8(Bytes[Entry]) : -1;
        Images.insert(Width == 0 ? 256 : Width, Bytes.mid(Long(Entry + 12), Long(Entry + 8)));
    }
    return Images;
}

} // namespace

// While it lives, the environment names no locale: LANG, LANGUAGE and LC_* are unset, as in a
// login shell (su -) on a machine with no default locale.
class TNoLocale
{
public:
    TNoLocale()
    {
        for (const QString &Name : QProcessEnvironment::systemEnvironment().keys())
            if (Name.startsWith(QStringLiteral("LC_")) || Name.startsWith(QStringLiteral("LANG"))) {
                const QByteArray Key = Name.toLocal8Bit();
                Saved.insert(Key, qgetenv(Key.constData()));
                qunsetenv(Key.constData());
            }
    }
    ~TNoLocale()
    {
        for (auto It = Saved.cbegin(); It != Saved.cend(); ++It)
            qputenv(It.key().constData(), It.value());
    }
    TNoLocale(const TNoLocale &) = delete;
    TNoLocale &operator=(const TNoLocale &) = delete;

private:
    QMap<QByteArray, QByteArray> Saved;
};

class TestWin32Package : public TE2eTest
{
    Q_OBJECT

public:
    TestWin32Package() : TE2eTest({}, false) {}

private:
    QTemporaryDir Work;

    // Builds the installer script into Out: 64-bit with Amd64, into Program Files\Folder unless
    // Folder is empty.
    bool MakeInstaller(const QString &Out, bool Amd64, const QString &Folder = QString()) const
    {
        QStringList Defines;
        if (Amd64)
            Defines << QStringLiteral("AMD64");
        if (!Folder.isEmpty())
            Defines << QStringLiteral("FOLDER=") + Folder;
        QString Why;
        const bool Made = ::MakeInstaller(Out, Defines, Why);
        if (!Made)
            qWarning("%s", qPrintable(Why));
        return Made;
    }

private slots:
    void initTestCase()
    {
        if (const QString Why = NoneBuilt(); !Why.isEmpty())
            QSKIP(qPrintable(Why));
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Work.isValid());
    }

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
        // The icon with an image for each size Windows shows: the title bar and small icons,
        // the desktop, Explorer's large and its largest views.
        const QMap<int, QByteArray> Images =
            IconImages(QStringLiteral(STOPWATCH_SOURCE_DIR "/resources/MAINICON.ico"));
        QCOMPARE(Images.keys(), (QList<int>{16, 32, 48, 256}));
        for (auto It = Images.begin(); It != Images.end(); ++It)
            QVERIFY2(!It.value().isEmpty() && Bytes.contains(It.value()),
                     qPrintable(QStringLiteral("no %1 px icon image").arg(It.key())));
        // The copyright line, as the licence has it.
        QFile License(QStringLiteral(STOPWATCH_SOURCE_DIR "/LICENSE"));
        QVERIFY(License.open(QIODevice::ReadOnly | QIODevice::Text));
        QString Copyright;
        while (!License.atEnd() && !Copyright.startsWith(QStringLiteral("Copyright ")))
            Copyright = QString::fromUtf8(License.readLine()).trimmed();
        QVERIFY2(Copyright.contains(QStringLiteral("Участники")), qPrintable(Copyright));
        QVERIFY2(Bytes.contains(QByteArray(reinterpret_cast<const char *>(Copyright.utf16()),
                                           Copyright.size() * 2)),
                 qPrintable(Copyright + QStringLiteral(" is not in the version information")));
    }

    // The headers as the loader reads them: Windows 7 (6.1) as the oldest system and subsystem,
    // so that an older Windows refuses the program instead of failing on a missing entry point;
    // terminal-server aware; no link time, so that a rebuild of the same sources is the same.
    void headerAsksForWindows7_data()
    {
        QTest::addColumn<QString>("Program");
        QTest::newRow("win64") << QStringLiteral(STOPWATCH_WIN64_EXE);
        QTest::newRow("win32") << QStringLiteral(STOPWATCH_WIN32_EXE);
    }
    void headerAsksForWindows7()
    {
        QFETCH(QString, Program);
        QFile File(Program);
        QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(Program));
        const QByteArray Bytes = File.read(4096);
        const auto Word = [&](qsizetype At) {
            return At + 2 <= Bytes.size() ? quint16(quint8(Bytes[At]) | quint8(Bytes[At + 1]) << 8)
                                          : quint16(0xffff);
        };
        const auto Long = [&](qsizetype At) {
            return quint32(Word(At)) | quint32(Word(At + 2)) << 16;
        };
        QVERIFY(Bytes.startsWith("MZ"));
        const qsizetype Pe = Long(0x3c);
        QVERIFY(Bytes.mid(Pe, 4) == QByteArray("PE\0\0", 4));
        QCOMPARE(Long(Pe + 8), 0u); // TimeDateStamp
        const qsizetype Optional = Pe + 24;
        QVERIFY(Word(Optional) == 0x10b || Word(Optional) == 0x20b); // PE32 or PE32+
        QCOMPARE(Word(Optional + 40), quint16(6));                   // MajorOperatingSystemVersion
        QCOMPARE(Word(Optional + 42), quint16(1));
        QCOMPARE(Word(Optional + 48), quint16(6)); // MajorSubsystemVersion
        QCOMPARE(Word(Optional + 50), quint16(1));
        QCOMPARE(Word(Optional + 68), quint16(2)); // Windows GUI
        const quint16 Traits = Word(Optional + 70);
        QVERIFY2(Traits & 0x8000, "not terminal-server aware");             // TERMINAL_SERVER_AWARE
        QVERIFY2(Traits & 0x0040, "no address space layout randomisation"); // DYNAMIC_BASE
        QVERIFY2(Traits & 0x0100, "not NX compatible");                     // NX_COMPAT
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

    // The shipped installer shows the program's icon and is drawn for the screen's DPI rather
    // than blurred by Windows' scaling.
    void installerTakesIconAndDpi()
    {
        const QString Setup =
            QStringLiteral(STOPWATCH_DIST_DIR "/stopwatch-%1-setup.exe").arg(Version);
        QFile File(Setup);
        QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(Setup));
        const QByteArray Bytes = File.readAll();
        QVERIFY(Bytes.contains("WindowsSettings\">true</dpiAware>"));
        const QMap<int, QByteArray> Images =
            IconImages(QStringLiteral(STOPWATCH_SOURCE_DIR "/resources/MAINICON.ico"));
        for (const int Size : {16, 32})
            QVERIFY2(Bytes.contains(Images.value(Size)),
                     qPrintable(QStringLiteral("no %1 px image of the program's icon").arg(Size)));
    }

    // The shipped installer is 32-bit, so that it runs on every Windows; the same script is
    // also built as a 64-bit installer, which runs where 32-bit programs cannot. Between them
    // they install under a system code page that spells no Cyrillic (English) and one that
    // does, fresh and as an update over a release that installed into a folder of Cyrillic name.
    void installer_data()
    {
        QTest::addColumn<QString>("Loader");
        QTest::addColumn<bool>("Shipped");
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<bool>("Update");
        const QString English = QStringLiteral("en_US.UTF-8");
        const QString Russian = QStringLiteral("ru_RU.UTF-8");
        QTest::newRow("shipped setup.exe over the old folder, English code page")
            << QStringLiteral("win32") << true << English << true;
        QTest::newRow("64-bit build of the script, Russian code page")
            << QStringLiteral("win64") << false << Russian << false;
    }
    void installer()
    {
        QFETCH(QString, Loader);
        QFETCH(bool, Shipped);
        QFETCH(QString, Locale);
        QFETCH(bool, Update);
        const bool Amd64 = Loader == QStringLiteral("win64");
        QString Setup = QStringLiteral(STOPWATCH_DIST_DIR "/stopwatch-%1-setup.exe").arg(Version);
        if (Shipped) {
            QVERIFY2(QFileInfo::exists(Setup), qPrintable(Setup));
            const TRun Kind = RunTool(QStringLiteral("file"), {QStringLiteral("-b"), Setup});
            QVERIFY2(Kind.Text().startsWith(QStringLiteral("PE32 executable (GUI) Intel 80386")),
                     qPrintable(Kind.Text()));
        } else {
            Setup = Work.filePath(QStringLiteral("setup64.exe"));
            QVERIFY(MakeInstaller(Setup, Amd64));
        }
        // The earlier release's layout: everything in "Program Files\Секундомер".
        const QString Earlier = Work.filePath(QStringLiteral("earlier-%1.exe").arg(Loader));
        if (Update) {
            // Made as by a user logged in with su -, whose environment names no locale.
            const TNoLocale Login;
            QVERIFY(MakeInstaller(Earlier, Amd64, QStringLiteral("Секундомер")));
        }
        if (const QString Why = TWine::CannotRun(Loader); !Why.isEmpty())
            QSKIP(qPrintable(Why));

        TWine Wine;
        QVERIFY2(Wine.Make(), qPrintable(Wine.Why()));
        const QString OldFolder = Wine.DriveC() + QStringLiteral("/Program Files/Секундомер");
        if (Update) {
            const TRun Old = Wine.Run(Loader, Earlier, {QStringLiteral("/S")}, 120000, Locale);
            QVERIFY2(Old.Ok, qPrintable(Old.Why));
            Wine.WaitIdle(120000);
            QVERIFY(QFileInfo::exists(OldFolder + QStringLiteral("/stopwatch.exe")));
        }
        const TRun Install = Wine.Run(Loader, Setup, {QStringLiteral("/S")}, 120000, Locale);
        QVERIFY2(Install.Ok, qPrintable(Install.Why));
        // The 32-bit loader returns at once. Every process of the install ends before the
        // program starts on a display, Wine's desktop process too: one that an install started
        // without a display would leave the program no window (slow under load).
        Wine.WaitIdle(120000);

        // On 64-bit Windows the 64-bit program, in the 64-bit Program Files, in a folder of
        // ASCII name; the earlier release's folder is gone with all it held.
        const QString Folder = Wine.DriveC() + QStringLiteral("/Program Files/Stopwatch");
        const QString Installed = Folder + QStringLiteral("/stopwatch.exe");
        QCOMPARE(Digest(Installed), Digest(QStringLiteral(STOPWATCH_WIN64_EXE)));
        QVERIFY2(!QFileInfo::exists(OldFolder), qPrintable(QDir(OldFolder).entryList().join(' ')));
        // The shortcut and the uninstall entry keep the program's Russian name.
        const QString Shortcut =
            Wine.DriveC() +
            QStringLiteral("/ProgramData/Microsoft/Windows/Start Menu/Programs/Секундомер.lnk");
        QVERIFY2(QFileInfo::exists(Shortcut), qPrintable(Shortcut));
        QCOMPARE(QDir(QFileInfo(Shortcut).path()).entryList({QStringLiteral("*.lnk")}),
                 QStringList{QStringLiteral("Секундомер.lnk")});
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
        QVERIFY(Query(QStringLiteral("InstallLocation"))
                    .Text()
                    .contains(QStringLiteral("C:\\Program Files\\Stopwatch")));
        // reg prints in the console's code page: the Russian name is read from an export.
        const QString Export = Wine.DriveC() + QStringLiteral("/uninstall.reg");
        const TRun Exported =
            Wine.Run(QStringLiteral("win64"), QStringLiteral("reg"),
                     {QStringLiteral("export"), UninstallKey, QStringLiteral("C:\\uninstall.reg"),
                      QStringLiteral("/y"), QStringLiteral("/reg:64")});
        QVERIFY2(Exported.Ok, qPrintable(Exported.Why));
        QFile Entry(Export);
        QVERIFY2(Entry.open(QIODevice::ReadOnly), qPrintable(Export));
        const QByteArray Bytes = Entry.readAll();
        const QString Text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(Bytes.constData()), Bytes.size() / 2);
        QVERIFY2(Text.contains(QStringLiteral("\"DisplayName\"=\"Секундомер\"")), qPrintable(Text));

        // The program starts through its shortcut, as from the Start menu.
        {
            QVERIFY(Wine.Launch(*X, QStringLiteral("win64"), QStringLiteral("start"),
                                {QStringLiteral("/unix"), Shortcut}, Locale));
            const QString Title = QStringLiteral("^") + Caption() + QStringLiteral("$");
            const auto Shown = [&] {
                return X
                    ->Run(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), Title})
                    .Text();
            };
            QString Window;
            QVERIFY2(QTest::qWaitFor([&] { return !(Window = Shown()).isEmpty(); }, 60000),
                     "the shortcut started no program");
            QVERIFY(CloseByWindowManager(*X, Window));
            QTRY_VERIFY_WITH_TIMEOUT(Shown().isEmpty(), 10000);
            Wine.WaitIdle();
        }

        // The silent uninstall returns at once and finishes from a copy of itself.
        const TRun Remove =
            Wine.Run(QStringLiteral("win64"), Folder + QStringLiteral("/uninstall.exe"),
                     {QStringLiteral("/S")}, 120000, Locale);
        QVERIFY2(Remove.Ok, qPrintable(Remove.Why));
        Wine.WaitIdle();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(Folder), 20000);
        QVERIFY(!QFileInfo::exists(Shortcut));
        QVERIFY(!Query(QStringLiteral("DisplayName")).Ok);
    }
};

QTEST_GUILESS_MAIN(TestWin32Package)
#include "tst_win32_package.moc"
