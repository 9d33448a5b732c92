#include "qt/WindowGone.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#if defined(Q_OS_UNIX) && QT_CONFIG(xcb)
#include "qt/Xcb.h"

namespace
{

class TDestroyWatch final : public QObject, public TXcbFilter
{
public:
    explicit TDestroyWatch(QWidget &Window) : QObject(&Window), FWindow(&Window) {}

    bool XcbEvent(uint8_t Type, const xcb_generic_event_t &Event) override
    {
        if (Type != XCB_DESTROY_NOTIFY)
            return false;
        const auto *Notify = reinterpret_cast<const xcb_destroy_notify_event_t *>(&Event);
        // Only the window's own: Qt destroys windows of its own now and then (menus, tooltips).
        if (!IsWindowOf(FWindow, Notify->window))
            return false;
        // After Qt has handled the event; closing within its delivery is not safe.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (FWindow)
                    FWindow->close();
            },
            Qt::QueuedConnection);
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
