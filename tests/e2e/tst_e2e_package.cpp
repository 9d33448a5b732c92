// The Debian package: built from this build tree, installed with apt, run from /usr/bin.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <unistd.h>

#include "E2eTest.h"
#include "RunningCopy.h"
#include "XSession.h"

namespace
{

// Packs the build tree into one .deb with cpack before the first test, then lets the tests examine
// that archive with Debian's own tools: control fields, file listing, lintian's report and the
// hardening of the unpacked program. They share its path in Deb, so initTestCase() has to succeed
// before any of them can mean something. Only the last test changes the system: as root it
// installs the archive, runs the program from /usr/bin in an X session of its own and closes it,
// while a TRemoveAfter on its stack undoes the installation.
const QString Package = QStringLiteral("stopwatch");

// Keeps debconf from asking questions that nobody would answer, which would leave apt-get waiting.
// The rest of the system environment stays, PATH included.
QProcessEnvironment AptEnvironment()
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return Env;
}

// dpkg's status is three words of which the last is the state: "install ok installed" counts,
// while "deinstall ok config-files", left by a removal that kept configuration files, does not.
bool Installed()
{
    return RunTool(QStringLiteral("dpkg-query"),
                   {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), Package})
        .Text()
        .endsWith(QStringLiteral("installed"));
}

// Takes the package off again unless it was there before the test.
struct TRemoveAfter {
    bool Remove = false;
    // QVERIFY and QCOMPARE return from the test function when they fail, so a destructor is what
    // reaches the removal on every way out. A failed removal is only warned about and leaves the
    // verdict alone.
    ~TRemoveAfter()
    {
        if (!Remove)
            return;
        // The lock option makes apt-get wait up to 120 seconds for another package manager to
        // finish instead of failing at once.
        const TRun Gone = RunTool(QStringLiteral("apt-get"),
                                  {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=120"),
                                   QStringLiteral("remove"), QStringLiteral("-y"), Package},
                                  300000, AptEnvironment());
        if (!Gone.Ok)
            qWarning("%s", qPrintable(Gone.Why));
    }
};

// cpack's arguments for the build tree's Debian package, made into Dir.
QStringList DebPackArgs(const QString &Dir)
{
    return {QStringLiteral("-G"),         QStringLiteral("DEB"), QStringLiteral("--config"),
            QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"),  Dir};
}

// Runs a tool under a umask, as one who packs or builds with that umask would.
TRun RunUnderUmask(const QString &Umask, const QString &Tool, const QStringList &Args,
                   int TimeoutMs, const QProcessEnvironment &Env)
{
    return RunTool(QStringLiteral("sh"),
                   QStringList{QStringLiteral("-c"),
                               QStringLiteral("umask \"$1\"; shift; exec \"$@\""),
                               QStringLiteral("sh"), Umask, Tool} +
                       Args,
                   TimeoutMs, Env);
}

QByteArray Contents(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The one .deb in a folder, or empty.
QString OnlyDeb(const QString &Dir)
{
    const QStringList Debs = QDir(Dir).entryList({QStringLiteral("*.deb")});
    return Debs.size() == 1 ? QDir(Dir).filePath(Debs.first()) : QString();
}

// Every entry of a package's files whose mode is not what Debian wants: folders 0755, the
// program 0755, every other file 0644.
QStringList BadModes(const QString &Deb)
{
    const QString Listing = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), Deb}).Text();
    QStringList Bad;
    for (const QString &Line : Listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString Mode = Line.section(QLatin1Char(' '), 0, 0);
        const QString Path = Line.section(QLatin1Char(' '), -1);
        QString Wanted = QStringLiteral("-rw-r--r--");
        if (Mode.startsWith(QLatin1Char('d')))
            Wanted = QStringLiteral("drwxr-xr-x");
        else if (Path == QLatin1String("./usr/bin/stopwatch"))
            Wanted = QStringLiteral("-rwxr-xr-x");
        if (Mode != Wanted)
            Bad << Line;
    }
    return Bad;
}

} // namespace

