#include "qt/__Net.h"

#include <QCoreApplication>
#include <QMessageBox>

#if defined(Q_OS_UNIX)
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#else
#error "No single-instance guard for this platform: the Windows edition has its own"
#endif

TInstanceCheck CheckFirstInstance(const QString &ExePath)
{
    // The runtime directory is private to the user, so one user's copy never blocks another's.
    const QString Dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Dir.isEmpty())
        return TInstanceCheck::Failed;
    const QByteArray Path = QFile::encodeName(
        Dir + QLatin1Char('/') + QString::fromStdString(InstanceName(ExePath.toStdString())) +
        QLatin1String(".lock"));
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

bool IsFirstInstance(bool ShowMessages)
{
    const QString ExePath = QCoreApplication::applicationFilePath();
    const TInstanceCheck Check = CheckFirstInstance(ExePath);
    if (Check == TInstanceCheck::First)
        return true;
    if (ShowMessages) {
        const std::string Path = ExePath.toStdString();
        QMessageBox Box(QMessageBox::NoIcon, QString::fromStdString(InstanceName(Path)),
                        QString::fromStdString(InstanceMessage(Check, Path)), QMessageBox::Ok);
        // The first copy's window stays on top and opens where this box does: the box must
        // rise above it to be read, without moving or raising that window.
        Box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        Box.show();
        // Activation waits in Qt until the window is mapped.
        Box.activateWindow();
        Box.exec();
    }
    return false;
}
