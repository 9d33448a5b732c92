#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "qt/AppTitle.h"
#include "qt/Placement.h"
#include "qt/TForm1.h"
#include "tests/support/FakeClocks.h"
#include "tests/support/QtForm.h"

namespace
{

// Regional formats as long or short as a test likes.
class TFixedRegionalText : public TRegionalText
{
public:
    // The strings are copied into members, so the caller may pass pointers into temporaries, as
    // clockText() does.
    TFixedRegionalText(const char *Date, const char *Time) : FDate(Date), FTime(Time) {}
    std::string DateText(TDateTime) const override { return FDate; }
    std::string TimeText(TDateTime) const override { return FTime; }

private:
    std::string FDate, FTime;
};

// The Qt edition's widget for each of the form's classes; a panel with a caption is a label.
QString QtClass(const Design::TControlDesign &Control)
{
    switch (Control.Kind) {
    case Design::TKind::Notebook:
        return QStringLiteral("QTabWidget");
    case Design::TKind::Panel:
        return Control.Text ? QStringLiteral("QLabel") : QStringLiteral("QFrame");
    case Design::TKind::Button:
        return QStringLiteral("QPushButton");
    case Design::TKind::GroupBox:
        return QStringLiteral("QGroupBox");
    case Design::TKind::Label:
        return QStringLiteral("QLabel");
    case Design::TKind::Memo:
        return QStringLiteral("TLogEdit");
    case Design::TKind::CheckBox:
        return QStringLiteral("QCheckBox");
    }
    return {};
}

QString Where(const QRect &Rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(Rect.x())
        .arg(Rect.y())
        .arg(Rect.width())
        .arg(Rect.height());
}

// The Qt edition's stand-ins for the form's faces.
QString QtFamily(const Design::TFont &Font)
{
    return Font.Fixed ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans");
}

QString Tip(const Design::TControlDesign &Control)
{
    for (const Design::TButtonDesign &Button : Design::Buttons)
        if (QLatin1String(Button.Name) == QLatin1String(Control.Name))
            return Form::Text(Button.Hint);
    return {};
}

} // namespace

// The window as built, drawn offscreen at 96 dpi.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlTree_data();
    void controlTree();
    void geometry_data();
    void geometry();
    void clockText_data();
    void clockText();
    void looks_data();
    void looks();
    void pictures();
    void initialState();
    void tabOrder();
    void stayOnTopSwitch();
    void logReadable_data();
    void logReadable();
    void leftToRightAlways_data();
    void leftToRightAlways();
    void placement_data();
    void placement();
    void taskbarTitle();
    void closing();

private:
    // Owned by the fixture through a raw pointer. A test that replaces the window deletes the old
    // one first and stores the new one here, since cleanup() deletes whatever F points to.
    TForm1 *F = nullptr;
    // For a window made with regional formats of a test's own.
    TFakeClocks Clocks;
    // Outlives the window built on it: cleanup() deletes that window first, and the object is
    // replaced only when the next row of clockText() runs.
    std::unique_ptr<TFixedRegionalText> Regional;
};

void TestWindow::init()
{
    // No parent is given, so nothing but cleanup() or the test itself frees the window.
    F = new TForm1;
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F));
}

void TestWindow::cleanup()
{
    delete F;
    F = nullptr;
    // Deleting the window must also clear the global Form1; a stale pointer there would be carried
    // into the next test.
    QCOMPARE(Form1, nullptr);
}

void TestWindow::controlTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("owner");
    for (const Design::TControlDesign &Control : Design::Controls)
        QTest::newRow(Control.Name) << QString::fromLatin1(Control.Name) << QtClass(Control)
                                    << QString::fromLatin1(Control.Parent);
    // The tick timer is the window's, not a control of the form.
    QTest::newRow("Timer1") << "Timer1"
                            << "QTimer" << QString::fromLatin1(Design::FormName);
}

