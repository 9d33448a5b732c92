#include "Tools.h"

#include <QHash>
#include <QStandardPaths>
#include <time.h>

// This clock goes on counting while the machine is suspended, unlike CLOCK_MONOTONIC. 12 s and
// 500000000 ns come out as 12.5.
double BootSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_BOOTTIME, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

QString PackageOf(const QString &Tool)
{
    static const QHash<QString, QString> Packages{
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("openbox"), QStringLiteral("openbox")},
        {QStringLiteral("twm"), QStringLiteral("twm")},
        {QStringLiteral("xrandr"), QStringLiteral("x11-xserver-utils")},
        {QStringLiteral("xmodmap"), QStringLiteral("x11-xserver-utils")},
        {QStringLiteral("setxkbmap"), QStringLiteral("x11-xkb-utils")},
        {QStringLiteral("runuser"), QStringLiteral("util-linux")},
        {QStringLiteral("xdotool"), QStringLiteral("xdotool")},
        {QStringLiteral("xprop"), QStringLiteral("x11-utils")},
        {QStringLiteral("xwininfo"), QStringLiteral("x11-utils")},
        {QStringLiteral("xclip"), QStringLiteral("xclip")},
        {QStringLiteral("tint2"), QStringLiteral("tint2")},
        {QStringLiteral("mutter"), QStringLiteral("mutter")},
        {QStringLiteral("Xwayland"), QStringLiteral("xwayland")},
        {QStringLiteral("weston"), QStringLiteral("weston")},
        {QStringLiteral("xterm"), QStringLiteral("xterm")},
        {QStringLiteral("dbus-daemon"), QStringLiteral("dbus")},
        {QStringLiteral("dbus-launch"), QStringLiteral("dbus-x11")},
        {QStringLiteral("import"), QStringLiteral("imagemagick")},
        {QStringLiteral("convert"), QStringLiteral("imagemagick")},
        {QStringLiteral("tesseract"), QStringLiteral("tesseract-ocr tesseract-ocr-rus")},
        {QStringLiteral("cpack"), QStringLiteral("cmake")},
        {QStringLiteral("dpkg-deb"), QStringLiteral("dpkg")},
        {QStringLiteral("dpkg-shlibdeps"), QStringLiteral("dpkg-dev")},
        {QStringLiteral("apt-get"), QStringLiteral("apt")},
        {QStringLiteral("lintian"), QStringLiteral("lintian")},
        {QStringLiteral("hardening-check"), QStringLiteral("devscripts")},
        {QStringLiteral("makensis"), QStringLiteral("nsis")},
        {QStringLiteral("orca"), QStringLiteral("orca")},
        {QStringLiteral("speech-dispatcher"),
         QStringLiteral("speech-dispatcher speech-dispatcher-espeak-ng")},
    };
    return Packages.value(Tool, Tool);
}

QString MissingTools(const QStringList &Tools)
{
    QStringList Missing;
    // Goes through the whole list before answering, so one message names everything that is
    // missing.
    for (const QString &Tool : Tools)
        if (QStandardPaths::findExecutable(Tool).isEmpty())
            Missing << QStringLiteral("%1 (Debian package %2)").arg(Tool, PackageOf(Tool));
    if (Missing.isEmpty())
        return QString();
    // With only import missing this reads "not installed: import (Debian package imagemagick);
    // ./setup.sh installs them".
    return QStringLiteral("not installed: ") + Missing.join(QStringLiteral(", ")) +
           QStringLiteral("; ./setup.sh installs them");
}

void EndProcess(QProcess &Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    // SIGTERM gives the process three seconds to clean up, then SIGKILL ends it. The second wait
    // lets QProcess notice the end, so the object is not destroyed with its process still marked
    // as running.
    Process.terminate();
    if (!Process.waitForFinished(3000)) {
        Process.kill();
        Process.waitForFinished(3000);
    }
}

TRun RunTool(const QString &Tool, const QStringList &Args, int TimeoutMs,
             const QProcessEnvironment &Env)
{
    TRun Result;
    const QString Command = Tool + QLatin1Char(' ') + Args.join(QLatin1Char(' '));
    QProcess Process;
    Process.setProcessEnvironment(Env);
    Process.start(Tool, Args);
    // On this path and on the timeout below, Ok stays false and ExitCode stays -1, which tells
    // them from a tool that ended with a status of its own.
    if (!Process.waitForStarted(10000)) {
        Result.Why = QStringLiteral("cannot run %1 (%2); Debian package %3")
                         .arg(Command, Process.errorString(), PackageOf(Tool));
        return Result;
    }
    if (!Process.waitForFinished(TimeoutMs)) {
        EndProcess(Process);
        Result.Why = QStringLiteral("%1 did not end within %2 ms").arg(Command).arg(TimeoutMs);
        return Result;
    }
    // Output and status are stored before success is judged, so a caller for whom a non-zero
    // status is an ordinary answer can still read them.
    Result.Out = Process.readAllStandardOutput();
    Result.Err = Process.readAllStandardError();
    Result.ExitCode = Process.exitCode();
    // Both checks are needed: after a crash the exit code means nothing, even if it happens to be
    // 0.
    Result.Ok = Process.exitStatus() == QProcess::NormalExit && Result.ExitCode == 0;
    if (!Result.Ok)
        Result.Why = QStringLiteral("%1 failed with status %2: %3")
                         .arg(Command)
                         .arg(Result.ExitCode)
                         .arg(QString::fromLocal8Bit(Result.Err).trimmed());
    return Result;
}
