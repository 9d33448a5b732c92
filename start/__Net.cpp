#include "start/__Net.h"

#include <QCoreApplication>
#include <QMessageBox>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#else
#error "No single-instance guard for this platform"
#endif

namespace
{

QString FileNamePart(const QString &Path)
{
    qsizetype Cut = Path.lastIndexOf(QLatin1Char('/'));
#if defined(Q_OS_WIN)
    Cut = qMax(Cut, qMax(Path.lastIndexOf(QLatin1Char('\\')), Path.lastIndexOf(QLatin1Char(':'))));
#endif
    return Path.mid(Cut + 1);
}

} // namespace

QString InstanceName(const QString &ExePath)
{
    QString Name = FileNamePart(ExePath);
    // A leading dot marks a hidden file, not an extension: ".clock" keeps its whole name.
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot > 0)
        Name.truncate(Dot);
    return Name;
}

#if defined(Q_OS_WIN)

TInstanceCheck CheckFirstInstance(const QString &ExePath)
{
    // Names are at most 255 characters; the buffer keeps the terminating zero.
    char Name[256] = {};
    qstrncpy(Name, InstanceName(ExePath).toLocal8Bit().constData(), sizeof Name);
    // The handle is never closed: the system removes the object when this process ends.
    const HANDLE Mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, Name);
    if (Mapping == nullptr)
        return TInstanceCheck::Failed;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return TInstanceCheck::AlreadyRunning;
    return TInstanceCheck::First;
}

#elif defined(Q_OS_UNIX)

TInstanceCheck CheckFirstInstance(const QString &ExePath)
{
    // The runtime directory is private to the user, so one user's copy never blocks another's.
    const QString Dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Dir.isEmpty())
        return TInstanceCheck::Failed;
    const QByteArray Path =
        QFile::encodeName(Dir + QLatin1Char('/') + InstanceName(ExePath) + QLatin1String(".lock"));
    const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return TInstanceCheck::Failed;
    // The descriptor is deliberately never closed: the kernel drops the lock when the process
    // ends, a crash or SIGKILL included, so a stale lock file never blocks a later start.
    int Result;
    do
        Result = ::flock(Fd, LOCK_EX | LOCK_NB);
    while (Result != 0 && errno == EINTR);
    if (Result == 0)
        return TInstanceCheck::First;
    return errno == EWOULDBLOCK ? TInstanceCheck::AlreadyRunning : TInstanceCheck::Failed;
}

#endif

QString InstanceMessage(TInstanceCheck Check, const QString &ExePath)
{
    switch (Check) {
    case TInstanceCheck::First:
        break;
    case TInstanceCheck::AlreadyRunning:
        return QStringLiteral("Одна копия приложения : \"") + FileNamePart(ExePath) +
               QStringLiteral("\" - уже работает");
    case TInstanceCheck::Failed:
        return QStringLiteral("Ошибка выделения памяти");
    }
    return QString();
}

bool IsFirstInstance(bool ShowMessages)
{
    const QString ExePath = QCoreApplication::applicationFilePath();
    const TInstanceCheck Check = CheckFirstInstance(ExePath);
    if (Check == TInstanceCheck::First)
        return true;
    if (ShowMessages) {
        QMessageBox Box(QMessageBox::NoIcon, InstanceName(ExePath), InstanceMessage(Check, ExePath),
                        QMessageBox::Ok);
        Box.exec();
    }
    return false;
}
