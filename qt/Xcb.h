#pragma once

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

class QWidget;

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

// Sees each event Qt reads from the X server, from its making to its end.
class TXcbFilter : public QAbstractNativeEventFilter
{
public:
    TXcbFilter();
    ~TXcbFilter() override;
    TXcbFilter(const TXcbFilter &) = delete;
    TXcbFilter &operator=(const TXcbFilter &) = delete;

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) final;

protected:
    // Type is the event's, less the bit that marks one another client sent. True takes the event
    // from Qt.
    virtual bool XcbEvent(uint8_t Type, const xcb_generic_event_t &Event) = 0;

    // Whether X is Window's own X window; false before Qt has made it, which asking would do.
    static bool IsWindowOf(const QWidget *Window, xcb_window_t X);
};
