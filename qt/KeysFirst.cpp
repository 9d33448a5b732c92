#include "qt/KeysFirst.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <cstdlib>

#include "qt/Log.h"
#include "qt/TForm1.h"
#include "qt/Xcb.h"

namespace
{

constexpr xcb_keysym_t KeysymEscape = 0xff1b;
constexpr xcb_keysym_t KeysymF5 = 0xffc2;

class TKeysFirst final : public QObject, public TXcbFilter
{
public:
    TKeysFirst(TForm1 &Form, xcb_connection_t *Connection)
        : QObject(&Form), FForm(&Form), FConnection(Connection)
    {
        qGuiApp->installEventFilter(this);
    }

    bool XcbEvent(uint8_t Type, const xcb_generic_event_t &Event) override
    {
        if (Type != XCB_KEY_PRESS)
            return false;
        const auto *Press = reinterpret_cast<const xcb_key_press_event_t *>(&Event);
        if (!IsWindowOf(FForm, Press->event))
            return false;
        TLogEdit *Log = Composing();
        if (!Log)
            return false;
        const Qt::Key Key = StopwatchKey(Press->detail);
        if (Key == Qt::Key_unknown)
            return false;
        Log->DropComposition();
        // As Qt would have delivered it, had no input method been asked first.
        QKeyEvent Delivered(QEvent::KeyPress, Key, Modifiers(Press->state), Press->detail,
                            Key == Qt::Key_F5 ? KeysymF5 : KeysymEscape, Press->state);
        if (QWindow *Handle = FForm->windowHandle())
            QCoreApplication::sendEvent(Handle, &Delivered);
        return true;
    }

    // A press on a button reaches the window before Qt gives the button the focus, which has the
    // input method write what it holds into the log the focus leaves.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::MouseButtonPress || !FForm || Watched != FForm->windowHandle())
            return false;
        TLogEdit *Log = Composing();
        const QWidget *Target =
            FForm->childAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
        if (Log && Target)
            for (QPushButton *Button : FForm->BitBtns)
                if (Target == Button)
                    Log->DropComposition();
        return false;
    }

private:
    // The log, while it has the focus and takes an input method's text.
    TLogEdit *Composing() const
    {
        auto *Log = qobject_cast<TLogEdit *>(FForm->Memo1);
        return Log && QGuiApplication::focusObject() == Log && !Log->isReadOnly() ? Log : nullptr;
    }

    // F5 or Esc when the key of the keyboard's current map carries either, else Key_unknown.
    // Asked of the server for each key, so that a new map counts at once; only while the log
    // takes an input method's text, as the user types into it.
    Qt::Key StopwatchKey(xcb_keycode_t Code) const
    {
        xcb_get_keyboard_mapping_reply_t *Reply = xcb_get_keyboard_mapping_reply(
            FConnection, xcb_get_keyboard_mapping(FConnection, Code, 1), nullptr);
        Qt::Key Key = Qt::Key_unknown;
        if (Reply) {
            const xcb_keysym_t *Syms = xcb_get_keyboard_mapping_keysyms(Reply);
            const int Count = xcb_get_keyboard_mapping_keysyms_length(Reply);
            // The unshifted symbol of the key's first group: F5 and Esc are on every level.
            if (Count > 0 && Syms[0] == KeysymF5)
                Key = Qt::Key_F5;
            else if (Count > 0 && Syms[0] == KeysymEscape)
                Key = Qt::Key_Escape;
        }
        std::free(Reply);
        return Key;
    }

    static Qt::KeyboardModifiers Modifiers(uint16_t State)
    {
        Qt::KeyboardModifiers Held;
        Held.setFlag(Qt::ShiftModifier, State & XCB_MOD_MASK_SHIFT);
        Held.setFlag(Qt::ControlModifier, State & XCB_MOD_MASK_CONTROL);
        Held.setFlag(Qt::AltModifier, State & XCB_MOD_MASK_1);
        Held.setFlag(Qt::MetaModifier, State & XCB_MOD_MASK_4);
        return Held;
    }

    QPointer<TForm1> FForm;
    xcb_connection_t *FConnection;
};

} // namespace

void KeysBeforeInputMethod(TForm1 &Form)
{
    new TKeysFirst(Form, XcbConnection());
}