void TestWindow::controlTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, owner);
    // The search is recursive, so a control is found however many pages or containers lie between
    // it and the window.
    QObject *Control = F->findChild<QObject *>(name);
    QVERIFY(Control);
    // className() gives the exact class and not a base: Memo1 has to report TLogEdit, and Panel4
    // has to report QLabel even though a QLabel is also a QFrame.
    QCOMPARE(QString::fromLatin1(Control->metaObject()->className()), className);
    // The nearest named ancestor is the owner; tab pages and layouts in between are Qt's.
    QObject *Up = Control->parent();
    // Testing for an empty name would not be enough: Qt names some of its inner widgets itself,
    // such as the stacked widget inside a QTabWidget, and their names begin with qt_. For Panel2
    // the walk has to pass these to arrive at TN1.
    while (Up && (Up->objectName().isEmpty() || Up->objectName().startsWith(QLatin1String("qt_"))))
        Up = Up->parent();
    QVERIFY(Up);
    QCOMPARE(Up->objectName(), owner);
}

void TestWindow::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << Form::QtRect(Design::Client).size();
    QTest::newRow("enlarged") << QSize(640, 480);
    QTest::newRow("wide and low") << QSize(700, 180);
}

// Each control's place in its parent, by its alignment in the design: aligned to a side or
// filling, it keeps the room the drawing leaves and grows with the window.
void TestWindow::geometry()
{
    QFETCH(QSize, size);
    F->resize(size);
    QTRY_COMPARE(F->size(), size);
    for (const Design::TControlDesign &Design : Design::Controls) {
        auto *Control = F->findChild<QWidget *>(QLatin1String(Design.Name));
        QVERIFY2(Control, Design.Name);
        // A page is laid out when it is shown.
        if (const int Page = Form::PageOf(Design); Page >= 0)
            F->TN1->setCurrentIndex(Page);
        QTRY_VERIFY2(Control->isVisible(), Design.Name);
        const QSize Outer = Control->parentWidget()->size();
        const QRect Want = Form::QtRect(Form::Placed(Design, Outer.width(), Outer.height()));
        if (Control == F->LabelTime) {
            // The clock text keeps to the right, inside the bevel, as wide as its text.
            const QRect Clock = F->LabelTime->geometry();
            QCOMPARE(Clock.right(), Want.right());
            QCOMPARE(Clock.top(), Want.top());
            QCOMPARE(Clock.height(), Want.height());
            QCOMPARE(Clock.width(), F->LabelTime->sizeHint().width());
            continue;
        }
        QVERIFY2(
            Control->geometry() == Want,
            qPrintable(QStringLiteral("%1 misplaced: %2 where %3 was drawn")
                           .arg(Control->objectName(), Where(Control->geometry()), Where(Want))));
    }
}

void TestWindow::clockText_data()
{
    // The width column is that of the whole window; the height stays at 174 in each row.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("width");
    // 295 is as narrow as the window goes.
    QTest::newRow("short, as designed") << "18.12.2026"
                                        << "21:11:07" << 299;
    QTest::newRow("long, as designed") << "Wednesday, September 30, 2026"
                                       << "11:59:59 PM" << 299;
    QTest::newRow("long, narrowest window") << "Wednesday, September 30, 2026"
                                            << "11:59:59 PM" << 295;
    QTest::newRow("wider than the strip")
        << "Mittwoch, der dreißigste Tag des Monats September im Jahre des Herrn 2026"
        << "23 Uhr 59 Minuten 59 Sekunden" << 299;
    QTest::newRow("wider than the strip, enlarged")
        << "Mittwoch, der dreißigste Tag des Monats September im Jahre des Herrn 2026"
        << "23 Uhr 59 Minuten 59 Sekunden" << 480;
    QTest::newRow("short, enlarged") << "2026-12-18"
                                     << "21:11:07" << 640;
}

