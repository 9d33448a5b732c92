#include "qt/XNames.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <clocale>
#include <langinfo.h>
#include <string>

void UseUtf8CharacterType()
{
    const std::string Codeset = nl_langinfo(CODESET);
    if (Codeset == "UTF-8" || Codeset == "utf8")
        return;
    std::string Name = std::setlocale(LC_CTYPE, nullptr);
    Name = Name.substr(0, Name.find_first_of(".@"));
    if (Name == "C" || Name == "POSIX" || !std::setlocale(LC_CTYPE, (Name + ".UTF-8").c_str()))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

#if defined(Q_OS_UNIX) && QT_CONFIG(xcb)
#include <cstdlib>

#include "qt/Xcb.h"

namespace
{

bool IsAscii(const QString &Text)
{
    for (const QChar C : Text)
        if (C.unicode() > 0x7F)
            return false;
    return true;
}

// Watches the window's names and writes them again after Qt has written its own.
class TLegacyNames : public QObject
{
public:
    TLegacyNames(QWidget &Window, xcb_connection_t *Connection)
        : QObject(&Window), FWindow(Window), FConnection(Connection)
    {
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == &FWindow) {
            switch (Event->type()) {
            case QEvent::Show: // the native window exists, with Qt's names, not yet mapped
            case QEvent::WinIdChange:
                Write(true, true);
                break;
            case QEvent::WindowTitleChange:
                Write(true, false);
                break;
            case QEvent::IconTextChange:
                Write(false, true);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void Write(bool Name, bool IconName)
    {
        const xcb_window_t Id = static_cast<xcb_window_t>(FWindow.internalWinId());
        QWindow *Handle = FWindow.windowHandle();
        if (!Id || !Handle)
            return;
        if (Id != FId) {
            FId = Id;
            Learn();
        }
        // Qt writes an ASCII title right in every locale; written again, each running caption
        // would cost the window manager a second look.
        const QString Title = Handle->title();
        if (Name && (!FQtWritesName || !IsAscii(Title)))
            Put(XCB_ATOM_WM_NAME, Title);
        // Qt writes no WM_ICON_NAME; it tells of a change only when there is one.
        if (IconName)
            Put(XCB_ATOM_WM_ICON_NAME, FWindow.windowIconText());
        xcb_flush(FConnection);
    }

    // Once for each native window: the UTF8_STRING atom, and whether Qt set WM_NAME itself (it
    // does when its xcb plugin is built with Xlib). Two round trips, at the window's creation.
    void Learn()
    {
        FUtf8 = InternAtom(FConnection, "UTF8_STRING");
        const xcb_get_property_cookie_t NameCookie = xcb_get_property(
            FConnection, 0, FId, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        FQtWritesName = false;
        if (xcb_get_property_reply_t *Reply =
                xcb_get_property_reply(FConnection, NameCookie, nullptr)) {
            FQtWritesName = Reply->type != XCB_ATOM_NONE;
            std::free(Reply);
        }
    }

    void Put(xcb_atom_t Property, const QString &Text)
    {
        // STRING is Latin-1 by the convention, and what the oldest readers know.
        bool Latin1 = true;
        for (const QChar C : Text)
            Latin1 = Latin1 && C.unicode() <= 0xFF;
        if (!Latin1 && FUtf8 == XCB_ATOM_NONE)
            return;
        const QByteArray Bytes = Latin1 ? Text.toLatin1() : Text.toUtf8();
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FId, Property,
                            Latin1 ? xcb_atom_t(XCB_ATOM_STRING) : FUtf8, 8,
                            static_cast<uint32_t>(Bytes.size()), Bytes.constData());
    }

    QWidget &FWindow;
    xcb_connection_t *FConnection;
    xcb_window_t FId = 0;
    xcb_atom_t FUtf8 = XCB_ATOM_NONE;
    bool FQtWritesName = false;
};

} // namespace

void KeepLegacyNames(QWidget &Window)
{
    if (xcb_connection_t *Connection = XcbConnection())
        new TLegacyNames(Window, Connection);
}

#else

void KeepLegacyNames(QWidget &Window)
{
    (void)Window;
}

#endif
