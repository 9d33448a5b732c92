#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// What an external tool did.
struct TRun {
    bool Ok = false; // started, ended within its time and with status 0
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    QString Why; // for a failure message when not Ok

    QString Text() const { return QString::fromUtf8(Out).trimmed(); }
};

// Runs a tool to its end.
TRun RunTool(const QString &Tool, const QStringList &Args, int TimeoutMs = 15000,
             const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment());

// Seconds on CLOCK_BOOTTIME, the clock the stopwatch counts on.
double BootSeconds();

// The Debian package that brings a tool, for the message when it is missing.
QString PackageOf(const QString &Tool);

// Empty when every tool is on PATH, otherwise what to install.
QString MissingTools(const QStringList &Tools);

// An X display of the test's own: Xvfb on a free display number with openbox on it, and
// private home, configuration and runtime directories. Every process it starts is ended by its
// id when the session is destroyed, newest first, however the test ended.
class TXSession
{
public:
    TXSession();
    ~TXSession();
    TXSession(const TXSession &) = delete;
    TXSession &operator=(const TXSession &) = delete;

    // Starts the server and the window manager; false with Why() set when they do not come up.
    bool Start();
    QString Why() const { return FWhy; }
    QString Display() const { return FDisplay; }
    // Where a program started here keeps its single-instance lock.
    QString RuntimeDir() const;

    // The environment for programs on this display; C.UTF-8 so tools print UTF-8 as it is.
    QProcessEnvironment Environment() const;

    // Starts a long-running program on this display; the session owns it.
    QProcess *Launch(const QString &Program, const QStringList &Args = {});
    // Ends a program started by Launch, if it still runs, and forgets it.
    void End(QProcess *Process);

    // Runs a tool to its end on this display.
    TRun Run(const QString &Tool, const QStringList &Args, int TimeoutMs = 15000) const;

    // The visible windows of a process, optionally only those whose title matches NameRegex.
    QStringList Windows(qint64 Pid, const QString &NameRegex = QStringLiteral(".")) const;
    // The first visible window of Pid titled to match NameRegex, once there is one; empty if
    // none comes within the time.
    QString WaitForWindow(qint64 Pid, const QString &NameRegex, int TimeoutMs = 15000) const;
    // One property of a window as xprop prints its value: strings unquoted, lists as
    // "A, B"; empty when it is not set.
    QString Property(const QString &Window, const QString &Name) const;
    // The client area in root coordinates; invalid when the window is not viewable.
    QRect Geometry(const QString &Window) const;
    QRect RootGeometry() const;
    QString ActiveWindow() const;

    // Input as a user gives it, through the XTEST extension to the focused window.
    bool Key(const QString &KeySym) const;
    bool Click(const QString &Window, int X, int Y) const;

private:
    std::unique_ptr<QTemporaryDir> FDir;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
    QString FDisplay;
    QString FWhy;
};
