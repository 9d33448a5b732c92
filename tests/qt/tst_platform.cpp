/*
 * Checks the platform decision at three levels: ChoosePlatform on given values, SelectPlatform on
 * the real process environment, and the form's check box and window flags that follow from the
 * result. Platform names reach CanStayOnTop and AdaptToPlatform as plain strings, so the Wayland
 * rows need no Wayland session. The environment is shared by the whole process, so TScopedVariable
 * guards put it back after a row. The last test takes one TStayOnTopOffer through withdrawal and a
 * renewed offer, where the order of calls is what is tested.
 */
#include <QCheckBox>
#include <QTest>
#include <QWindow>

#include "qt/Platform.h"
#include "qt/TForm1.h"

// Which window system the program asks Qt for, and what the window says where it cannot stay
// on top.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the _data slot fills the table, then its partner runs once for
    // each row.
    void choice_data();
    void choice();
    void selectionReadsTheEnvironment_data();
    void selectionReadsTheEnvironment();
    void switchFollowsPlatform_data();
    void switchFollowsPlatform();
    void offerFollowsDesktop_data();
    void offerFollowsDesktop();
};

namespace
{

// Sets or unsets one variable for the life of a test row, and puts the old value back.
class TScopedVariable
{
public:
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; string
    // literals do.
    TScopedVariable(const char *Name, const QByteArray &Value, bool Set) : FName(Name)
    {
        // Recorded apart from the value, since an unset and an empty variable compare equal as
        // byte arrays. Both reads must come before the write below.
        FWasSet = qEnvironmentVariableIsSet(Name);
        FOld = qgetenv(Name);
        if (Set)
            qputenv(Name, Value);
        else
            qunsetenv(Name);
    }
    // Runs on a failed check too, because QCOMPARE returns from the test function.
    ~TScopedVariable()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    // A copy would restore the variable a second time, perhaps over a later value.
    TScopedVariable(const TScopedVariable &) = delete;
    TScopedVariable &operator=(const TScopedVariable &) = delete;

private:
    const char *FName;
    QByteArray FOld;
    bool FWasSet;
};

// Qt tries the listed platforms in order: xcb first, wayland if that fails to load.
const QByteArray Xcb = QByteArrayLiteral("xcb;wayland");

} // namespace

void TestPlatform::choice_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    // Empty means that nothing is asked for and Qt or the user's own choice decides.
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("X11 session") << QByteArray() << QByteArray() << QByteArray(":0")
                                 << QByteArray();
    QTest::newRow("Wayland without XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
    // Xcb is expected only when no choice is made and both display names are non-empty.
    QTest::newRow("Wayland with XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << Xcb;
    QTest::newRow("remote display in a Wayland session")
        << QByteArray() << QByteArray("wayland-1") << QByteArray("host:10.0") << Xcb;
    QTest::newRow("no window system")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("empty choice counts as none")
        << QByteArray("") << QByteArray("wayland-0") << QByteArray(":0") << Xcb;
    QTest::newRow("empty Wayland name")
        << QByteArray() << QByteArray("") << QByteArray(":0") << QByteArray();
    QTest::newRow("user chose wayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
    QTest::newRow("user chose xcb")
        << QByteArray("xcb") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
    // A list is a choice too, even one that names the same platforms in the other order.
    QTest::newRow("user chose a list")
        << QByteArray("wayland;xcb") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
    QTest::newRow("user chose offscreen in X11")
        << QByteArray("offscreen") << QByteArray() << QByteArray(":0") << QByteArray();
}

void TestPlatform::choice()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, expected);
    QCOMPARE(ChoosePlatform({qpa, wayland, display}), expected);
}

void TestPlatform::selectionReadsTheEnvironment_data()
{
    // An unset variable is a null array here.
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("both set, no choice")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << Xcb;
    QTest::newRow("user's choice kept") << QByteArray("wayland") << QByteArray("wayland-0")
                                        << QByteArray(":0") << QByteArray("wayland");
    // The null result also demands that the variable stays unset, not set to an empty value.
    QTest::newRow("X11 left to Qt")
        << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
}

