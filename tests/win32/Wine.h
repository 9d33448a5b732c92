#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "XSession.h"

// The two builds of the Windows edition.
struct TArch {
    QString Name; // "win64" or "win32"
    QString Exe;  // the built stopwatch.exe
};

// A Wine prefix of the test's own, made fresh in a temporary folder, with no installer
// dialogs, no desktop menu entries and no debug output. Its wineserver is ended with it.
class TWine
{
public:
    TWine();
    ~TWine();
    TWine(const TWine &) = delete;
    TWine &operator=(const TWine &) = delete;

    // Makes the prefix; false with Why() set when Wine is missing or fails.
    bool Make();
    QString Why() const { return FWhy; }
    QString Prefix() const { return FDir ? FDir->filePath(QStringLiteral("prefix")) : QString(); }
    // The prefix's C: drive as a Linux path.
    QString DriveC() const { return Prefix() + QStringLiteral("/drive_c"); }

    // The loader for a program of this build: wine64 runs a 64-bit program as one process,
    // which the test can wait for; wine a 32-bit one.
    static QString Loader(const QString &Arch);
    // Empty when this machine can run programs of the build; otherwise why not.
    static QString CannotRun(const QString &Arch);

    // The arguments for `env` that run Program under this prefix, with LC_ALL set to Locale.
    QStringList Command(const QString &Arch, const QString &Program, const QStringList &Args = {},
                        const QString &Locale = QStringLiteral("ru_RU.UTF-8")) const;
    // Starts Program on a session's display; the session owns the process.
    QProcess *Launch(TXSession &X, const QString &Arch, const QString &Program,
                     const QStringList &Args = {},
                     const QString &Locale = QStringLiteral("ru_RU.UTF-8")) const;
    // Runs a program to its end (installers, reg), off any display; with LC_ALL set to Locale
    // unless it is empty.
    TRun Run(const QString &Arch, const QString &Program, const QStringList &Args,
             int TimeoutMs = 120000, const QString &Locale = QString()) const;
    // Waits until every process of the prefix has ended.
    void WaitIdle(int TimeoutMs = 30000) const;
    // Ends every process of the prefix.
    void Kill() const;
    // Sets a string value in the prefix's registry, or deletes it; programs started after the
    // prefix's processes have ended (WaitIdle) see the change. Locale is the one the programs
    // will run in: Wine writes the regional values afresh when the user's locale changes.
    TRun SetValue(const QString &Key, const QString &Name, const QString &Data,
                  const QString &Locale = QStringLiteral("ru_RU.UTF-8")) const;
    TRun DeleteValue(const QString &Key, const QString &Name,
                     const QString &Locale = QStringLiteral("ru_RU.UTF-8")) const;

private:
    QProcessEnvironment Environment() const;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FWhy;
};

// Builds the installer script into Out with makensis, from the built programs, the licence and
// the installed README; Defines (NAME=VALUE, as -AMD64 or VERSION=0.9.0) add to those or replace
// them. False with Why set when makensis fails.
bool MakeInstaller(const QString &Out, const QStringList &Defines, QString &Why);

// The installer's entry in Apps & features, in the 64-bit registry view.
inline const QString UninstallKey =
    QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Stopwatch");
// A file's SHA-256, empty when it cannot be read: two programs compared byte for byte.
QByteArray Digest(const QString &Path);

// The builds named at configure time, both of them, for a test's _data() table.
QList<TArch> Arches();
// The tests' probe of the build Arch ("win64" or "win32").
QString ProbeOf(const QString &Arch);

// Empty when a build's program is there; otherwise which is missing and how to build it.
QString NotBuilt(const QString &Arch);
// Empty when at least one build's program is there; otherwise why none is.
QString NoneBuilt();
// Empty when this machine has the build's program and can run it; otherwise why not.
QString NotRunHere(const QString &Arch);

// A _data() table with a row per build: the columns ArchName and Program.
void ArchTable();
// The current row's build; false when it is not built or this machine cannot run it
// (NotRunHere says why).
bool ArchRow(QString &Arch, QString &Exe);
