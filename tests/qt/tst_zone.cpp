// The window on the system's own clocks while the time zone changes under it: /etc/localtime is
// replaced in a mount namespace of the test's own, so the machine's zone is never touched.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qt/TForm1.h"

namespace
{

bool WriteFile(const char *Path, const QByteArray &Text)
{
    QFile File(QString::fromLatin1(Path));
    return File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size();
}

// Enters a mount namespace of this process's own: as root directly, as another user inside a
// user namespace that maps the user to root. Must run before any thread is started. Empty when
// entered, else why not.
QString EnterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0) {
        const int RootError = errno;
        const uid_t Uid = getuid();
        const gid_t Gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: %1; no user namespace: %2")
                .arg(QString::fromLocal8Bit(std::strerror(RootError)),
                     QString::fromLocal8Bit(std::strerror(errno)));
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(Uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(Gid) + " 1"))
            return QStringLiteral("the user namespace could not be mapped");
    }
    // Nothing mounted here may reach the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts not made private: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

QString GEntered;

// Fixed offsets east of Greenwich, in hours; tzdata names them with the sign turned.
QString ZoneFile(int Hours)
{
    return QStringLiteral("/usr/share/zoneinfo/Etc/GMT%1%2")
        .arg(Hours > 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(Hours));
}

// The local date-time now in a zone Hours east of Greenwich, to the second.
TDateTime LocalNow(int Hours)
{
    timespec T;
    clock_gettime(CLOCK_REALTIME, &T);
    const time_t Local = T.tv_sec + Hours * 3600;
    tm U;
    gmtime_r(&Local, &U);
    return EncodeDateTime(U.tm_year + 1900, U.tm_mon + 1, U.tm_mday, U.tm_hour, U.tm_min, U.tm_sec,
                          0);
}

// Runs Act and says whether Shown() then gives Expected(LocalNow) of either side of it, in
// case a second turns between.
template <typename TAct, typename TShown, typename TExpected>
bool ShowsZone(int Hours, TAct Act, TShown Shown, TExpected Expected, QString &Why)
{
    const QString Early = Expected(LocalNow(Hours));
    Act();
    const QString Late = Expected(LocalNow(Hours));
    const QString Got = Shown();
    Why = QStringLiteral("\"%1\" where UTC%2 gives \"%3\"")
              .arg(Got, QString::asprintf("%+d", Hours), Late);
    return Got == Early || Got == Late;
}

} // namespace

class TestZone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTheZone_data();
    void followsTheZone();
    void cleanup();

private:
    // Puts the zone Hours east of Greenwich at /etc/localtime, a new file mounted over it.
    bool MountZone(int Hours, QString &File);

    QTemporaryDir Dir;
    int Files = 0;
};

void TestZone::initTestCase()
{
    if (!GEntered.isEmpty())
        QSKIP(qPrintable(GEntered));
    QVERIFY(Dir.isValid());
    for (int Hours : {3, -5})
        QVERIFY2(QFile::exists(ZoneFile(Hours)), qPrintable(ZoneFile(Hours) + " is missing"));
    // The zone the system names, as a program started without TZ reads it.
    qunsetenv("TZ");
}

bool TestZone::MountZone(int Hours, QString &File)
{
    File = Dir.filePath(QStringLiteral("localtime-%1").arg(++Files));
    if (!QFile::copy(ZoneFile(Hours), File))
        return false;
    // The C library knows the file it read by inode and modification second; an old second
    // keeps a later rewrite within this second from passing for the same file.
    const timespec Old[2] = {{946684800, 0}, {946684800, 0}};
    if (utimensat(AT_FDCWD, QFile::encodeName(File).constData(), Old, 0) != 0)
        return false;
    if (mount(QFile::encodeName(File).constData(), "/etc/localtime", nullptr, MS_BIND, nullptr) !=
        0) {
        qWarning("mount over /etc/localtime: %s", std::strerror(errno));
        return false;
    }
    return true;
}

void TestZone::cleanup()
{
    // Every zone mounted, the latest first, so that the files can go.
    while (umount2("/etc/localtime", 0) == 0) {
    }
}

void TestZone::followsTheZone_data()
{
    QTest::addColumn<bool>("inPlace");
    // A copied zone file written over the old one, as some tools and updates do.
    QTest::newRow("the file overwritten") << true;
    // Another file, as a link turned to another zone gives.
    QTest::newRow("another file") << false;
}

// The next tick shows the new zone in the status strip, and the next log line carries it; the
// running time goes on as it was.
void TestZone::followsTheZone()
{
    QFETCH(bool, inPlace);
    QString File;
    QVERIFY(MountZone(3, File));
    TForm1 F; // the system's clocks and regional formats
    F.ManualTicks = true;
    F.Timer1->stop();
    const auto Strip = [&F] { return F.LabelTime->text(); };
    const auto StripAt = [&F](TDateTime At) {
        return QString::fromStdString(F.Stopwatch.DateTimeText(At));
    };
    const auto LastTime = [&F] {
        return F.Memo1->document()->lastBlock().text().section(QStringLiteral("  "), -1);
    };
    const auto TimeAt = [](TDateTime At) {
        return QString::fromStdString(SystemRegionalText().TimeText(At));
    };
    const auto Tick = [&F] { F.Stopwatch.Timer1Timer(); };
    QString Why;
    QVERIFY2(ShowsZone(
                 3, [&F] { F.BitBtn1->click(); }, LastTime, StripAt, Why),
             qPrintable(Why));
    QVERIFY2(ShowsZone(3, Tick, Strip, StripAt, Why), qPrintable(Why));

    if (inPlace) {
        QFile Zone(File);
        QFile New(ZoneFile(-5));
        QVERIFY(Zone.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                New.open(QIODevice::ReadOnly));
        QVERIFY(Zone.write(New.readAll()) > 0);
    } else {
        QVERIFY(MountZone(-5, File));
    }

    QVERIFY2(ShowsZone(-5, Tick, Strip, StripAt, Why), qPrintable(Why));
    QVERIFY2(ShowsZone(
                 -5, [&F] { F.BitBtn3->click(); }, LastTime, TimeAt, Why),
             qPrintable(Why));
    QVERIFY(F.Stopwatch.IsRunning);
    QVERIFY2(F.LabelSec->text().startsWith(QStringLiteral("000:00:")),
             qPrintable(F.LabelSec->text()));
    QVERIFY2(ShowsZone(
                 -5, [&F] { F.BitBtn2->click(); },
                 [&F] {
                     return F.Memo1->document()
                         ->findBlockByNumber(F.Memo1->blockCount() - 2)
                         .text()
                         .section(QStringLiteral("  "), -1);
                 },
                 StripAt, Why),
             qPrintable(Why));
}

int main(int argc, char *argv[])
{
    // Before Qt starts any thread.
    GEntered = EnterPrivateMounts();
    QApplication App(argc, argv);
    TestZone Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_zone.moc"
