#include <QTest>

#include "qt/Display.h"

// What the program asks Qt for, so that a start with no window system ends with a line of its
// own rather than Qt's abort.
class TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void guardedList_data();
    void guardedList();
};

void TestDisplay::guardedList_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("X11") << QByteArray() << QByteArray() << QByteArray(":0")
                         << QByteArray("xcb;minimal");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray()
                                 << QByteArray("xcb;minimal");
    // Without XWayland the compositor is the only window system there is.
    QTest::newRow("Wayland alone")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland;minimal");
    QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray("wayland-0")
                                           << QByteArray(":0") << QByteArray("xcb;wayland;minimal");
    QTest::newRow("user's list, arguments kept")
        << QByteArray("wayland:foo=1;xcb") << QByteArray("wayland-0") << QByteArray(":0")
        << QByteArray("wayland:foo=1;xcb;minimal");
    QTest::newRow("user's offscreen") << QByteArray("offscreen") << QByteArray() << QByteArray()
                                      << QByteArray("offscreen;minimal");
    // Whoever asks for the fallback itself gets exactly what they asked for.
    QTest::newRow("user's minimal")
        << QByteArray("Minimal:x=1") << QByteArray() << QByteArray() << QByteArray();
}

void TestDisplay::guardedList()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, expected);
    QCOMPARE(GuardedPlatformList({qpa, wayland, display}), expected);
}

QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