// The status clock keeps to one line at the strip's right edge, as wide as its text, for any
// regional format; wider than the strip, it is cut at the left and the window keeps its width.
void TestWindow::clockText()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, width);
    // The window from init() uses the default formats and has to go. No check stands between this
    // delete and the new window: a failing check returns from the test, and cleanup() would then
    // delete the same pointer a second time.
    delete F;
    Regional = std::make_unique<TFixedRegionalText>(date.toStdString().c_str(),
                                                    time.toStdString().c_str());
    F = new TForm1(Clocks, *Regional);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F));
    // Calling the timer's handler directly puts the fixed date and time into the label now,
    // without waiting for a tick.
    F->Stopwatch.Timer1Timer();
    const QString Text = date + QLatin1Char(' ') + time;
    QCOMPARE(F->LabelTime->text(), Text);
    F->resize(width, 174);
    // The new text's layout request is handled, and the window keeps the width it was given.
    QCoreApplication::sendPostedEvents();
    QTRY_COMPARE(F->width(), width);
    // The minimum must stay the same for short and long formats. If the label passed its text
    // width on to the layout, a long date would raise this value and push the window wider.
    QCOMPARE(F->minimumSizeHint().width(), 295);
    QTRY_COMPARE(F->LabelTime->geometry().right(), F->Panel1->width() - 3);
    const QRect Clock = F->LabelTime->geometry();
    QCOMPARE(Clock.top(), 2);
    QCOMPARE(Clock.height(), 16);
    QVERIFY(!F->LabelTime->wordWrap());
    QVERIFY(F->LabelTime->alignment() & Qt::AlignRight);
    // Measured with the label's own font, so the expected width follows from the text and needs no
    // number per row.
    const int TextWidth = F->LabelTime->fontMetrics().horizontalAdvance(Text);
    const int Strip = F->Panel1->contentsRect().width();
    // Text that fits gives the label exactly its own width; longer text is capped at the inside of
    // the strip. With the right edge fixed above, what doesn't fit is lost on the left.
    QCOMPARE(Clock.width(), std::min(TextWidth, Strip));
    // Its right end shows: dark pixels within the last few columns of the strip.
    const QImage Shot = F->Panel1->grab().toImage();
    bool Ink = false;
    // Scans the last seven columns, from right - 6 to right, and stops at the first pixel with a
    // grey value below 96. The label's coordinates serve directly as image coordinates because the
    // strip is grabbed whole and drawn at one image pixel per logical pixel.
    for (int X = Clock.right() - 6; X <= Clock.right() && !Ink; ++X)
        for (int Y = Clock.top(); Y <= Clock.bottom() && !Ink; ++Y)
            Ink = qGray(Shot.pixel(X, Y)) < 96;
    QVERIFY2(Ink, "the end of the clock text is not shown");
}

void TestWindow::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("tip");
    for (const Design::TControlDesign &Control : Design::Controls)
        QTest::newRow(Control.Name) << QString::fromLatin1(Control.Name) << Form::Text(Control.Text)
                                    << QtFamily(*Control.Font) << Control.Font->Height
                                    << (Control.Font->Weight >= Design::Bold) << Tip(Control);
}

void TestWindow::looks()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QString, tip);
    auto *Control = F->findChild<QWidget *>(name);
    QVERIFY(Control);
    QString Text;
    if (auto *Label = qobject_cast<QLabel *>(Control))
        Text = Label->text();
    else if (auto *Button = qobject_cast<QAbstractButton *>(Control))
        Text = Button->text();
    else if (auto *Box = qobject_cast<QGroupBox *>(Control))
        Text = Box->title();
    if (!text.isEmpty())
        QCOMPARE(Text, text);
    QCOMPARE(Control->font().family(), family);
    QCOMPARE(Control->font().pixelSize(), pixels);
    QCOMPARE(Control->font().bold(), bold);
    QCOMPARE(Control->toolTip(), tip);
    // Every button tells what it does, and which key does it too.
    if (qobject_cast<QPushButton *>(Control))
        QVERIFY2(!Control->toolTip().isEmpty(), "a button without a tooltip");
    // The fonts resolve to the faces named, with Cyrillic, that keep the captions inside their
    // controls.
    QCOMPARE(QFontInfo(Control->font()).family(), family);
    QVERIFY(QRawFont::fromFont(Control->font(), QFontDatabase::Cyrillic)
                .supportsCharacter(QChar(0x0416)));
    if (qobject_cast<QPushButton *>(Control))
        QVERIFY(Control->sizeHint().width() <= Control->width());
    if (qobject_cast<QGroupBox *>(Control))
        QVERIFY(QFontMetrics(Control->font()).horizontalAdvance(Text) + 8 <= Control->width());
}

