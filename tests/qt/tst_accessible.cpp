#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <clocale>

#include "core/Design.h"
#include "core/Texts.h"
#include "qt/Accessible.h"
#include "qt/TForm1.h"
#include "tests/support/FakeClocks.h"

// What assistive tools are told of the window, read through Qt's accessibility interfaces as
// its AT-SPI bridge reads them; the window on fake clocks, its ticks driven by hand.
class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noWindowInsideTheWindow();
    void onlyTheFocusedTabBarsTabIsFocused_data();
    void onlyTheFocusedTabBarsTabIsFocused();
    void labelsReadAsTheyAreNow();
    void logReadsScreenLines_data();
    void logReadsScreenLines();
    void announcements_data();
    void announcements();

private:
    void Tick(qint64 Ms)
    {
        Clocks.Pass(Ms);
        F->Stopwatch.Timer1Timer();
        // The clock's label is laid out to its new text, as the event loop does at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    TFakeClocks Clocks;
    TForm1 *F = nullptr;
};

namespace
{

// The announcements the window makes: each time the announcement shows, with its message then.
// Qt tells the accessibility bridge of each showing, which a screen reader speaks.
class TSaid : public QObject
{
public:
    QStringList Messages;
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show)
            if (auto *Announcement = qobject_cast<TAnnouncement *>(Watched))
                Messages << Announcement->Message();
        return false;
    }
};

// Every interface under Root, Root first.
QList<QAccessibleInterface *> Tree(QAccessibleInterface *Root)
{
    QList<QAccessibleInterface *> All{Root};
    for (int I = 0; I < All.size(); ++I)
        for (int C = 0; C < All[I]->childCount(); ++C)
            if (QAccessibleInterface *Child = All[I]->child(C))
                All << Child;
    return All;
}

QAccessibleInterface *Of(QObject *Object)
{
    return QAccessible::queryAccessibleInterface(Object);
}

} // namespace

void TestAccessible::initTestCase()
{
    QVERIFY2(std::setlocale(LC_TIME, "ru_RU.UTF-8"), "ru_RU.UTF-8 is missing: ./setup.sh adds it");
}

void TestAccessible::init()
{
    Clocks = TFakeClocks();
    F = new TForm1(Clocks);
    F->ManualTicks = true;
    F->Timer1->stop();
    F->show();
    F->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F));
}

void TestAccessible::cleanup()
{
    delete F;
    F = nullptr;
}

// A screen reader takes a frame for a window of its own and ignores the focus inside it while
// that "window" is not active: only the window itself may be one.
void TestAccessible::noWindowInsideTheWindow()
{
    const QList<QAccessibleInterface *> All = Tree(Of(F));
    QVERIFY(All.size() > 10);
    for (QAccessibleInterface *Each : All.mid(1)) {
        const QString What =
            Each->object() ? Each->object()->objectName() : Each->text(QAccessible::Name);
        QVERIFY2(Each->role() != QAccessible::Border && Each->role() != QAccessible::Window,
                 qPrintable(What));
        // Qt's layered pane, the tab widget's stack, is read out as such on entering the window.
        QVERIFY2(Each->role() != QAccessible::LayeredPane, qPrintable(What));
    }
    for (QFrame *Panel : {F->Panel1, F->Panel2, F->Panel3})
        QCOMPARE(Of(Panel)->role(), QAccessible::Pane);
    // Qt's other frames keep their roles.
    QCOMPARE(Of(F->Memo1)->role(), QAccessible::EditableText);
    QCOMPARE(Of(F->LabelSec)->role(), QAccessible::StaticText);
}

void TestAccessible::onlyTheFocusedTabBarsTabIsFocused_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("page");
    QTest::newRow("Старт") << QStringLiteral("BitBtn1") << 0;
    QTest::newRow("log") << QStringLiteral("Memo1") << 0;
    QTest::newRow("check box") << QStringLiteral("CheckBox1") << 0;
    QTest::newRow("check box, second page") << QStringLiteral("CheckBox1") << 1;
    QTest::newRow("tab bar") << QStringLiteral("tab bar") << 0;
    QTest::newRow("tab bar, second page") << QStringLiteral("tab bar") << 1;
}

