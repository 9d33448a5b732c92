// The real program started where no window system answers: one line on standard error and
// status 1, not Qt's abort; a platform the user names is still the one used.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "E2eTest.h"
#include "XSession.h"

namespace
{

// A display number with no X server behind it: neither its socket nor its lock exists.
QString DeadDisplay()
{
    for (int N = 900; N < 1000; ++N)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(N)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(N)))
            return QStringLiteral(":%1").arg(N);
    return QString();
}

} // namespace

class TestE2eNoDisplay : public TE2eTest
{
    Q_OBJECT

public:
    TestE2eNoDisplay() : TE2eTest({}, false, ESession::None) {}

private:
    QTemporaryDir Dir;

    // No window system at all, a private home and runtime directory; then the row's variables.
    QProcessEnvironment Environment(const QString &Display, const QString &Wayland,
                                    const QString &Qpa) const
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        for (const char *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                                 "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"})
            Env.remove(QString::fromLatin1(Name));
        Env.insert(QStringLiteral("HOME"), Dir.filePath(QStringLiteral("home")));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir.filePath(QStringLiteral("runtime")));
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!Display.isNull())
            Env.insert(QStringLiteral("DISPLAY"), Display);
        if (!Wayland.isNull())
            Env.insert(QStringLiteral("WAYLAND_DISPLAY"), Wayland);
        if (!Qpa.isNull())
            Env.insert(QStringLiteral("QT_QPA_PLATFORM"), Qpa);
        return Env;
    }

private slots:
    void initTestCase()
    {
        TE2eTest::initTestCase();
        QVERIFY(Dir.isValid());
        for (const char *Sub : {"home", "runtime"}) {
            const QString Path = Dir.filePath(QString::fromLatin1(Sub));
            QVERIFY(QDir().mkpath(Path));
            QVERIFY(QFile::setPermissions(Path,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QVERIFY2(!DeadDisplay().isEmpty(), "no free display number between :900 and :999");
    }

    void clearError_data()
    {
        // A null string is an unset variable; "dead" stands for a display nobody serves.
        QTest::addColumn<QString>("Display");
        QTest::addColumn<QString>("Wayland");
        QTest::addColumn<QString>("Qpa");
        QTest::addColumn<QString>("Tried");
        const QString Dead = DeadDisplay();
        QTest::newRow("nothing set")
            << QString() << QString() << QString() << QStringLiteral("DISPLAY не задан");
        QTest::newRow("dead X server")
            << Dead << QString() << QString() << QStringLiteral("DISPLAY=\"%1\"").arg(Dead);
        QTest::newRow("missing Wayland socket")
            << QString() << QStringLiteral("wayland-missing") << QString()
            << QStringLiteral("WAYLAND_DISPLAY=\"wayland-missing\"");
        QTest::newRow("both, neither answers")
            << Dead << QStringLiteral("wayland-missing") << QString()
            << QStringLiteral("DISPLAY=\"%1\", WAYLAND_DISPLAY=\"wayland-missing\"").arg(Dead);
        QTest::newRow("user chose xcb, dead server") << Dead << QString() << QStringLiteral("xcb")
                                                     << QStringLiteral("DISPLAY=\"%1\"").arg(Dead);
        QTest::newRow("user chose wayland, no socket")
            << Dead << QStringLiteral("wayland-missing") << QStringLiteral("wayland")
            << QStringLiteral("WAYLAND_DISPLAY=\"wayland-missing\"");
    }

    void clearError()
    {
        QFETCH(QString, Display);
        QFETCH(QString, Wayland);
        QFETCH(QString, Qpa);
        QFETCH(QString, Tried);
        const QString Exe = QStringLiteral(STOPWATCH_EXE);
        QProcess Program;
        Program.setProcessEnvironment(Environment(Display, Wayland, Qpa));
        Program.start(Exe, {});
        QVERIFY2(Program.waitForFinished(30000), qPrintable(Program.errorString()));
        // Ended by itself with status 1, not by SIGABRT.
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 1);
        const QString Expected =
            QStringLiteral("%1: не удалось открыть окно: нет связи с дисплеем (%2)\n")
                .arg(QFileInfo(Exe).completeBaseName(), Tried);
        QCOMPARE(QString::fromUtf8(Program.readAllStandardError()), Expected);
        QCOMPARE(Program.readAllStandardOutput(), QByteArray());
    }

    // Offscreen needs no display, and the program uses it when asked: its window is made.
    void usersPlatformObeyed()
    {
        QProcess Program;
        Program.setProcessEnvironment(
            Environment(QString(), QString(), QStringLiteral("offscreen")));
        Program.start(QStringLiteral(STOPWATCH_EXE), {});
        QVERIFY2(Program.waitForStarted(10000), qPrintable(Program.errorString()));
        QByteArray Err;
        // What Qt's offscreen platform says when a window sets its size limits.
        const QByteArray Shown = QByteArrayLiteral("does not support propagateSizeHints");
        const bool Up = QTest::qWaitFor(
            [&] {
                Err += Program.readAllStandardError();
                return Err.contains(Shown) || Program.state() == QProcess::NotRunning;
            },
            20000);
        Err += Program.readAllStandardError();
        QVERIFY2(Up && Program.state() == QProcess::Running, Err.constData());
        QVERIFY2(!Err.contains("нет связи с дисплеем"), Err.constData());
        Program.terminate();
        if (!Program.waitForFinished(5000)) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestE2eNoDisplay)
#include "tst_e2e_nodisplay.moc"
