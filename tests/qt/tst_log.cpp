#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "core/Design.h"
#include "qt/Log.h"
#include "qt/TForm1.h"
#include "qt/Translation.h"

// The log's wrapping: long pastes of every shape arrive whole and wrap at the box's width,
// ordinary text at word boundaries.
class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void longestRun_data();
    void longestRun();
    void paste_data();
    void paste();
    void wordsWrapAgainAfterClearing();
    void typedStretchSwitches();
    void runningTakesNoText_data();
    void runningTakesNoText();
    void inputMethodOffWhileRunning();
    void undoTakesBackOnlyTheUsers();
    void toolkitTextsInRussian();
    void dropCompositionWritesNothing();
    void viewKeptThroughResizes_data();
    void viewKeptThroughResizes();

private:
    TForm1 *F = nullptr;
};

namespace
{

// Text of a shape: one line without spaces, one paragraph of words, or many short lines.
QString Shaped(const QString &Shape, int Length)
{
    const QString Alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789");
    QString Out(Length, QLatin1Char('x'));
    for (int I = 0; I < Length; ++I) {
        QChar C = Alphabet.at(I % Alphabet.size());
        if (Shape == QLatin1String("paragraph") && I % 8 == 7)
            C = QLatin1Char(' ');
        else if (Shape == QLatin1String("lines") && I % 61 == 60)
            C = QLatin1Char('\n');
        Out[I] = C;
    }
    return Out;
}

// The block's lines as laid out for the box: their texts.
QStringList LaidOut(const QTextBlock &Block)
{
    QStringList Lines;
    const QTextLayout *Layout = Block.layout();
    for (int I = 0; I < Layout->lineCount(); ++I) {
        const QTextLine Line = Layout->lineAt(I);
        Lines << Block.text().mid(Line.textStart(), Line.textLength());
    }
    return Lines;
}

// Whether the log's last line is wholly in view.
bool LastLineInView(const QPlainTextEdit *Log)
{
    const QTextBlock Last = Log->document()->lastBlock();
    const QTextLayout *Layout = Last.layout();
    if (!Layout || Layout->lineCount() == 0)
        return false;
    const QPoint Corner(2, Log->viewport()->height() - 2);
    const QTextCursor Bottom = Log->cursorForPosition(Corner);
    // The line at the view's bottom is the last one, or the view ends below it.
    return Bottom.block() == Last &&
           Layout->lineForTextPosition(Bottom.positionInBlock()).lineNumber() ==
               Layout->lineCount() - 1;
}

// The view's first line, as the user reads it: where it starts in the log, and its text.
QString FirstLineInView(const QPlainTextEdit *Log)
{
    const QTextCursor Top = Log->cursorForPosition(QPoint(2, 2));
    const QTextLine Line = Top.block().layout()->lineForTextPosition(Top.positionInBlock());
    return QStringLiteral("%1: ").arg(Top.block().position() + Line.textStart()) +
           Top.block().text().mid(Line.textStart(), Line.textLength());
}

// Where the view's first line starts in the log: its lines are wrapped anew at another width.
QString FirstLineStart(const QPlainTextEdit *Log)
{
    return FirstLineInView(Log).section(QLatin1Char(':'), 0, 0);
}

} // namespace

void TestLog::init()
{
    F = new TForm1;
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F));
}

void TestLog::cleanup()
{
    delete F;
    F = nullptr;
}

void TestLog::longestRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QString() << 0 << 0 << 0;
    QTest::newRow("words") << QStringLiteral("ab cde f") << 0 << 8 << 3;
    QTest::newRow("tab and newline break") << QStringLiteral("ab\tcd\nefg") << 0 << 9 << 3;
    // The layout does not break at a no-break space.
    QTest::newRow("no-break space joins") << QStringLiteral("ab\u00a0cd e") << 0 << 7 << 5;
    QTest::newRow("range only") << QStringLiteral("abcdef gh") << 2 << 9 << 4;
    QTest::newRow("range clipped") << QStringLiteral("abc") << -5 << 99 << 3;
}

void TestLog::longestRun()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    QCOMPARE(LongestUnbrokenRun(text, from, to), qsizetype(expected));
}

void TestLog::paste_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("anywhere");
    // A line of 100,000 characters without a break took seconds to lay out, a megabyte minutes.
    QTest::newRow("line") << QStringLiteral("line") << 100000 << true;
    QTest::newRow("line just short enough for words")
        << QStringLiteral("line") << TLogEdit::LongestWord << false;
    QTest::newRow("line just too long for words")
        << QStringLiteral("line") << TLogEdit::LongestWord + 1 << true;
    QTest::newRow("paragraph") << QStringLiteral("paragraph") << 100000 << false;
    QTest::newRow("lines") << QStringLiteral("lines") << 100000 << false;
}

