#include "Wine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>

namespace
{

const QString WineServer = QStringLiteral("/usr/lib/wine/wineserver");

} // namespace

// An empty file still gives a 32-byte digest, so an empty result means that the file could not be
// opened. Check for it before comparing two digests, as two empty results are equal.
QByteArray Digest(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha256);
}

bool MakeInstaller(const QString &Out, const QStringList &Defines, QString &Why)
{
    // The README as the shipped installer has it, beside the installer.
    const QString Readme = Out + QStringLiteral(".README.txt");
    const TRun Made =
        RunTool(QStringLiteral("sh"), {QStringLiteral(STOPWATCH_SOURCE_DIR "/win32/readme.sh"),
                                       QStringLiteral("setup"), Readme});
    if (!Made.Ok) {
        Why = Made.Why + QString::fromUtf8(Made.Err);
        return false;
    }
    QStringList Given{QStringLiteral("VERSION=" STOPWATCH_VERSION),
                      QStringLiteral("WIN32_EXE=" STOPWATCH_WIN32_EXE),
                      QStringLiteral("WIN64_EXE=" STOPWATCH_WIN64_EXE),
                      QStringLiteral("LICENSE=" STOPWATCH_SOURCE_DIR "/LICENSE"),
                      QStringLiteral("README=") + Readme,
                      QStringLiteral("OUTFILE=") + Out};
    for (const QString &Define : Defines) {
        const QString Name = Define.section(QLatin1Char('='), 0, 0);
        Given.removeIf([&](const QString &D) { return D.section(QLatin1Char('='), 0, 0) == Name; });
        Given << Define;
    }
    QStringList Args{QStringLiteral("-V2"), QStringLiteral("-INPUTCHARSET"),
                     QStringLiteral("UTF8")};
    for (const QString &Define : std::as_const(Given))
        Args << QStringLiteral("-D") + Define;
    Args << QStringLiteral(STOPWATCH_SOURCE_DIR "/win32/installer.nsi");
    // makensis reads its arguments in the locale's character set; under C (a login shell with
    // no LANG) it cannot read a Cyrillic FOLDER= at all.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const TRun Make = RunTool(QStringLiteral("makensis"), Args, 120000, Env);
    if (!Make.Ok)
        Why = Make.Why + QString::fromUtf8(Make.Out);
    return Make.Ok;
}

QList<TArch> Arches()
{
    return {{QStringLiteral("win64"), QStringLiteral(STOPWATCH_WIN64_EXE)},
            {QStringLiteral("win32"), QStringLiteral(STOPWATCH_WIN32_EXE)}};
}

QString NotBuilt(const QString &Arch)
{
    // A name that matches no build gives an empty answer, the same as a build that is present.
    for (const TArch &A : Arches())
        if (A.Name == Arch && !QFileInfo::exists(A.Exe))
            return QStringLiteral("%1 is not built (cmake --workflow --preset %2, or "
                                  "./setup.sh test, builds it)")
                .arg(A.Exe, A.Name);
    return QString();
}

// One built program is enough for an empty answer; the reasons are joined only when every build is
// missing.
QString NoneBuilt()
{
    QStringList Why;
    for (const TArch &A : Arches()) {
        if (NotBuilt(A.Name).isEmpty())
            return QString();
        Why << NotBuilt(A.Name);
    }
    return Why.join(QStringLiteral("; "));
}

// The file is looked for first, so no loader is started for a build that is not there.
QString NotRunHere(const QString &Arch)
{
    const QString Missing = NotBuilt(Arch);
    return Missing.isEmpty() ? TWine::CannotRun(Arch) : Missing;
}

QString ProbeOf(const QString &Arch)
{
    return Arch == QStringLiteral("win32") ? QStringLiteral(STOPWATCH_WIN32_PROBE)
                                           : QStringLiteral(STOPWATCH_WIN64_PROBE);
}

void ArchTable()
{
    QTest::addColumn<QString>("ArchName");
    QTest::addColumn<QString>("Program");
    for (const TArch &A : Arches())
        QTest::newRow(qPrintable(A.Name)) << A.Name << A.Exe;
}

// QFETCH reads the current row by variable name, so this works only inside a test whose table came
// from ArchTable(). Both outputs are set even when the result is false, so the caller can pass
// Arch to NotRunHere() for the reason.
bool ArchRow(QString &Arch, QString &Exe)
{
    QFETCH(QString, ArchName);
    QFETCH(QString, Program);
    Arch = ArchName;
    Exe = Program;
    return NotRunHere(Arch).isEmpty();
}

TWine::TWine() = default;

// Runs before FDir is destroyed, so the prefix's processes are ended before their folder is
// deleted. Without a valid folder there is no server to end.
TWine::~TWine()
{
    if (FDir && FDir->isValid())
        RunTool(WineServer, {QStringLiteral("-k")}, 15000, Environment());
}

QString TWine::Loader(const QString &Arch)
{
    return Arch == QStringLiteral("win32") ? QStringLiteral("/usr/lib/wine/wine")
                                           : QStringLiteral("/usr/lib/wine/wine64");
}

