/*
 * Decides whether the process keeps its session bus setting or gets the disabled address, and
 * writes the latter to the environment; an empty result leaves the variable untouched.
 */
#include "qt/Bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>

QByteArray SessionBusAddress(const QByteArray &Address, const QByteArray &RuntimeDir)
{
    if (!Address.isEmpty())
        return QByteArray();
    // libdbus takes the user's bus from there when it is a socket of this user's.
    if (!RuntimeDir.isEmpty()) {
        const QByteArray Bus = RuntimeDir + "/bus";
        struct stat Info {
        };
        // stat follows symbolic links, so a link to a socket the user owns also counts.
        if (::stat(Bus.constData(), &Info) == 0 && S_ISSOCK(Info.st_mode) &&
            Info.st_uid == ::getuid())
            return QByteArray();
    }
    return QByteArrayLiteral("disabled:");
}

void SelectSessionBus()
{
    const QByteArray Address =
        SessionBusAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"));
    if (!Address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", Address);
}
