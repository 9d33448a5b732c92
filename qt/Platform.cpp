#include "qt/Platform.h"

#include <QCheckBox>

#include "qt/OnTop.h"
#include "qt/TForm1.h"
#include "qt/X11Manager.h"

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

TStayOnTopOffer::TStayOnTopOffer(TForm1 &Form) : QObject(&Form), FForm(Form) {}

void TStayOnTopOffer::SetOffered(bool Offered)
{
    if (Offered == FOffered)
        return;
    FOffered = Offered;
    QCheckBox *Box = FForm.CheckBox1;
    if (!Offered) {
        // Unticked, since the window is not kept on top; disabled, since ticking could not help.
        FWanted = Box->isChecked();
        Box->setChecked(false);
        FForm.CheckBox1Click();
        Box->setEnabled(false);
        Box->setToolTip(
            QStringLiteral("Этот рабочий стол не позволяет окну оставаться поверх других"));
    } else {
        Box->setEnabled(true);
        Box->setToolTip(QString());
        Box->setChecked(FWanted);
        FForm.CheckBox1Click();
    }
}

void AdaptToPlatform(TForm1 &Form, const QString &PlatformName)
{
    auto *Offer = new TStayOnTopOffer(Form);
    if (!CanStayOnTop(PlatformName)) {
        Offer->SetOffered(false);
        return;
    }
    if (PlatformName != QLatin1String("xcb"))
        return;
    if (TX11Manager *Manager = TX11Manager::Watch(Offer)) {
        Offer->SetOffered(Manager->KeepsAbove());
        QObject::connect(Manager, &TX11Manager::KeepsAboveChanged, Offer,
                         &TStayOnTopOffer::SetOffered);
    }
    FollowStayOnTop(Form);
}