// The answer is kept for the life of the test program, because finding it can mean starting the
// loader. An empty answer is stored too, which is why the lookup asks contains() and does not test
// the value.
QString TWine::CannotRun(const QString &Arch)
{
    static QHash<QString, QString> Known;
    if (Known.contains(Arch))
        return Known.value(Arch);
    const QString Loader = TWine::Loader(Arch);
    QString Why;
    if (!QFileInfo(Loader).isExecutable()) {
        Why = QStringLiteral("%1 is missing (Debian package %2; ./setup.sh installs it)")
                  .arg(Loader, Arch == QStringLiteral("win32") ? QStringLiteral("wine32:i386")
                                                               : QStringLiteral("wine64"));
    } else {
        // A kernel built without 32-bit support cannot start the 32-bit loader at all.
        const TRun Version = RunTool(Loader, {QStringLiteral("--version")}, 15000);
        if (!Version.Ok)
            Why = QStringLiteral("%1 does not run on this machine (%2): its kernel runs no "
                                 "%3-bit Linux programs")
                      .arg(Loader, Version.Why,
                           Arch == QStringLiteral("win32") ? QStringLiteral("32")
                                                           : QStringLiteral("64"));
    }
    Known.insert(Arch, Why);
    return Why;
}

// Used for programs run off any display and for wineserver itself, which finds the server to act
// on through WINEPREFIX. The Wine settings are repeated in Command(), and the two must stay the
// same.
QProcessEnvironment TWine::Environment() const
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("WINEPREFIX"), Prefix());
    Env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // An empty value and "d" both disable a module. Without mscoree and mshtml Wine does not offer
    // to install Mono or Gecko, a dialog that would hold up the run.
    Env.insert(QStringLiteral("WINEDLLOVERRIDES"),
               QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    // Keeps these programs off the desktop of whoever runs the tests.
    Env.remove(QStringLiteral("DISPLAY"));
    return Env;
}

bool TWine::Make()
{
    // The 64-bit loader is needed whichever build is tested, since it runs wineboot here and reg
    // later.
    if (const QString Why = CannotRun(QStringLiteral("win64")); !Why.isEmpty()) {
        FWhy = Why;
        return false;
    }
    // Must exist before the first Run(), as Prefix() is empty without it. The prefix is a
    // subfolder that wineboot creates.
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        FWhy = QStringLiteral("no temporary directory: ") + FDir->errorString();
        return false;
    }
    // A fresh prefix takes some seconds; made once, before any window is awaited.
    const TRun Boot =
        Run(QStringLiteral("win64"), QStringLiteral("wineboot"), {QStringLiteral("-i")}, 180000);
    if (!Boot.Ok) {
        FWhy = QStringLiteral("wineboot failed: ") + Boot.Why;
        return false;
    }
    // Waits for the server to end, by which time it has written the registry to disk.
    WaitIdle(60000);
    if (!QFileInfo::exists(DriveC())) {
        FWhy = QStringLiteral("wineboot made no C: drive in ") + Prefix();
        return false;
    }
    return true;
}

QStringList TWine::Command(const QString &Arch, const QString &Program, const QStringList &Args,
                           const QString &Locale) const
{
    // env reads the leading NAME=VALUE words as settings and takes the first other word as the
    // command, so the loader must follow them. DISPLAY is not set here and comes from the session.
    QStringList Command{QStringLiteral("WINEPREFIX=") + Prefix(),
                        QStringLiteral("WINEDEBUG=-all"),
                        QStringLiteral("WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"),
                        QStringLiteral("LC_ALL=") + Locale,
                        Loader(Arch),
                        Program};
    return Command + Args;
}

QProcess *TWine::Launch(TXSession &X, const QString &Arch, const QString &Program,
                        const QStringList &Args, const QString &Locale) const
{
    // env replaces itself by the loader, so the process is the program's own.
    return X.Launch(QStringLiteral("env"), Command(Arch, Program, Args, Locale), X.Environment(),
                    false);
}

TRun TWine::Run(const QString &Arch, const QString &Program, const QStringList &Args, int TimeoutMs,
                const QString &Locale) const
{
    // With an empty Locale the program keeps the LC_ALL of the test's own environment, if there is
    // one.
    QProcessEnvironment Env = Environment();
    if (!Locale.isEmpty())
        Env.insert(QStringLiteral("LC_ALL"), Locale);
    return RunTool(Loader(Arch), QStringList{Program} + Args, TimeoutMs, Env);
}

// The server exits once its last client is gone, so waiting for it covers background processes
// that outlive the program started.
void TWine::WaitIdle(int TimeoutMs) const
{
    RunTool(WineServer, {QStringLiteral("-w")}, TimeoutMs, Environment());
}

void TWine::Kill() const
{
    RunTool(WineServer, {QStringLiteral("-k")}, 15000, Environment());
}

TRun TWine::SetValue(const QString &Key, const QString &Name, const QString &Data,
                     const QString &Locale) const
{
    QProcessEnvironment Env = Environment();
    Env.insert(QStringLiteral("LC_ALL"), Locale);
    // Run by the 64-bit loader, so a key under HKLM\Software lands in the 64-bit view and is not
    // redirected. The /f switch overwrites without asking; a prompt would wait until the timeout.
    return RunTool(Loader(QStringLiteral("win64")),
                   {QStringLiteral("reg"), QStringLiteral("add"), Key, QStringLiteral("/v"), Name,
                    QStringLiteral("/t"), QStringLiteral("REG_SZ"), QStringLiteral("/d"), Data,
                    QStringLiteral("/f")},
                   120000, Env);
}

// Removes the one named value and leaves the key with its other values in place.
TRun TWine::DeleteValue(const QString &Key, const QString &Name, const QString &Locale) const
{
    QProcessEnvironment Env = Environment();
    Env.insert(QStringLiteral("LC_ALL"), Locale);
    return RunTool(Loader(QStringLiteral("win64")),
                   {QStringLiteral("reg"), QStringLiteral("delete"), Key, QStringLiteral("/v"),
                    Name, QStringLiteral("/f")},
                   120000, Env);
}