void TestAccessible::onlyTheFocusedTabBarsTabIsFocused()
{
    QFETCH(QString, focus);
    QFETCH(int, page);
    QTabBar *Bar = F->TN1->tabBar();
    F->TN1->setCurrentIndex(page);
    QWidget *Target = focus == QLatin1String("tab bar") ? Bar : F->findChild<QWidget *>(focus);
    QVERIFY(Target);
    Target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), Target);

    QAccessibleInterface *BarIface = Of(Bar);
    QCOMPARE(BarIface->role(), QAccessible::PageTabList);
    QCOMPARE(BarIface->childCount(), F->TN1->count());
    QCOMPARE(BarIface->text(QAccessible::Name), F->TN1->tabText(page));
    const QStringList Pages{QString::fromUtf8(Texts::PageWork),
                            QString::fromUtf8(Texts::PageSettings)};
    for (int I = 0; I < BarIface->childCount(); ++I) {
        QAccessibleInterface *Tab = BarIface->child(I);
        QCOMPARE(Tab->role(), QAccessible::PageTab);
        QCOMPARE(Tab->text(QAccessible::Name), Pages[I]);
        QCOMPARE(Tab->parent(), BarIface);
        QCOMPARE(BarIface->indexOfChild(Tab), I);
        QCOMPARE(Tab->state().selected, I == page);
        QCOMPARE(Tab->state().focused, Target == Bar && I == page);
        QVERIFY(Bar->tabRect(I).contains(Bar->mapFromGlobal(Tab->rect().center())));
    }
    QCOMPARE(BarIface->focusChild(), Target == Bar ? BarIface->child(page) : nullptr);
    // Where the focus is, that control says so.
    QVERIFY(Of(Target)->state().focused);
    // A tab's press opens its page.
    QAccessibleInterface *Other = BarIface->child(1 - page);
    Other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(F->TN1->currentIndex(), 1 - page);
}