class TestE2ePackage : public TE2eTest
{
    Q_OBJECT

public:
    // Only the installed program needs a display, made by its function.
    TestE2ePackage()
        : TE2eTest({QStringLiteral("cpack"), QStringLiteral("dpkg-deb"),
                    QStringLiteral("dpkg-shlibdeps")},
                   false, ESession::Own)
    {
    }

private:
    // Deleted together with the test object, so the path in Deb holds good for all the tests.
    QTemporaryDir Out;
    QString Deb;

    // Asked for a single field, dpkg-deb prints the value without the field's name, so callers can
    // compare the result directly.
    QString Field(const QString &Name) const
    {
        return RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), Deb, Name}).Text();
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Out.isValid());
        // Into a directory of its own, so the build tree's package files stay as they are.
        const TRun Made = RunTool(QStringLiteral("cpack"), DebPackArgs(Out.path()), 240000);
        QVERIFY2(Made.Ok, qPrintable(Made.Why + QString::fromLocal8Bit(Made.Out)));
        const QStringList Debs = QDir(Out.path()).entryList({QStringLiteral("*.deb")});
        QCOMPARE(Debs.size(), 1);
        Deb = Out.filePath(Debs.first());
    }

    void packageHoldsProgramAndDesktopFiles()
    {
        QCOMPARE(Field(QStringLiteral("Package")), Package);
        const QStringList Depends = Field(QStringLiteral("Depends")).split(QStringLiteral(", "));
        // Libraries as dpkg-shlibdeps found them, and the fonts the window's faces map to.
        for (const char *Needed :
             {"fonts-liberation", "qt6-translations-l10n", "libqt6widgets6", "libqt6gui6", "libc6"})
            QVERIFY2(
                std::any_of(Depends.begin(), Depends.end(),
                            [&](const QString &D) {
                                // Drops the version condition: "libc6 (>= 2.36)" is compared as
                                // "libc6". The whole name has to match, so "libc6-dev" would not
                                // do.
                                return D.section(QLatin1Char(' '), 0, 0) == QLatin1String(Needed);
                            }),
                qPrintable(QStringLiteral("no %1 in Depends: %2")
                               .arg(QLatin1String(Needed), Depends.join(QStringLiteral(", ")))));

        const QString Listing =
            RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), Deb}).Text();
        const QString Id = QStringLiteral(STOPWATCH_APP_ID);
        QStringList Expected{
            QStringLiteral("./usr/bin/stopwatch"),
            QStringLiteral("./usr/share/applications/%1.desktop").arg(Id),
            QStringLiteral("./usr/share/metainfo/%1.metainfo.xml").arg(Id),
        };
        // The size fills both places of %1: 16 gives ".../hicolor/16x16/apps/<id>.png".
        for (int Size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            Expected
                << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Id);
        Expected << QStringLiteral("./usr/share/icons/hicolor/scalable/apps/%1.svg").arg(Id)
                 << QStringLiteral("./usr/share/man/man1/stopwatch.1.gz")
                 << QStringLiteral("./usr/share/doc/stopwatch/changelog.Debian.gz")
                 << QStringLiteral("./usr/share/doc/stopwatch/copyright");
        // The path ends its line in the listing, so the space before and the newline after pin
        // down the whole name, and a longer path that merely contains it does not count. The
        // second condition covers a last line without a newline.
        for (const QString &Path : Expected)
            QVERIFY2(Listing.contains(QLatin1Char(' ') + Path + QLatin1Char('\n')) ||
                         Listing.endsWith(QLatin1Char(' ') + Path),
                     qPrintable(Path + QStringLiteral(" is not in the package")));
    }

    // What Debian's tools read: a maintainer with an address, an English description, and the
    // Wayland plugin recommended for sessions without an X server.
    void controlFields()
    {
        QVERIFY2(Field(QStringLiteral("Maintainer"))
                     .contains(QRegularExpression(
                         QStringLiteral("^[^<>]+ <[^@<> ]+@[^@<> ]+\\.[a-z]+>$"))),
                 qPrintable(Field(QStringLiteral("Maintainer"))));
        QCOMPARE(Field(QStringLiteral("Recommends")), QStringLiteral("qt6-wayland"));
        const QString Description = Field(QStringLiteral("Description"));
        // The first line of the field is the synopsis, and everything after it is the long
        // description.
        const QString Synopsis = Description.section(QLatin1Char('\n'), 0, 0);
        const QString Long = Description.section(QLatin1Char('\n'), 1);
        QVERIFY2(!Synopsis.isEmpty() && !Long.trimmed().isEmpty(), qPrintable(Description));
        const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        QVERIFY2(!Synopsis.contains(Cyrillic) && !Long.contains(Cyrillic), qPrintable(Description));
        QVERIFY2(!Long.contains(Synopsis), "the long description repeats the synopsis");
    }

    // lintian finds no error and no warning; what it tells for information is printed.
    void lintianFindsNothingWrong()
    {
        if (const QString Missing = MissingTools({QStringLiteral("lintian")}); !Missing.isEmpty())
            QSKIP(qPrintable(Missing));
        // The two options add informational and pedantic tags, which the loop below prints without
        // failing the test.
        const TRun Lint =
            RunTool(QStringLiteral("lintian"),
                    {QStringLiteral("--display-info"), QStringLiteral("--pedantic"), Deb}, 300000);
        const QStringList Lines = QString::fromUtf8(Lint.Out).split(QLatin1Char('\n'));
        QStringList Bad;
        for (const QString &Line : Lines) {
            if (Line.startsWith(QStringLiteral("E: ")) || Line.startsWith(QStringLiteral("W: ")))
                Bad << Line;
            else if (!Line.trimmed().isEmpty())
                qInfo("%s", qPrintable(Line));
        }
        // Checked before the exit status, so that a failure shows the offending tags themselves.
        QVERIFY2(Bad.isEmpty(), qPrintable(Bad.join(QLatin1Char('\n'))));
        // It ran to its end: it exits 2 when it cannot check the package at all.
        QVERIFY2(Lint.ExitCode == 0 || Lint.ExitCode == 1,
                 qPrintable(Lint.Why + QString::fromUtf8(Lint.Err)));
    }

    // The packaged program carries Debian's hardening: position-independent, stack protector,
    // fortified libc calls, read-only relocations bound at start. Debian 12's C library start
    // files carry no control-flow marks, so no program linked there has them: not asked for.
    void hardeningCheckPasses()
    {
        if (const QString Missing = MissingTools({QStringLiteral("hardening-check")});
            !Missing.isEmpty())
            QSKIP(qPrintable(Missing));
        QTemporaryDir Into;
        QVERIFY(Into.isValid());
        // Unpacks the files without installing them: no root is needed and no maintainer script
        // runs.
        const TRun Unpack =
            RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Deb, Into.path()});
        QVERIFY2(Unpack.Ok, qPrintable(Unpack.Why));
        const TRun Check = RunTool(QStringLiteral("hardening-check"),
                                   {QStringLiteral("--nocfprotection"),
                                    Into.filePath(QStringLiteral("usr/bin/stopwatch"))},
                                   60000);
        QVERIFY2(Check.Ok,
                 qPrintable(Check.Why + QLatin1Char('\n') + QString::fromUtf8(Check.Out)));
        // The report is read besides the exit status, so a feature described with anything but
        // "yes" fails, and the message shows the whole report.
        for (const char *Feature : {"Position Independent Executable: yes", "Stack protected: yes",
                                    "Fortify Source functions: yes", "Read-only relocations: yes",
                                    "Immediate binding: yes"})
            QVERIFY2(Check.Text().contains(QLatin1String(Feature)), qPrintable(Check.Text()));
    }

    // Probes that the stack clash protection adds are found only in functions with large
    // frames; where hardening-check finds none, the compile units show the flag was given.
    void stackClashProtected()
    {
        if (const QString Missing =
                MissingTools({QStringLiteral("hardening-check"), QStringLiteral("readelf")});
            !Missing.isEmpty())
            QSKIP(qPrintable(Missing));
        const TRun Check =
            RunTool(QStringLiteral("hardening-check"),
                    {QStringLiteral("--nocfprotection"), QStringLiteral(STOPWATCH_EXE)}, 60000);
        const QString Said = Check.Text();
        if (Said.contains(QLatin1String("Stack clash protection: yes")))
            return;
        QVERIFY2(Said.contains(QLatin1String("Stack clash protection: unknown")), qPrintable(Said));
        const TRun Info =
            RunTool(QStringLiteral("readelf"),
                    {QStringLiteral("--debug-dump=info"), QStringLiteral(STOPWATCH_EXE)}, 120000);
        QVERIFY2(Info.Ok, qPrintable(Info.Why));
        const QRegularExpression Producer(QStringLiteral("DW_AT_producer[^:]*:(?: \\(indirect "
                                                         "[^)]*\\):)? (GNU C\\+\\+[^\\n]*)"));
        int Units = 0;
        for (auto It = Producer.globalMatch(QString::fromUtf8(Info.Out)); It.hasNext();) {
            const QString Flags = It.next().captured(1);
            ++Units;
            QVERIFY2(Flags.contains(QLatin1String(" -fstack-clash-protection")), qPrintable(Flags));
        }
        if (Units == 0)
            QSKIP("the program has no debug information that names its compile flags");
    }

    // The installed program finds Qt where the system keeps it, not beside itself.
    void noRunPath()
    {
        if (const QString Missing = MissingTools({QStringLiteral("readelf")}); !Missing.isEmpty())
            QSKIP(qPrintable(Missing));
        QTemporaryDir Into;
        QVERIFY(Into.isValid());
        QVERIFY(RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), Deb, Into.path()}).Ok);
        const TRun Dynamic =
            RunTool(QStringLiteral("readelf"),
                    {QStringLiteral("-d"), Into.filePath(QStringLiteral("usr/bin/stopwatch"))});
        QVERIFY2(Dynamic.Ok, qPrintable(Dynamic.Why));
        QVERIFY2(Dynamic.Text().contains(QLatin1String("(NEEDED)")), qPrintable(Dynamic.Text()));
        QVERIFY2(!Dynamic.Text().contains(QLatin1String("(RUNPATH)")) &&
                     !Dynamic.Text().contains(QLatin1String("(RPATH)")),
                 qPrintable(Dynamic.Text()));
    }

    // Folders 0755 and files 0644 in the package however the one who packs has set the umask,
    // and the same bytes in any time zone.
    void sameUnderAnyUmaskAndZone_data()
    {
        QTest::addColumn<QString>("Umask");
        QTest::addColumn<QString>("Zone");
        QTest::newRow("umask 077, UTC+12")
            << QStringLiteral("077") << QStringLiteral("Asia/Kamchatka");
        QTest::newRow("umask 002, UTC-10")
            << QStringLiteral("002") << QStringLiteral("Pacific/Honolulu");
    }
    void sameUnderAnyUmaskAndZone()
    {
        QFETCH(QString, Umask);
        QFETCH(QString, Zone);
        QCOMPARE(BadModes(Deb), QStringList());
        QTemporaryDir Again;
        QVERIFY(Again.isValid());
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("TZ"), Zone);
        const TRun Made =
            RunUnderUmask(Umask, QStringLiteral("cpack"), DebPackArgs(Again.path()), 240000, Env);
        QVERIFY2(Made.Ok, qPrintable(Made.Why + QString::fromLocal8Bit(Made.Out)));
        const QString Other = OnlyDeb(Again.path());
        QVERIFY(!Other.isEmpty());
        QCOMPARE(BadModes(Other), QStringList());
        QVERIFY2(Contents(Other) == Contents(Deb), "another package from the same build tree");
    }

    // cpack's source package, too, holds the tree itself, without the build trees, the Windows
    // packages or the repository (of which the build tree lies inside the sources).
    void cpackSourcePackageHoldsOnlySources()
    {
        QTemporaryDir Out;
        QVERIFY(Out.isValid());
        const QString Config = QFileInfo(QStringLiteral(CPACK_CONFIG))
                                   .dir()
                                   .filePath(QStringLiteral("CPackSourceConfig.cmake"));
        const TRun Made =
            RunTool(QStringLiteral("cpack"),
                    {QStringLiteral("--config"), Config, QStringLiteral("-B"), Out.path()}, 240000);
        QVERIFY2(Made.Ok, qPrintable(Made.Why + QString::fromLocal8Bit(Made.Out)));
        const QStringList Tarballs = QDir(Out.path()).entryList({QStringLiteral("*.tar.gz")});
        QCOMPARE(Tarballs.size(), 1);
        const TRun Listed = RunTool(QStringLiteral("tar"),
                                    {QStringLiteral("-tzf"), Out.filePath(Tarballs.first())});
        QVERIFY2(Listed.Ok, qPrintable(Listed.Why));
        QSet<QString> Tops;
        for (const QString &Path : Listed.Text().split(QLatin1Char('\n')))
            Tops.insert(Path.section(QLatin1Char('/'), 1, 1));
        for (const char *Source : {"CMakeLists.txt", "core", "qt", "desktop", "setup.sh"})
            QVERIFY2(Tops.contains(QLatin1String(Source)), Source);
        for (const QString &Top : Tops)
            QVERIFY2(Top != QLatin1String("build") && !Top.startsWith(QLatin1String("build-")) &&
                         Top != QLatin1String("dist") && Top != QLatin1String(".git") &&
                         Top != QLatin1String("usr"),
                     qPrintable(Top));
    }

    // The source archive that git archive makes of the commit holds only the sources, and
    // builds, in another folder, under another umask and time zone, into the same package,
    // its files dated from the commit.
    void sourceArchiveBuildsTheSamePackage()
    {
        if (const QString Missing = MissingTools({QStringLiteral("git"), QStringLiteral("tar")});
            !Missing.isEmpty())
            QSKIP(qPrintable(Missing));
        const QString Source = QStringLiteral(STOPWATCH_SOURCE_DIR);
        const TRun Top = RunTool(QStringLiteral("git"),
                                 {QStringLiteral("-C"), Source, QStringLiteral("rev-parse"),
                                  QStringLiteral("--show-toplevel")});
        if (!Top.Ok ||
            QFileInfo(Top.Text()).canonicalFilePath() != QFileInfo(Source).canonicalFilePath())
            QSKIP("the sources are not a git checkout");
        const TRun Changes =
            RunTool(QStringLiteral("git"),
                    {QStringLiteral("-C"), Source, QStringLiteral("status"),
                     QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")});
        if (!Changes.Text().isEmpty())
            QSKIP("the checkout has changes that are not committed, so an archive of the "
                  "commit builds another package");
        const QString Date =
            RunTool(QStringLiteral("git"), {QStringLiteral("-C"), Source, QStringLiteral("log"),
                                            QStringLiteral("-1"), QStringLiteral("--format=%ct")})
                .Text();
        QVERIFY2(Date.toLongLong() > 0, qPrintable(Date));

        QTemporaryDir Work;
        QVERIFY(Work.isValid());
        const QString Name = QStringLiteral("stopwatch-%1").arg(QStringLiteral(STOPWATCH_VERSION));
        const QString Archive = Work.filePath(Name + QStringLiteral(".tar.gz"));
        const TRun Made =
            RunTool(QStringLiteral("git"),
                    {QStringLiteral("-C"), Source, QStringLiteral("archive"),
                     QStringLiteral("--format=tar.gz"), QStringLiteral("--prefix=%1/").arg(Name),
                     QStringLiteral("-o"), Archive, QStringLiteral("HEAD")},
                    120000);
        QVERIFY2(Made.Ok, qPrintable(Made.Why));
        const TRun Listed = RunTool(QStringLiteral("tar"), {QStringLiteral("-tzf"), Archive});
        QVERIFY2(Listed.Ok, qPrintable(Listed.Why));
        // The sources only: no build tree, package or repository of the checkout.
        const QStringList Paths = Listed.Text().split(QLatin1Char('\n'));
        QVERIFY(Paths.contains(Name + QStringLiteral("/CMakeLists.txt")));
        for (const QString &Path : Paths) {
            const QString Top = Path.section(QLatin1Char('/'), 1, 1);
            QVERIFY2(Top != QLatin1String("build") && !Top.startsWith(QLatin1String("build-")) &&
                         Top != QLatin1String("dist") && Top != QLatin1String(".git"),
                     qPrintable(Path));
        }

        // Built as the README says, with the tests left out, as another user would.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        Env.insert(QStringLiteral("TZ"), QStringLiteral("America/St_Johns"));
        const QString Umask = QStringLiteral("077");
        const QString Tree = Work.filePath(Name);
        QVERIFY(RunUnderUmask(Umask, QStringLiteral("tar"),
                              {QStringLiteral("-xzf"), Archive, QStringLiteral("-C"), Work.path()},
                              120000, Env)
                    .Ok);
        const TRun Built = RunUnderUmask(
            Umask, QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cd \"$1\" && cmake --preset native -DBUILD_TESTING=OFF && "
                            "cmake --build --preset native && "
                            "cpack -G DEB --config build/CPackConfig.cmake -B build/package"),
             QStringLiteral("sh"), Tree},
            1200000, Env);
        QVERIFY2(Built.Ok, qPrintable(Built.Why + QString::fromLocal8Bit(Built.Err)));
        const QString FromArchive = OnlyDeb(Tree + QStringLiteral("/build/package"));
        QVERIFY(!FromArchive.isEmpty());
        QCOMPARE(BadModes(FromArchive), QStringList());

        // The build tree's package, dated from the same commit.
        QTemporaryDir Here;
        QVERIFY(Here.isValid());
        QProcessEnvironment Dated = QProcessEnvironment::systemEnvironment();
        Dated.insert(QStringLiteral("SOURCE_DATE_EPOCH"), Date);
        const TRun Packed =
            RunTool(QStringLiteral("cpack"), DebPackArgs(Here.path()), 240000, Dated);
        QVERIFY2(Packed.Ok, qPrintable(Packed.Why));
        const QString Reference = OnlyDeb(Here.path());
        QVERIFY(!Reference.isEmpty());
        QVERIFY2(Contents(FromArchive) == Contents(Reference),
                 "the source archive builds another package than the checkout of its commit");
    }

    void installedProgramShowsItsWindow()
    {
        if (geteuid() != 0)
            QSKIP("installing the package needs root; run the tests as root, as CI does");
        TRemoveAfter Cleanup;
        // Decided before apt-get runs: afterwards the package would always look present, and an
        // installation that failed halfway would not be cleaned up. A package found here
        // beforehand stays installed.
        Cleanup.Remove = !Installed();
        // Deb is a path with slashes, which apt-get takes as a local file, fetching its
        // dependencies from the configured sources. Leaving out recommended packages shows that
        // the declared dependencies are enough under X.
        const TRun Setup = RunTool(QStringLiteral("apt-get"),
                                   {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=120"),
                                    QStringLiteral("install"), QStringLiteral("-y"),
                                    QStringLiteral("--no-install-recommends"), Deb},
                                   300000, AptEnvironment());
        QVERIFY2(Setup.Ok, qPrintable(Setup.Why));
        QVERIFY(Installed());
        QVERIFY(QFile::exists(QStringLiteral("/usr/share/applications/%1.desktop")
                                  .arg(QStringLiteral(STOPWATCH_APP_ID))));

        // Started only now, so a skipped or failed installation costs no X server.
        // StartStopwatch() needs it running.
        X = std::make_unique<TXSession>();
        QVERIFY2(X->Start(), qPrintable(X->Why()));
        QString Why;
        // The absolute path makes sure the installed program is started, not the one in the build
        // tree.
        QVERIFY2(StartStopwatch(*X, QStringLiteral("/usr/bin/stopwatch"), Sw, Why),
                 qPrintable(Why));
        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")), IdleTitle());
        QVERIFY(CloseByWindowManager(*X, Sw.Window));
        // The exit code means something only once the process has ended, hence the wait before it
        // is compared.
        QTRY_COMPARE_WITH_TIMEOUT(Sw.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Sw.Process->exitCode(), 0);
    }
};

// The windows belong to a child process, so the test itself gets by with a core application and
// needs no display.
QTEST_GUILESS_MAIN(TestE2ePackage)
#include "tst_e2e_package.moc"