void TestLog::paste()
{
    QFETCH(QString, shape);
    QFETCH(int, length);
    QFETCH(bool, anywhere);
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    QVERIFY(Log);
    const QString Before = Log->toPlainText();
    const QString Text = Shaped(shape, length);
    QGuiApplication::clipboard()->setText(Text);
    Log->setFocus();
    Log->moveCursor(QTextCursor::End);
    Log->paste();
    QCOMPARE(Log->toPlainText(), Before + Text);
    QCOMPARE(Log->BreaksAnywhere(), anywhere);

    // The pasted text's first block, as the box lays it out at its width.
    const QTextBlock Block = Log->document()->findBlock(Before.size());
    Log->viewport()->repaint();
    const QStringList Lines = LaidOut(Block);
    QVERIFY(!Lines.isEmpty());
    QCOMPARE(Lines.join(QString()), Block.text());
    const qreal Width = Log->viewport()->width();
    for (int I = 0; I < Block.layout()->lineCount(); ++I)
        QVERIFY2(Block.layout()->lineAt(I).naturalTextWidth() <= Width,
                 qPrintable(QStringLiteral("line %1 is wider than the box").arg(I)));
    if (shape != QLatin1String("lines"))
        QVERIFY2(Lines.size() > 1, "a long line did not wrap");
    if (shape == QLatin1String("paragraph")) {
        // Words are whole on their lines: each line but the last ends after a space.
        for (int I = 0; I + 1 < Lines.size(); ++I)
            QVERIFY2(
                Lines[I].endsWith(QLatin1Char(' ')),
                qPrintable(QStringLiteral("line %1 splits a word: \"%2\"").arg(I).arg(Lines[I])));
    }
}

void TestLog::wordsWrapAgainAfterClearing()
{
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    QGuiApplication::clipboard()->setText(Shaped(QStringLiteral("line"), 100000));
    Log->setFocus();
    Log->paste();
    QVERIFY(Log->BreaksAnywhere());
    // A start clears the log; its lines then wrap at word boundaries again.
    F->BitBtn1->click();
    QVERIFY(!Log->BreaksAnywhere());
    F->BitBtn2->click();
    // And after the text was selected and deleted by hand.
    Log->setPlainText(QString());
    Log->paste();
    QVERIFY(Log->BreaksAnywhere());
    Log->selectAll();
    QTest::keyClick(Log, Qt::Key_Delete);
    QVERIFY(!Log->BreaksAnywhere());
}

void TestLog::typedStretchSwitches()
{
    // Removing the space between two stretches joins them into one too long for words.
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    const QString Half(TLogEdit::LongestWord / 2 + 1, QLatin1Char('y'));
    Log->setPlainText(Half + QLatin1Char(' ') + Half);
    QVERIFY(!Log->BreaksAnywhere());
    Log->moveCursor(QTextCursor::Start);
    for (int I = 0; I < Half.size(); ++I)
        Log->moveCursor(QTextCursor::NextCharacter);
    Log->setFocus();
    QTest::keyClick(Log, Qt::Key_Delete);
    QCOMPARE(Log->toPlainText(), Half + Half);
    QVERIFY(Log->BreaksAnywhere());
}

void TestLog::runningTakesNoText_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("input method's commit") << QStringLiteral("commit");
    QTest::newRow("input method's preedit") << QStringLiteral("preedit");
    QTest::newRow("drop") << QStringLiteral("drop");
    QTest::newRow("paste") << QStringLiteral("paste");
    QTest::newRow("assistive insert") << QStringLiteral("insert");
    QTest::newRow("assistive delete") << QStringLiteral("delete");
    QTest::newRow("assistive replace") << QStringLiteral("replace");
}

