#include "qt/Platform.h"

#include <QCheckBox>

#include "qt/TForm1.h"

QByteArray ChoosePlatform(const TPlatformEnvironment &Env)
{
    // Qt treats an empty QT_QPA_PLATFORM as unset, and so does this choice.
    if (!Env.QtQpaPlatform.isEmpty() || Env.WaylandDisplay.isEmpty() || Env.Display.isEmpty())
        return QByteArray();
    // The xcb plugin gives up without aborting when it cannot connect (no server, refused
    // authorisation), and Qt goes on down the list. Its own connection attempt is the only
    // reliable test of reachability: a socket that answers may still refuse this client.
    return QByteArrayLiteral("xcb;wayland");
}

void SelectPlatform()
{
    const QByteArray Chosen = ChoosePlatform(
        {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")});
    if (!Chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", Chosen);
}

bool CanStayOnTop(const QString &PlatformName)
{
    // "wayland", "wayland-egl", ...: xdg-shell lets no client place itself above others.
    return !PlatformName.startsWith(QLatin1String("wayland"));
}

void AdaptToPlatform(TForm1 &Form, const QString &PlatformName)
{
    if (CanStayOnTop(PlatformName))
        return;
    // Unticked, since the window is not kept on top; disabled, since ticking could not help.
    Form.CheckBox1->setChecked(false);
    Form.CheckBox1Click();
    Form.CheckBox1->setEnabled(false);
    Form.CheckBox1->setToolTip(
        QStringLiteral("Этот рабочий стол не позволяет окну оставаться поверх других"));
}
