#include "qt/Xcb.h"

#include <QGuiApplication>
#include <QWidget>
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

xcb_window_t RootWindow(xcb_connection_t *Connection)
{
    const xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    return Screens.rem ? Screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool ListsAtom(xcb_connection_t *Connection, xcb_window_t Window, xcb_atom_t List,
               xcb_atom_t Wanted)
{
    // A manager lists some hundred atoms; this reads up to 16384.
    xcb_get_property_reply_t *Reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, List, XCB_ATOM_ATOM, 0, 16384),
        nullptr);
    bool Found = false;
    if (Reply && Reply->format == 32) {
        const auto *Atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(Reply));
        const int Count = xcb_get_property_value_length(Reply) / 4;
        for (int I = 0; I < Count && !Found; ++I)
            Found = Atoms[I] == Wanted;
    }
    std::free(Reply);
    return Found;
}

TXcbFilter::TXcbFilter()
{
    qGuiApp->installNativeEventFilter(this);
}

TXcbFilter::~TXcbFilter()
{
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool TXcbFilter::nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *)
{
    if (EventType != "xcb_generic_event_t")
        return false;
    const auto &Event = *static_cast<const xcb_generic_event_t *>(Message);
    return XcbEvent(Event.response_type & 0x7f, Event);
}

bool TXcbFilter::IsWindowOf(const QWidget *Window, xcb_window_t X)
{
    return Window && Window->testAttribute(Qt::WA_WState_Created) &&
           xcb_window_t(Window->winId()) == X;
}