// Every way text reaches the log but the keys (which the window takes first) writes while idle
// and changes nothing during a run.
void TestLog::runningTakesNoText()
{
    QFETCH(QString, source);
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    QVERIFY(Log);
    Log->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return Log->hasFocus(); }));
    QMimeData Mime;
    Mime.setText(QStringLiteral("ж"));
    // The text as shown, an input method's unfinished text included.
    const auto Shown = [&] {
        return Log->toPlainText() + QLatin1Char('|') +
               Log->textCursor().block().layout()->preeditAreaText();
    };
    const auto Try = [&] {
        if (source == QLatin1String("commit") || source == QLatin1String("preedit")) {
            QInputMethodEvent Event(
                source == QLatin1String("preedit") ? QStringLiteral("ж") : QString(), {});
            if (source == QLatin1String("commit"))
                Event.setCommitString(QStringLiteral("ж"));
            QCoreApplication::sendEvent(Log, &Event);
        } else if (source == QLatin1String("drop")) {
            // As a drag from another program arrives: it enters, moves, and is dropped.
            QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(Log->viewport(), &Enter);
            QDragMoveEvent Move(QPoint(6, 6), Qt::CopyAction, &Mime, Qt::LeftButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(Log->viewport(), &Move);
            QDropEvent Drop(QPointF(6, 6), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Log->viewport(), &Drop);
        } else if (source == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("ж"));
            Log->paste();
        } else {
            QAccessibleInterface *Accessible = QAccessible::queryAccessibleInterface(Log);
            QVERIFY(Accessible);
            // Read, whether or not it may be edited.
            QAccessibleTextInterface *Text = Accessible->textInterface();
            QVERIFY(Text);
            QCOMPARE(Text->text(0, Text->characterCount()), Log->toPlainText());
            QCOMPARE(Accessible->state().readOnly, Log->isReadOnly());
            // An assistive tool's edit fails where no editable text is offered.
            QAccessibleEditableTextInterface *Edit = Accessible->editableTextInterface();
            QCOMPARE(Edit == nullptr, Log->isReadOnly());
            if (!Edit)
                return;
            if (source == QLatin1String("insert"))
                Edit->insertText(3, QStringLiteral("ж"));
            else if (source == QLatin1String("delete"))
                Edit->deleteText(0, 3);
            else
                Edit->replaceText(0, 3, QStringLiteral("ж"));
        }
    };

    const QString Idle = Shown();
    Try();
    QVERIFY2(Shown() != Idle, "idle, the log took nothing either");

    F->BitBtn1->click();
    QVERIFY(Log->isReadOnly());
    Log->setFocus();
    const QString Running = Shown();
    Try();
    QCOMPARE(Shown(), Running);
    F->BitBtn2->click();
}

// During a run no input method takes the log's keys for itself: they reach the window, which
// takes a lap for each.
void TestLog::inputMethodOffWhileRunning()
{
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    const auto Enabled = [&] {
        QInputMethodQueryEvent Query(Qt::ImEnabled);
        QCoreApplication::sendEvent(Log, &Query);
        return Query.value(Qt::ImEnabled).toBool();
    };
    QVERIFY(Enabled());
    F->BitBtn1->click();
    QVERIFY(!Enabled());
    QVERIFY(!Log->testAttribute(Qt::WA_InputMethodEnabled));
    F->BitBtn2->click();
    QVERIFY(Enabled());
    QVERIFY(Log->testAttribute(Qt::WA_InputMethodEnabled));
}

// Undo takes back what the user typed since the stopwatch last wrote, never its lines, nor
// steps of text that its Start cleared.
void TestLog::undoTakesBackOnlyTheUsers()
{
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    Log->setFocus();
    Log->moveCursor(QTextCursor::End);
    QTest::keyClicks(Log, QStringLiteral("before"));
    QVERIFY(Log->document()->isUndoAvailable());
    F->BitBtn1->click();
    F->BitBtn3->click();
    F->BitBtn2->click();
    const QString Run = Log->toPlainText();
    QVERIFY(!Log->document()->isUndoAvailable());
    Log->undo();
    QCOMPARE(Log->toPlainText(), Run);

    Log->moveCursor(QTextCursor::End);
    QTest::keyClick(Log, Qt::Key_Return);
    QTest::keyClicks(Log, QStringLiteral("word"));
    QCOMPARE(Log->toPlainText(), Run + QStringLiteral("\nword"));
    for (int I = 0; I < 10; ++I)
        QTest::keyClick(Log, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Log->toPlainText(), Run);
    // Redo gives the user's word back.
    Log->redo();
    Log->redo();
    QCOMPARE(Log->toPlainText(), Run + QStringLiteral("\nword"));

    // Stop while idle writes its lines after the word; they stay.
    F->BitBtn2->click();
    const QString Stopped = Log->toPlainText();
    Log->undo();
    QCOMPARE(Log->toPlainText(), Stopped);
}

