// The Debian package: built from this build tree, installed with apt, run from /usr/bin.
#include <QDir>
#include <QFile>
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

const QString Package = QStringLiteral("stopwatch");

QProcessEnvironment AptEnvironment()
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return Env;
}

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
    ~TRemoveAfter()
    {
        if (!Remove)
            return;
        const TRun Gone = RunTool(QStringLiteral("apt-get"),
                                  {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=120"),
                                   QStringLiteral("remove"), QStringLiteral("-y"), Package},
                                  300000, AptEnvironment());
        if (!Gone.Ok)
            qWarning("%s", qPrintable(Gone.Why));
    }
};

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
    QTemporaryDir Out;
    QString Deb;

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
        const TRun Made =
            RunTool(QStringLiteral("cpack"),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                     QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), Out.path()},
                    240000);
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
        for (int Size : {32, 64, 128, 256})
            Expected
                << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Id);
        for (const QString &Path : Expected)
            QVERIFY2(Listing.contains(QLatin1Char(' ') + Path + QLatin1Char('\n')) ||
                         Listing.endsWith(QLatin1Char(' ') + Path),
                     qPrintable(Path + QStringLiteral(" is not in the package")));
    }

    void installedProgramShowsItsWindow()
    {
        if (geteuid() != 0)
            QSKIP("installing the package needs root; run the tests as root, as CI does");
        TRemoveAfter Cleanup;
        Cleanup.Remove = !Installed();
        const TRun Setup = RunTool(QStringLiteral("apt-get"),
                                   {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=120"),
                                    QStringLiteral("install"), QStringLiteral("-y"),
                                    QStringLiteral("--no-install-recommends"), Deb},
                                   300000, AptEnvironment());
        QVERIFY2(Setup.Ok, qPrintable(Setup.Why));
        QVERIFY(Installed());
        QVERIFY(QFile::exists(QStringLiteral("/usr/share/applications/%1.desktop")
                                  .arg(QStringLiteral(STOPWATCH_APP_ID))));

        X = std::make_unique<TXSession>();
        QVERIFY2(X->Start(), qPrintable(X->Why()));
        QString Why;
        QVERIFY2(StartStopwatch(*X, QStringLiteral("/usr/bin/stopwatch"), Sw, Why),
                 qPrintable(Why));
        QCOMPARE(X->Property(Sw.Window, QStringLiteral("_NET_WM_ICON_NAME")), IdleTitle());
        QVERIFY(CloseByWindowManager(*X, Sw.Window));
        QTRY_COMPARE_WITH_TIMEOUT(Sw.Process->state(), QProcess::NotRunning, 5000);
        QCOMPARE(Sw.Process->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2ePackage)
#include "tst_e2e_package.moc"
