#include "qt/Display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{

// Needs no window system, so it loads when nothing else does; it is not a platform anyone would
// ask this program for.
const QByteArray Fallback = QByteArrayLiteral("minimal");

// The names in a QT_QPA_PLATFORM list, without their arguments ("xcb:foo=1;wayland").
QList<QByteArray> PlatformNames(const QByteArray &List)
{
    QList<QByteArray> Names;
    for (const QByteArray &Entry : List.split(';')) {
        const QByteArray Name = Entry.split(':').first().trimmed().toLower();
        if (!Name.isEmpty())
            Names << Name;
    }
    return Names;
}

QByteArray Requested(const TPlatformEnvironment &Env)
{
    if (!Env.QtQpaPlatform.isEmpty())
        return Env.QtQpaPlatform;
    const QByteArray Chosen = ChoosePlatform(Env);
    if (!Chosen.isEmpty())
        return Chosen;
    // Qt's own default is X11; a Wayland session without XWayland names only its compositor.
    return Env.Display.isEmpty() && !Env.WaylandDisplay.isEmpty() ? QByteArrayLiteral("wayland")
                                                                  : QByteArrayLiteral("xcb");
}

// Start-up messages held back: what Qt says while it tries the platforms.
struct THeld {
    QtMsgType Type;
    QByteArray Category, File, Function;
    int Line;
    QString Text;
};
QList<THeld> Held;
std::mutex HeldLock; // the platform's threads may speak while it starts
QtMessageHandler Previous = nullptr;

void Pass(const THeld &M)
{
    const QMessageLogContext Context(M.File.isEmpty() ? nullptr : M.File.constData(), M.Line,
                                     M.Function.isEmpty() ? nullptr : M.Function.constData(),
                                     M.Category.constData());
    Previous(M.Type, Context, M.Text);
}

QList<THeld> TakeHeld()
{
    const std::lock_guard<std::mutex> Lock(HeldLock);
    return std::exchange(Held, {});
}

void Hold(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    {
        const std::lock_guard<std::mutex> Lock(HeldLock);
        Held.append({Type, QByteArray(Context.category), QByteArray(Context.file),
                     QByteArray(Context.function), Context.line, Text});
    }
    // A fatal message ends the program in the handler: everything held is shown first.
    if (Type == QtFatalMsg) {
        for (const THeld &M : TakeHeld())
            Pass(M);
    }
}

// A variable as the line names it: NAME="value", or that it is not set.
QString Shown(const char *Name, const QByteArray &Value)
{
    return Value.isEmpty() ? QStringLiteral("%1 не задан").arg(QLatin1String(Name))
                           : QStringLiteral("%1=\"%2\"")
                                 .arg(QLatin1String(Name), QString::fromLocal8Bit(Value));
}

} // namespace

QByteArray GuardedPlatformList(const TPlatformEnvironment &Env)
{
    const QByteArray List = Requested(Env);
    if (PlatformNames(List).contains(Fallback))
        return QByteArray();
    return List + ';' + Fallback;
}

QString NoDisplayMessage(const TPlatformEnvironment &Env, const QString &Program)
{
    QStringList Tried;
    for (const QByteArray &Name : PlatformNames(Requested(Env))) {
        QString What;
        if (Name == "xcb")
            What = Shown("DISPLAY", Env.Display);
        else if (Name.startsWith("wayland"))
            What = Shown("WAYLAND_DISPLAY", Env.WaylandDisplay);
        else
            What = Shown("QT_QPA_PLATFORM", Name);
        if (!Tried.contains(What))
            Tried << What;
    }
    return QStringLiteral("%1: не удалось открыть окно: нет связи с дисплеем (%2)")
        .arg(Program, Tried.join(QStringLiteral(", ")));
}

TDisplayCheck::TDisplayCheck(int Argc, char **Argv)
    : FEnv{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")}
{
    // A platform given on the command line overrides the variable; Qt's choice alone then.
    for (int I = 1; I < Argc; ++I)
        if (std::strcmp(Argv[I], "-platform") == 0 || std::strcmp(Argv[I], "--platform") == 0)
            return;
    const QByteArray List = GuardedPlatformList(FEnv);
    if (List.isEmpty())
        return;
    qputenv("QT_QPA_PLATFORM", List);
    FWasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    FGuarded = true;
    TakeHeld();
    Previous = qInstallMessageHandler(Hold);
}

TDisplayCheck::~TDisplayCheck()
{
    if (!FDone)
        (void)Reached();
}

bool TDisplayCheck::Reached()
{
    if (!FGuarded || FDone)
        return true;
    FDone = true;
    qInstallMessageHandler(Previous);
    const QList<THeld> All = TakeHeld();
    // The variable goes back to what it was, for the programs this one might start.
    if (!FWasSet)
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", FEnv.QtQpaPlatform);
    if (QGuiApplication::platformName() != QString::fromLatin1(Fallback)) {
        for (const THeld &M : All)
            Pass(M);
        return true;
    }
    const QString Line = NoDisplayMessage(FEnv, QCoreApplication::applicationName());
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    return false;
}