// The toolkit's own texts in Russian, whatever the locale: the log's menu, idle and during a
// run, and the message box's button.
void TestLog::toolkitTextsInRussian()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ru.qm")))
        QSKIP("Qt's Russian translation is missing: Debian package qt6-translations-l10n");
    TranslateToolkit(*QCoreApplication::instance());
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    const auto MenuTexts = [&] {
        const std::unique_ptr<QMenu> Menu(Log->createStandardContextMenu());
        QStringList Texts;
        for (QAction *Action : Menu->actions())
            if (!Action->isSeparator())
                Texts << Action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        return Texts;
    };
    QCOMPARE(MenuTexts(), QStringList({"Отменить", "Повторить", "Вырезать", "Копировать",
                                       "Вставить", "Удалить", "Выделить всё"}));
    F->BitBtn1->click();
    QCOMPARE(MenuTexts(), QStringList({"Копировать", "Выделить всё"}));
    F->BitBtn2->click();
    QMessageBox Box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    QCOMPARE(Box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("ОК"));
}

QTEST_MAIN(TestLog)
#include "tst_log.moc"

// What an input method holds unfinished goes when the stopwatch's keys and buttons drop it, and
// the input method writes into the log as before afterwards.
void TestLog::dropCompositionWritesNothing()
{
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    Log->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return Log->hasFocus(); }));
    Log->moveCursor(QTextCursor::End);
    const QString Before = Log->toPlainText();
    const auto Pending = [&] { return Log->textCursor().block().layout()->preeditAreaText(); };
    QInputMethodEvent Dead(QStringLiteral("^"), {});
    QCoreApplication::sendEvent(Log, &Dead);
    QCOMPARE(Pending(), QStringLiteral("^"));
    Log->DropComposition();
    QCOMPARE(Pending(), QString());
    QCOMPARE(Log->toPlainText(), Before);
    QInputMethodEvent Commit;
    Commit.setCommitString(QStringLiteral("ê"));
    QCoreApplication::sendEvent(Log, &Commit);
    QCOMPARE(Log->toPlainText(), Before + QStringLiteral("ê"));
}

void TestLog::viewKeptThroughResizes_data()
{
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QList<QSize>>("sizes");
    const QSize Design(Design::Client.Width, Design::Client.Height);
    const QSize Maximised(1000, 760);
    const QSize Taller = Design + QSize(0, 17);
    const QSize Wider = Design + QSize(150, 0);
    QTest::newRow("at the end, maximised and restored") << true << QList{Maximised, Design};
    QTest::newRow("at the end, a little taller and back") << true << QList{Taller, Design};
    QTest::newRow("at the end, wider and back") << true << QList{Wider, Design};
    QTest::newRow("at the end, wider") << true << QList{Wider};
    QTest::newRow("scrolled up, maximised and restored") << false << QList{Maximised, Design};
    QTest::newRow("scrolled up, a little taller and back") << false << QList{Taller, Design};
    QTest::newRow("scrolled up, wider and back") << false << QList{Wider, Design};
}

// A run's log that shows its end keeps showing it through every resize, so the next lap is
// seen; scrolled up, its first visible line stays at the top, where the view can keep it there.
void TestLog::viewKeptThroughResizes()
{
    QFETCH(bool, atEnd);
    QFETCH(QList<QSize>, sizes);
    auto *Log = qobject_cast<TLogEdit *>(F->Memo1);
    QVERIFY(Log);
    F->BitBtn1->click();
    for (int I = 0; I < 12; ++I)
        F->BitBtn3->click();
    QVERIFY(LastLineInView(Log));
    QVERIFY(Log->FollowsEnd());
    QString Top;
    if (!atEnd) {
        // A user scrolls up to the third lap's line.
        QScrollBar *Bar = Log->verticalScrollBar();
        while (Bar->value() > 0 && !FirstLineInView(Log).contains(QStringLiteral(":    3.")))
            Bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QVERIFY2(FirstLineInView(Log).contains(QStringLiteral(":    3.")),
                 qPrintable(FirstLineInView(Log)));
        Top = FirstLineStart(Log);
        QVERIFY(!LastLineInView(Log));
    }
    for (const QSize &Size : sizes) {
        F->resize(Size);
        QTRY_COMPARE(F->size(), Size);
        QCoreApplication::processEvents();
        if (atEnd)
            QVERIFY2(LastLineInView(Log), qPrintable(FirstLineInView(Log)));
        else if (!LastLineInView(Log)) // where everything fits, the top line is the log's first
            QCOMPARE(FirstLineStart(Log), Top);
    }
    if (!atEnd)
        QCOMPARE(FirstLineStart(Log), Top);
    F->BitBtn3->click();
    QCOMPARE(LastLineInView(Log), atEnd);
    if (!atEnd)
        QCOMPARE(FirstLineStart(Log), Top);
    F->BitBtn2->click();
}
