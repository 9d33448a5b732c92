/*
 * Listens among the raw X events Qt receives for the destruction of one widget's native window and
 * answers it with a queued close(). The watching object is a child of that widget, so it is
 * deleted with it and then takes itself off the application's filter list. Where Qt is built
 * without xcb the function is empty.
 */
#include "qt/WindowGone.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#if defined(Q_OS_UNIX) && QT_CONFIG(xcb)
#include "qt/Xcb.h"

namespace
{

class TDestroyWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TDestroyWatch(QWidget &Window) : QObject(&Window), FWindow(&Window)
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~TDestroyWatch() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t" || !FWindow)
            return false;
        const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
        // The top bit of response_type marks an event sent by another client; masked off, 0x91
        // reads as 0x11, which is DestroyNotify (17).
        if ((Event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *Notify = reinterpret_cast<const xcb_destroy_notify_event_t *>(Event);
        // Only the window's own: Qt destroys windows of its own now and then (menus, tooltips).
        if (!FWindow->testAttribute(Qt::WA_WState_Created) ||
            Notify->window != xcb_window_t(FWindow->winId()))
            return false;
        // After Qt has handled the event; closing within its delivery is not safe.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (FWindow)
                    FWindow->close();
            },
            Qt::QueuedConnection);
        // Not consumed: Qt must still see the event and do its own handling.
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

void CloseWhenDestroyed(QWidget &Window)
{
    if (XcbConnection())
        new TDestroyWatch(Window);
}

#else

void CloseWhenDestroyed(QWidget &) {}

#endif
