#pragma once

#include <QByteArray>

// The session bus. Qt's accessibility bridge asks for it as the first window is made, and with
// no DBUS_SESSION_BUS_ADDRESS libdbus would start a bus daemon of its own through dbus-launch:
// a daemon that outlives the program and leaves its address under ~/.dbus. Where the user has no
// bus, the program uses none.

// The address the program gives itself, or empty to keep what it has: a bus it was given, or
// the user's bus at $XDG_RUNTIME_DIR/bus, which libdbus finds itself. "disabled:" is an address
// that neither libdbus nor GLib connects to, nor starts a daemon for.
QByteArray SessionBusAddress(const QByteArray &Address, const QByteArray &RuntimeDir);

// Applies it to the environment, before the application object is made.
void SelectSessionBus();
