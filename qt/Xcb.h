#pragma once

#include <xcb/xcb.h>

// Qt's own connection to the X server; null when the program does not run on X11.
xcb_connection_t *XcbConnection();

// The atom of Name, asked of the server; XCB_ATOM_NONE when it does not answer.
xcb_atom_t InternAtom(xcb_connection_t *Connection, const char *Name);

// The root window of the default screen, the one the program's windows are on; XCB_WINDOW_NONE
// when the server names no screen.
xcb_window_t RootWindow(xcb_connection_t *Connection);

// Whether the ATOM list List of Window (_NET_SUPPORTED, _NET_WM_STATE) holds Wanted; false when
// the property is not set or the window is gone.
bool ListsAtom(xcb_connection_t *Connection, xcb_window_t Window, xcb_atom_t List,
               xcb_atom_t Wanted);
