#pragma once

#include <QByteArray>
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

// Where the window cannot stay on top, its switch says so instead of doing nothing.
void AdaptToPlatform(TForm1 &Form, const QString &PlatformName);
