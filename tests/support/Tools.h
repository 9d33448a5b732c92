#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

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

// Ends a process by its id: asked first, killed when it does not end.
void EndProcess(QProcess &Process);