// Review reads a text again each time, a name as it was: the running time and the clock are
// offered as text, as they show now.
void TestAccessible::labelsReadAsTheyAreNow()
{
    F->BitBtn1->click();
    for (QLabel *Label : {F->LabelSec, F->LabelTime, F->Panel4}) {
        F->TN1->setCurrentIndex(Label == F->Panel4 ? 1 : 0);
        for (int Step = 0; Step < 3; ++Step) {
            Tick(Step == 0 ? 0 : 61'030);
            QAccessibleInterface *Iface = Of(Label);
            QAccessibleTextInterface *Text = Iface->textInterface();
            QVERIFY(Text);
            QCOMPARE(Text->characterCount(), Label->text().size());
            QCOMPARE(Text->text(0, Text->characterCount()), Label->text());
            QCOMPARE(Iface->text(QAccessible::Name), Label->text());
            QVERIFY(Iface->state().readOnly);
            QVERIFY(!Iface->editableTextInterface());
            // Each character where it is drawn, left to right, inside the label.
            const QRect Area(Label->mapToGlobal(QPoint(0, 0)), Label->size());
            int Left = Area.left() - 1;
            for (int I = 0; I < Text->characterCount(); ++I) {
                const QRect Char = Text->characterRect(I);
                QVERIFY2(Area.intersects(Char), qPrintable(Label->objectName()));
                QVERIFY(Char.left() > Left);
                Left = Char.left();
                QCOMPARE(Text->offsetAtPoint(Char.center()), I);
            }
            QVERIFY(Text->characterRect(Text->characterCount()).isNull());
        }
    }
    QCOMPARE(Of(F->LabelSec)->textInterface()->text(0, -1), QStringLiteral("000:06:06.18"));
}

void TestAccessible::logReadsScreenLines_data()
{
    QTest::addColumn<QStringList>("lines");
    // A separator, a lap line and a stop line are each wider than the log as drawn.
    QTest::newRow("the stopwatch's lines")
        << QStringList{QString::fromUtf8(Texts::Separator),
                       QStringLiteral("СТАРТ: 000:00:00.00  18.12.2026 21:11:07"),
                       QStringLiteral("   1. 000:00:05.10  21:11:12")};
    QTest::newRow("short lines") << QStringList{QStringLiteral("a"), QStringLiteral("bc")};
    QTest::newRow("a paragraph") << QStringList{QStringLiteral("слово ").repeated(40)};
}

// Each line as the log shows it, once: a wrapped line was read whole at each of its pieces.
void TestAccessible::logReadsScreenLines()
{
    QFETCH(QStringList, lines);
    F->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QTest::qWait(0);
    const QString All = F->Memo1->toPlainText();
    // What the log shows, piece by piece.
    QStringList Shown;
    for (QTextBlock Block = F->Memo1->document()->begin(); Block.isValid(); Block = Block.next()) {
        const QTextLayout *Layout = Block.layout();
        QVERIFY(Layout->lineCount() > 0);
        for (int I = 0; I < Layout->lineCount(); ++I) {
            const QTextLine Line = Layout->lineAt(I);
            const int End =
                I + 1 < Layout->lineCount() ? Layout->lineAt(I + 1).textStart() : Block.length();
            Shown
                << (Block.text() + QLatin1Char('\n')).mid(Line.textStart(), End - Line.textStart());
        }
    }
    Shown.last().chop(1); // the document's last line ends without a break
    if (QTest::currentDataTag() != QLatin1String("short lines"))
        QVERIFY2(Shown.size() > lines.size(), "nothing wraps: the case proves nothing");
    else
        QCOMPARE(Shown.size(), lines.size());

    QAccessibleTextInterface *Text = Of(F->Memo1)->textInterface();
    QVERIFY(Text);
    // Down through the log, as the caret moves: each line once, and all of them.
    QStringList Read;
    int Start = 0;
    int End = 0;
    Read << Text->textAtOffset(0, QAccessible::LineBoundary, &Start, &End);
    QCOMPARE(Start, 0);
    while (End < Text->characterCount()) {
        const int Offset = End;
        Read << Text->textAfterOffset(Offset - 1, QAccessible::LineBoundary, &Start, &End);
        QCOMPARE(Start, Offset);
    }
    QCOMPARE(Read, Shown);
    QCOMPARE(Read.join(QString()), All);
    // From every offset of a line, that line; and back up, line by line.
    int LineStart = 0;
    for (int L = 0; L < Shown.size(); ++L) {
        for (int I = LineStart; I < LineStart + Shown[L].size(); ++I) {
            QCOMPARE(Text->textAtOffset(I, QAccessible::LineBoundary, &Start, &End), Shown[L]);
            QCOMPARE(Start, LineStart);
        }
        if (L > 0)
            QCOMPARE(Text->textBeforeOffset(LineStart, QAccessible::LineBoundary, &Start, &End),
                     Shown[L - 1]);
        LineStart += Shown[L].size();
    }
    QCOMPARE(Text->textBeforeOffset(0, QAccessible::LineBoundary, &Start, &End), QString());
    QCOMPARE(Text->textAfterOffset(Text->characterCount(), QAccessible::LineBoundary, &Start, &End),
             QString());
    // Other units are Qt's own.
    QCOMPARE(Text->textAtOffset(1, QAccessible::CharBoundary, &Start, &End), All.mid(1, 1));
    QCOMPARE(Start, 1);
}

void TestAccessible::announcements_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("said");
    const QString Panel4 = QString::fromUtf8(Texts::Panel4);
    QTest::newRow("laps and a stop")
        << QStringList{"start", "tick", "lap", "tick", "lap", "stop"}
        << QStringList{LapSpoken(1, "000:00:01.25"), LapSpoken(2, "000:00:02.50"),
                       StopSpoken("000:00:02.50")};
    // Nothing is written, nothing is said.
    QTest::newRow("lap while idle") << QStringList{"lap", "start", "tick", "stop", "lap"}
                                    << QStringList{StopSpoken("000:00:01.25")};
    QTest::newRow("stop while idle writes and says its line")
        << QStringList{"stop"} << QStringList{StopSpoken(QString::fromUtf8(Texts::LabelSec))};
    // Laps count from one again: the first lap of a run whose number matches the last one said.
    QTest::newRow("a new run") << QStringList{"start", "tick", "lap", "start", "tick", "lap"}
                               << QStringList{LapSpoken(1, "000:00:01.25"),
                                              LapSpoken(1, "000:00:01.25")};
    QTest::newRow("ticks alone say nothing")
        << QStringList{"start", "tick", "tick", "tick"} << QStringList{};
    QTest::newRow("the page of text") << QStringList{"page 1", "page 0"} << QStringList{Panel4};
}

// Laps and stops confirmed in speech, without the focus moving; ticks say nothing.
void TestAccessible::announcements()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, said);
    auto *Announcement = F->findChild<TAnnouncement *>();
    QVERIFY(Announcement);
    TSaid Said;
    Announcement->installEventFilter(&Said);
    F->TN1->tabBar()->setFocus();
    QTRY_VERIFY(F->TN1->tabBar()->hasFocus());
    for (const QString &Step : steps) {
        if (Step == QLatin1String("start"))
            F->BitBtn1->click();
        else if (Step == QLatin1String("lap"))
            F->BitBtn3->click();
        else if (Step == QLatin1String("stop"))
            F->BitBtn2->click();
        else if (Step == QLatin1String("tick"))
            Tick(1250);
        else
            F->TN1->setCurrentIndex(Step.back().digitValue());
        QVERIFY(F->TN1->tabBar()->hasFocus());
    }
    QCOMPARE(Said.Messages, said);
    QAccessibleInterface *Iface = Of(Announcement);
    QCOMPARE(Iface->role(), QAccessible::Notification);
    QCOMPARE(Iface->text(QAccessible::Name), said.isEmpty() ? QString() : said.last());
    QCOMPARE(Announcement->focusPolicy(), Qt::NoFocus);
    QVERIFY(Announcement->size().isEmpty());
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