void TestPlatform::selectionReadsTheEnvironment()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, after);
    // isNull, not isEmpty, decides: an empty but non-null value would be set as such. This guard
    // also takes back whatever SelectPlatform writes, so it is needed even when the row sets
    // nothing.
    const TScopedVariable Qpa("QT_QPA_PLATFORM", qpa, !qpa.isNull());
    const TScopedVariable Wayland("WAYLAND_DISPLAY", wayland, !wayland.isNull());
    const TScopedVariable Display("DISPLAY", display, !display.isNull());
    SelectPlatform();
    // Needed beside the value check, which cannot tell unset from empty.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !after.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), after);
}

void TestPlatform::switchFollowsPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("canStayOnTop");

    QTest::newRow("xcb") << QStringLiteral("xcb") << true;
    QTest::newRow("wayland") << QStringLiteral("wayland") << false;
    // Fails if only the exact name "wayland" is recognised.
    QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << false;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << true;
}

void TestPlatform::switchFollowsPlatform()
{
    QFETCH(QString, platform);
    QFETCH(bool, canStayOnTop);
    QCOMPARE(CanStayOnTop(platform), canStayOnTop);

    TForm1 Form;
    // Applied before show(), so the window first appears with its final flags.
    AdaptToPlatform(Form, platform);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Form.CheckBox1->isEnabled(), canStayOnTop);
    // The box starts ticked where staying on top is possible, so tick, flag and enabled state must
    // all agree.
    QCOMPARE(Form.CheckBox1->isChecked(), canStayOnTop);
    QCOMPARE(Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), canStayOnTop);
    QCOMPARE(Form.CheckBox1->toolTip(),
             canStayOnTop
                 ? QString()
                 : QStringLiteral("Этот рабочий стол не позволяет окну оставаться поверх других"));
    if (!canStayOnTop) {
        // A click on the disabled switch changes nothing.
        QTest::mouseClick(Form.CheckBox1, Qt::LeftButton);
        QVERIFY(!Form.CheckBox1->isChecked());
        QVERIFY(!Form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
}

void TestPlatform::offerFollowsDesktop_data()
{
    QTest::addColumn<bool>("userUnticks");
    QTest::newRow("left ticked") << false;
    QTest::newRow("unticked by the user") << true;
}

// A window manager that cannot keep the window above others comes, then one that can: the
// switch is withdrawn, then offered again as the user had left it.
void TestPlatform::offerFollowsDesktop()
{
    QFETCH(bool, userUnticks);
    TForm1 Form;
    // Declared after the form, so it is destroyed first, while the form still exists.
    TStayOnTopOffer Offer(Form);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // Without a point QTest clicks the widget's centre, while a check box answers only on its
    // indicator and label; this point aims at the indicator.
    if (userUnticks)
        QTest::mouseClick(Form.CheckBox1, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(Form.CheckBox1->isChecked(), !userUnticks);
    // Looks at the native window's flags, not the widget's, and fetches the handle on each call in
    // case the window was recreated.
    const auto OnTop = [&] {
        return Form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };

    Offer.SetOffered(false);
    QVERIFY(!Offer.Offered());
    QVERIFY(!Form.CheckBox1->isChecked());
    QVERIFY(!Form.CheckBox1->isEnabled());
    QVERIFY(!OnTop());
    QCOMPARE(Form.CheckBox1->toolTip(),
             QStringLiteral("Этот рабочий стол не позволяет окну оставаться поверх других"));
    // Told twice, the switch still remembers what the user wanted.
    Offer.SetOffered(false);

    Offer.SetOffered(true);
    QVERIFY(Form.CheckBox1->isEnabled());
    // With userUnticks false the box went ticked, unticked, ticked. Had the second withdrawal
    // saved the state it found, unticked, this would fail in that row.
    QCOMPARE(Form.CheckBox1->isChecked(), !userUnticks);
    QCOMPARE(OnTop(), !userUnticks);
    QVERIFY(Form.CheckBox1->toolTip().isEmpty());
    // And it works again.
    QTest::mouseClick(Form.CheckBox1, Qt::LeftButton, {}, QPoint(8, 8));
    // One click inverts the restored state: a box left ticked is now off, one the user had
    // unticked is now on.
    QCOMPARE(OnTop(), userUnticks);
}

// Creates the QApplication before any row runs, so the environment rows cannot change the platform
// this test itself uses.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
