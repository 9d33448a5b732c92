#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class TForm1;

// The variables that decide which window system the program talks to; empty when unset.
struct TPlatformEnvironment {
    QByteArray QtQpaPlatform;
    QByteArray WaylandDisplay;
    QByteArray Display;
};

// The value for QT_QPA_PLATFORM that the program sets for itself, or empty to leave the choice
// to the user and to Qt. In a Wayland session with XWayland the window goes through X11, where
// the compositors that have a stay-on-top honour it; Wayland's own shell has no such request.
// Qt falls back to Wayland when the X server cannot be reached.
QByteArray ChoosePlatform(const TPlatformEnvironment &Env);

// Reads the environment and sets QT_QPA_PLATFORM as ChoosePlatform says. Before the
// application object is made, which loads the platform.
void SelectPlatform();

// Whether a window on the named Qt platform can keep itself above others.
bool CanStayOnTop(const QString &PlatformName);

// The stay-on-top switch offered where the desktop can keep the window above others, and
// withdrawn where it cannot: unticked, disabled, with a tooltip that says why. Offered again, the
// switch is as the user left it, ticked if the user never unticked it.
class TStayOnTopOffer : public QObject
{
public:
    explicit TStayOnTopOffer(TForm1 &Form);
    bool Offered() const { return FOffered; }
    void SetOffered(bool Offered);

private:
    TForm1 &FForm;
    bool FOffered = true;
    bool FWanted = true;
};

// Where the window cannot stay on top, its switch says so instead of doing nothing; on X11 it
// follows the window manager, which may come, go or change while the program runs.
void AdaptToPlatform(TForm1 &Form, const QString &PlatformName);
