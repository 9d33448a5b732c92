/*
 * Fetches the X connection that Qt itself uses and looks up atoms by name, waiting for the
 * server's reply.
 */
#include "qt/Xcb.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

xcb_connection_t *XcbConnection()
{
    auto *X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t *Connection, const char *Name)
{
    // The 0 lets the server create an unknown name, so none means the request failed.
    xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t Atom = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(Reply);
    return Atom;
}