void TestWindow::pictures()
{
    QVERIFY(!F->windowIcon().isNull());
    QCOMPARE(F->windowIcon().pixmap(32).size(), QSize(32, 32));
    const int Side = Design::PictureSide;
    for (QPushButton *Button : F->BitBtns) {
        QVERIFY2(!Button->icon().isNull(), qPrintable(Button->objectName()));
        QCOMPARE(Button->iconSize(), QSize(Side, Side));
        const QImage On = Button->icon().pixmap(Side, QIcon::Normal).toImage();
        const QImage Off = Button->icon().pixmap(Side, QIcon::Disabled).toImage();
        QCOMPARE(On.size(), QSize(Side, Side));
        // The clear colour of the corner is transparent; the glyphs differ between the states.
        QCOMPARE(On.pixelColor(0, Side - 1).alpha(), 0);
        QCOMPARE(Off.pixelColor(0, Side - 1).alpha(), 0);
        QVERIFY(On != Off);
    }
}

void TestWindow::initialState()
{
    QCOMPARE(F->windowTitle(), Form::Text(Texts::FormCaption));
    QCOMPARE(F->TN1->count(), 2);
    QCOMPARE(F->TN1->tabText(0), Form::Text(Texts::PageWork));
    QCOMPARE(F->TN1->tabText(1), Form::Text(Texts::PageSettings));
    QCOMPARE(F->TN1->currentIndex(), Design::WorkPage);
    for (std::size_t I = 0; I < Design::ButtonCount; ++I)
        QCOMPARE(F->BitBtns[I]->isDefault(), Design::Buttons[I].Default);
    QVERIFY(F->CheckBox1->isChecked());
    QVERIFY(F->Timer1->isActive());
    QCOMPARE(F->Timer1->interval(), 55);

    const QStringList Lines = F->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(Lines.size(), 12);
    QCOMPARE(Lines[0], QStringLiteral("Секундомер"));
    QVERIFY(Lines[1].isEmpty() && Lines[6].isEmpty());
    QVERIFY(Lines[2].contains(QLatin1String(STOPWATCH_VERSION)));
    QCOMPARE(Lines.mid(7), QStringList({"******************", "F5 - старт", "Esc - стоп",
                                        "Пробел - отсечка", ""}));
    QVERIFY(!F->Memo1->isReadOnly());

    // The display's colours, which read, and the log's background.
    QVERIFY(F->LabelSec->autoFillBackground());
    const TRgb DisplayBack = Form::RgbOf(F->LabelSec->palette().color(QPalette::Window));
    const TRgb DisplayText = Form::RgbOf(F->LabelSec->palette().color(QPalette::WindowText));
    QCOMPARE(DisplayBack, Design::LabelSecBack);
    QCOMPARE(DisplayText, Design::LabelSecText);
    QVERIFY2(Form::Readable(DisplayText, DisplayBack),
             (Form::RgbText(DisplayText) + " on " + Form::RgbText(DisplayBack)).c_str());
    QCOMPARE(F->LabelSec->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(Form::RgbOf(F->Memo1->palette().color(QPalette::Base)), Design::Memo1Back);
    QCOMPARE(F->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(F->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(F->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestWindow::tabOrder()
{
    F->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F));
    QTabBar *Tabs = F->TN1->findChild<QTabBar *>();
    Tabs->setFocus();
    // The design's order, the notebook standing for its tabs; round to the tabs again.
    QStringList Want;
    for (const Design::TControlDesign &Control : Design::Controls)
        if (Form::TakesFocus(Control))
            Want << QString::fromLatin1(Control.Name);
    Want << Want.front();
    QStringList Order;
    for (qsizetype I = 0; I < Want.size(); ++I) {
        QWidget *Focus = QApplication::focusWidget();
        Order << (Focus == Tabs ? F->TN1->objectName() : Focus ? Focus->objectName() : QString());
        if (Focus)
            QTest::keyClick(Focus, Qt::Key_Tab);
    }
    QCOMPARE(Order, Want);
}

void TestWindow::stayOnTopSwitch()
{
    // The native window's handle is kept to be compared after each click; a different pointer
    // would mean the window was made anew.
    QWindow *Handle = F->windowHandle();
    QVERIFY(Handle);
    QVERIFY(Handle->flags() & Qt::WindowStaysOnTopHint);
    const QPoint Place = F->pos();
    // The box starts checked, so the first click must give false and the second true. The order of
    // this list depends on that.
    for (bool On : {false, true}) {
        QTest::mouseClick(F->CheckBox1, Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(F->CheckBox1->isChecked(), On);
        // The flag is held twice, by the QWindow and by the QWidget, and both must agree.
        // QWidget::setWindowFlags() would hide a shown window, while changing the QWindow alone
        // would leave the widget's copy behind.
        QCOMPARE(bool(Handle->flags() & Qt::WindowStaysOnTopHint), On);
        QCOMPARE(bool(F->windowFlags() & Qt::WindowStaysOnTopHint), On);
        // Switched on the live window: not re-created, hidden or moved.
        QCOMPARE(F->windowHandle(), Handle);
        QVERIFY(F->isVisible());
        QCOMPARE(F->pos(), Place);
    }
}

void TestWindow::logReadable_data()
{
    // windowText is the colour the scheme offers, logText the one the log must end up with, and
    // whileShown tells whether the scheme changes under a live window or before a new one is made.
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<QColor>("logText");
    QTest::addColumn<bool>("whileShown");
    const QColor Black(0, 0, 0);
    // qt6ct's "darker" and KDE's Breeze Dark: light text, 1.8 : 1 and 1.5 : 1 on silver.
    QTest::newRow("darker") << QColor(255, 255, 255) << Black << false;
    QTest::newRow("Breeze Dark") << QColor(252, 252, 252) << Black << true;
    QTest::newRow("light grey, 1.2 : 1") << QColor(170, 170, 170) << Black << false;
    // Dark text that reads on silver is the scheme's own.
    QTest::newRow("a light scheme's black") << Black << Black << false;
    QTest::newRow("navy, 8.9 : 1") << QColor(0, 0, 128) << QColor(0, 0, 128) << true;
    // This row and the next enclose the point where the log gives up the scheme's colour: (75, 75,
    // 75) is kept, while the slightly lighter (80, 80, 80) is replaced by black.
    QTest::newRow("dark grey, 4.6 : 1") << QColor(75, 75, 75) << QColor(75, 75, 75) << false;
    QTest::newRow("grey, 4.2 : 1") << QColor(80, 80, 80) << Black << true;
}

// The log's text reads on its silver in any colour scheme, given at start or changed while the
// window is shown; the display keeps its cyan on blue.
void TestWindow::logReadable()
{
    QFETCH(QColor, windowText);
    QFETCH(QColor, logText);
    QFETCH(bool, whileShown);
    const QPalette Before = QApplication::palette();
    struct TRestore {
        QPalette Colours;
        ~TRestore() { QApplication::setPalette(Colours); }
    } Restore{Before};
    QPalette Scheme = Before;
    Scheme.setColor(QPalette::WindowText, windowText);
    Scheme.setColor(QPalette::Window, QColor(48, 47, 46));
    Scheme.setColor(QPalette::Base, QColor(34, 32, 32));
    Scheme.setColor(QPalette::Text, QColor(231, 228, 224));
    if (!whileShown)
        delete F;
    QApplication::setPalette(Scheme);
    if (!whileShown) {
        F = new TForm1;
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    // Qt tells a shown window of the application's new colours through its event queue.
    QTRY_COMPARE(F->palette().color(QPalette::WindowText), windowText);
    for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(F->Memo1->palette().color(Group, QPalette::Text), logText);
        QCOMPARE(Form::RgbOf(F->Memo1->palette().color(Group, QPalette::Base)), Design::Memo1Back);
        QVERIFY2(Form::Readable(Form::RgbOf(logText), Design::Memo1Back),
                 (Form::RgbText(Form::RgbOf(logText)) + " on " + Form::RgbText(Design::Memo1Back))
                     .c_str());
    }
    QCOMPARE(Form::RgbOf(F->LabelSec->palette().color(QPalette::WindowText)), Design::LabelSecText);
    QCOMPARE(Form::RgbOf(F->LabelSec->palette().color(QPalette::Window)), Design::LabelSecBack);
    // As drawn: the darkest pixel of the log's first line is its text colour, give or take the
    // smoothing of the glyphs' edges.
    const QImage Drawn = F->Memo1->viewport()->grab().toImage();
    QRgb Darkest = qRgb(255, 255, 255);
    for (int Y = 0; Y < 14; ++Y)
        for (int X = 0; X < Drawn.width(); ++X)
            if (qGray(Drawn.pixel(X, Y)) < qGray(Darkest))
                Darkest = Drawn.pixel(X, Y);
    const int Off = std::max({std::abs(qRed(Darkest) - logText.red()),
                              std::abs(qGreen(Darkest) - logText.green()),
                              std::abs(qBlue(Darkest) - logText.blue())});
    QVERIFY2(Off <= 3, qPrintable(QColor(Darkest).name()));
}

void TestWindow::leftToRightAlways_data()
{
    QTest::addColumn<bool>("beforeCreation");
    QTest::newRow("mirrored before the window is made") << true;
    QTest::newRow("mirrored while it is shown") << false;
}

// Mirrored, the laid-out clock would go to the left end of the status strip, over the switch
// that is placed by hand.
void TestWindow::leftToRightAlways()
{
    QFETCH(bool, beforeCreation);
    // Layout direction is also application-wide. The destructor sets it back to left to right on
    // each way out of the test, including a failed check.
    struct TRestore {
        ~TRestore() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    } Restore;
    if (beforeCreation) {
        // Deleted before the switch, so that the constructor of the new window runs with the
        // mirrored direction already in force.
        delete F;
        QApplication::setLayoutDirection(Qt::RightToLeft);
        F = new TForm1;
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    } else {
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Confirms that the application really is mirrored; without that the checks on the window
    // would pass for no reason.
    QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
    // A new text makes the layout place the label again, now under the mirrored application.
    F->LabelTime->setText(QStringLiteral("18.12.2026 21:11:07"));
    QTRY_COMPARE(F->LabelTime->geometry().right(), F->Panel1->width() - 3);
    QCOMPARE(F->layoutDirection(), Qt::LeftToRight);
    // Widgets normally inherit the direction from their parent or the application. Checking each
    // descendant, Qt's inner ones included, finds any that took the application's.
    for (QWidget *Control : F->findChildren<QWidget *>())
        QVERIFY2(Control->layoutDirection() == Qt::LeftToRight, qPrintable(Control->objectName()));
    // The check box spans columns 8 to 128, 121 pixels wide, so the clock has to start further
    // right than that.
    QVERIFY(F->LabelTime->geometry().left() > F->CheckBox1->geometry().right());
    // Mirrored, the button panel would move to the right side and the first tab to the right end
    // of the bar; both must still start at 0.
    QCOMPARE(F->Panel2->x(), 0);
    QCOMPARE(F->TN1->tabBar()->tabRect(0).left(), 0);
}

void TestWindow::placement_data()
{
    // area is the usable part of a screen and frame the window with its border. opening is the
    // expected first position, reachable the place to which the given frame is brought back.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("opening");
    QTest::addColumn<QPoint>("reachable");
    const QRect Screen(0, 0, 1024, 768);
    // A panel at the top, as the available area leaves it out.
    const QRect BelowPanel(0, 30, 1024, 738);
    // Centred with the fraction dropped: (1024 - 301) / 2 gives 361 and (768 - 199) / 2 gives 284.
    // The frame lies inside the area, so its reachable position is its own.
    QTest::newRow("fits, inside") << Screen << QRect(100, 100, 301, 199) << QPoint(361, 284)
                                  << QPoint(100, 100);
    // Pulled back just far enough for the far edges to touch: 1024 - 301 = 723 and 768 - 199 =
    // 569.
    QTest::newRow("fits, off the bottom right")
        << Screen << QRect(900, 700, 301, 199) << QPoint(361, 284) << QPoint(723, 569);
    // The area's own origin counts: 30 + (738 - 199) / 2 gives 299. The frame at y = 0 moves down
    // to 30, and x = 10 is left alone.
    QTest::newRow("fits, title bar under the panel")
        << BelowPanel << QRect(10, 0, 301, 199) << QPoint(361, 299) << QPoint(10, 30);
    QTest::newRow("fits exactly") << QRect(0, 0, 301, 199) << QRect(-5, 3, 301, 199) << QPoint(0, 0)
                                  << QPoint(0, 0);
    // 299 x 174 scaled by 3 with its frame, on 640 x 480 scaled by 3.
    QTest::newRow("larger than the screen")
        << QRect(0, 0, 213, 160) << QRect(-43, -7, 300, 182) << QPoint(0, 0) << QPoint(0, 0);
    // The two axes are handled apart. The width of 301 exceeds 200, so x falls to the area's left
    // edge instead of a negative centre; the height fits, giving (600 - 199) / 2 = 200 for opening
    // and 600 - 199 = 401 for reachable.
    QTest::newRow("wider only") << QRect(0, 0, 200, 600) << QRect(50, 500, 301, 199)
                                << QPoint(0, 200) << QPoint(0, 401);
    // Negative coordinates work the same way: -1280 + (1280 - 301) / 2 gives -791. The area ends
    // at x = 0, so a frame at 100 is brought back to -301.
    QTest::newRow("a second screen to the left")
        << QRect(-1280, 0, 1280, 1024) << QRect(100, 100, 301, 199) << QPoint(-791, 412)
        << QPoint(-301, 100);
}

// Where the frame opens, and where it is brought back to when it is outside the area.
void TestWindow::placement()
{
    QFETCH(QRect, area);
    QFETCH(QRect, frame);
    QFETCH(QPoint, opening);
    QFETCH(QPoint, reachable);
    // Only the size is passed: where the frame was before has no influence on where it opens.
    QCOMPARE(OpeningPosition(area, frame.size()), opening);
    QCOMPARE(ReachablePosition(area, frame), reachable);
}

void TestWindow::taskbarTitle()
{
    // Set while the window exists, so the window has to pick up the change by itself; the second
    // title below shows that it keeps following.
    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
    QCOMPARE(F->windowIconText(), QStringLiteral("Секундомер"));
    TAppTitle::Instance().SetTitle(QStringLiteral("000:00:01.00"));
    QCOMPARE(F->windowIconText(), QStringLiteral("000:00:01.00"));
    // The application title moves the icon name alone; the caption is set by the stopwatch.
    QCOMPARE(F->windowTitle(), QStringLiteral("Что-то вроде секундомера"));
    // The title object isn't renewed with the window, so the plain title is put back for the tests
    // that follow.
    TAppTitle::Instance().SetTitle(QStringLiteral("Секундомер"));
}

void TestWindow::closing()
{
    // Asked directly first, on a window where nothing was started; close() then has to be accepted
    // too.
    QVERIFY(F->FormCloseQuery());
    QVERIFY(F->close());
    // The window must be hidden but still exist after close(). If it deleted itself, this call and
    // the delete in cleanup() would use a dead pointer.
    QVERIFY(!F->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
