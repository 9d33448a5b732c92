#include "qt/OnTop.h"

#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "qt/TForm1.h"
#include "qt/Xcb.h"

namespace
{

class TStayOnTopWatch final : public QObject, public TXcbFilter
{
public:
    TStayOnTopWatch(TForm1 &Form, xcb_connection_t *Connection)
        : QObject(&Form), FForm(&Form), FConnection(Connection),
          FState(InternAtom(Connection, "_NET_WM_STATE")),
          FAbove(InternAtom(Connection, "_NET_WM_STATE_ABOVE"))
    {
        // A manager may write the property several times for one change; it is read once after.
        FSettle.setSingleShot(true);
        FSettle.setInterval(0);
        connect(&FSettle, &QTimer::timeout, this, &TStayOnTopWatch::Follow);
    }

    bool XcbEvent(uint8_t Type, const xcb_generic_event_t &Event) override
    {
        if (Type != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *Notify = reinterpret_cast<const xcb_property_notify_event_t *>(&Event);
        // Deleted, the window is withdrawn, and no longer the manager's to place.
        if (IsWindowOf(FForm, Notify->window) && Notify->atom == FState &&
            Notify->state == XCB_PROPERTY_NEW_VALUE)
            FSettle.start();
        return false;
    }

private:
    void Follow()
    {
        QCheckBox *Box = FForm ? FForm->CheckBox1 : nullptr;
        // Withdrawn, the box stands for what the user wants once a manager can keep the window
        // on top again.
        if (!Box || !Box->isEnabled() || !FForm->testAttribute(Qt::WA_WState_Created))
            return;
        const bool Above = ListsAtom(FConnection, xcb_window_t(FForm->winId()), FState, FAbove);
        if (Above == Box->isChecked())
            return;
        // Not a click: nothing is asked of the manager, which has just done it.
        Box->setChecked(Above);
        Qt::WindowFlags Flags = FForm->windowFlags();
        Flags.setFlag(Qt::WindowStaysOnTopHint, Above);
        FForm->overrideWindowFlags(Flags);
    }

    QPointer<TForm1> FForm;
    xcb_connection_t *FConnection;
    xcb_atom_t FState;
    xcb_atom_t FAbove;
    QTimer FSettle;
};

} // namespace

void FollowStayOnTop(TForm1 &Form)
{
    if (xcb_connection_t *Connection = XcbConnection())
        new TStayOnTopWatch(Form, Connection);
}

void AskStayOnTop(QWindow &Window, bool Above)
{
    xcb_connection_t *C = XcbConnection();
    if (!C)
        return;
    const xcb_window_t Root = RootWindow(C);
    if (Root == XCB_WINDOW_NONE)
        return;
    // The EWMH request, for both of the names Qt asks by.
    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = xcb_window_t(Window.winId());
    Event.type = InternAtom(C, "_NET_WM_STATE");
    Event.data.data32[0] = Above ? 1 : 0;
    Event.data.data32[1] = InternAtom(C, "_NET_WM_STATE_ABOVE");
    Event.data.data32[2] = InternAtom(C, "_NET_WM_STATE_STAYS_ON_TOP");
    xcb_send_event(C, 0, Root,
                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&Event));
    xcb_flush(C);
}
