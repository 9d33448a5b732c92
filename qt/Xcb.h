#pragma once

#include <xcb/xcb.h>

// Qt's own connection to the X server; null when the program does not run on X11.
xcb_connection_t *XcbConnection();

// The atom of Name, asked of the server; XCB_ATOM_NONE when it does not answer.
xcb_atom_t InternAtom(xcb_connection_t *Connection, const char *Name);
