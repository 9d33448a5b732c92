#include "qt/X11Manager.h"

#include <QGuiApplication>
#include <cstdlib>

#include "qt/Xcb.h"

namespace
{

xcb_connection_t *Xcb(void *Connection)
{
    return static_cast<xcb_connection_t *>(Connection);
}

// The first window a WINDOW property names, or none; also none when the window is gone.
xcb_window_t WindowProperty(xcb_connection_t *C, xcb_window_t Window, xcb_atom_t Name)
{
    // Asks for a single 32-bit unit. The reply is null on an error, such as a window that is gone,
    // and has length 0 when the property is missing or of another type; both end as none.
    xcb_get_property_reply_t *Reply = xcb_get_property_reply(
        C, xcb_get_property(C, 0, Window, Name, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t Got = XCB_WINDOW_NONE;
    if (Reply && Reply->format == 32 && xcb_get_property_value_length(Reply) >= 4)
        Got = *static_cast<const xcb_window_t *>(xcb_get_property_value(Reply));
    free(Reply);
    return Got;
}

} // namespace

TX11Manager *TX11Manager::Watch(QObject *Parent)
{
    xcb_connection_t *C = XcbConnection();
    if (!C)
        return nullptr;
    // The program has one screen's worth of windows: the default one's.
    const xcb_window_t Root = RootWindow(C);
    if (Root == XCB_WINDOW_NONE)
        return nullptr;
    return new TX11Manager(C, Root, Parent);
}

TX11Manager::TX11Manager(void *Connection, uint32_t Root, QObject *Parent)
    : QObject(Parent), FConnection(Connection), FRoot(Root)
{
    xcb_connection_t *C = Xcb(FConnection);
    FSupported = InternAtom(C, "_NET_SUPPORTED");
    FCheck = InternAtom(C, "_NET_SUPPORTING_WM_CHECK");
    FAbove = InternAtom(C, "_NET_WM_STATE_ABOVE");
    // Qt listens to the root window's properties already; the mask is widened only if not.
    xcb_get_window_attributes_reply_t *Attributes =
        xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, FRoot), nullptr);
    if (Attributes && !(Attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        // The new mask replaces this client's whole selection on the root window, so the bits
        // already chosen are kept and one is added; setting that bit alone would cut Qt off from
        // its other root events.
        const uint32_t Mask = Attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(C, FRoot, XCB_CW_EVENT_MASK, &Mask);
    }
    free(Attributes);
    // Read after the subscription, so a change in between still arrives as an event. No signal is
    // sent, as nothing can be connected yet.
    FKeepsAbove = Read();
    FSettle.setSingleShot(true);
    // Fires once control is back in the event loop; starting it again while it is pending still
    // gives one Update.
    FSettle.setInterval(0);
    connect(&FSettle, &QTimer::timeout, this, &TX11Manager::Update);
    qGuiApp->installNativeEventFilter(this);
}

TX11Manager::~TX11Manager()
{
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool TX11Manager::Read()
{
    xcb_connection_t *C = Xcb(FConnection);
    // The check window names itself too; a manager that died left the root's property behind.
    xcb_window_t Wm = WindowProperty(C, FRoot, FCheck);
    if (Wm != XCB_WINDOW_NONE && WindowProperty(C, Wm, FCheck) != Wm)
        Wm = XCB_WINDOW_NONE;
    // A check window already known keeps its subscription; a new one needs it for its
    // DestroyNotify to reach the filter.
    if (Wm != FCheckWindow && Wm != XCB_WINDOW_NONE) {
        // Checked, so that a window gone in the meantime is no error for Qt to print.
        const uint32_t Mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_discard_reply(
            C, xcb_change_window_attributes_checked(C, Wm, XCB_CW_EVENT_MASK, &Mask).sequence);
    }
    FCheckWindow = Wm;
    return Wm != XCB_WINDOW_NONE && ListsAtom(C, FRoot, FSupported, FAbove);
}

void TX11Manager::Update()
{
    const bool KeepsAbove = Read();
    // If one manager replaces another and both readings give true, nobody is told.
    if (KeepsAbove == FKeepsAbove)
        return;
    FKeepsAbove = KeepsAbove;
    emit KeepsAboveChanged(KeepsAbove);
}

bool TX11Manager::nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *)
{
    if (EventType != "xcb_generic_event_t")
        return false;
    const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
    switch (Event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *Notify = reinterpret_cast<const xcb_property_notify_event_t *>(Event);
        if (Notify->window == FRoot && (Notify->atom == FSupported || Notify->atom == FCheck))
            FSettle.start();
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *Notify = reinterpret_cast<const xcb_destroy_notify_event_t *>(Event);
        if (FCheckWindow != XCB_WINDOW_NONE && Notify->window == FCheckWindow)
            FSettle.start();
        break;
    }
    default:
        break;
    }
    return false;
}
