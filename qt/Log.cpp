#include "qt/Log.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// Counts in one pass and sees just the part of a stretch inside the range: in "ab cde" the range 0
// to 6 gives 3, and 4 to 6 gives 2.
qsizetype LongestUnbrokenRun(const QString &Text, qsizetype From, qsizetype To)
{
    // ContentsChange passes offsets below 0 or past the block's end. To is bounded by the already
    // bounded From, so a reversed or outlying range is empty and gives 0.
    From = qBound(qsizetype(0), From, Text.size());
    To = qBound(From, To, Text.size());
    qsizetype Longest = 0;
    qsizetype Run = 0;
    for (qsizetype I = From; I < To; ++I) {
        const QChar C = Text.at(I);
        // The layout ends a word at a space, but not at a no-break one.
        if (C.isSpace() && C.decompositionTag() != QChar::NoBreak)
            Run = 0;
        else
            Longest = qMax(Longest, ++Run);
    }
    return Longest;
}

TLogEdit::TLogEdit(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QAccessible::installFactory(LogAccessible); // once: Qt keeps no factory twice
    connect(document(), &QTextDocument::contentsChange, this, &TLogEdit::ContentsChange);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!FResizing)
            NoteView();
    });
}

void TLogEdit::NoteView()
{
    // Hidden, the view has no size of its own to be measured against.
    if (!isVisible())
        return;
    const QTextBlock Last = document()->lastBlock();
    FFollowsEnd = blockBoundingGeometry(Last).translated(contentOffset()).bottom() <=
                  viewport()->rect().bottom() + 1;
    const QTextBlock Top = firstVisibleBlock();
    const QTextLayout *Layout = Top.layout();
    const int Line = verticalScrollBar()->value() - Top.firstLineNumber();
    FTopPosition =
        Top.position() +
        (Layout && Line > 0 && Line < Layout->lineCount() ? Layout->lineAt(Line).textStart() : 0);
}

void TLogEdit::RestoreView()
{
    QScrollBar *Bar = verticalScrollBar();
    if (FFollowsEnd) {
        Bar->setValue(Bar->maximum());
        return;
    }
    const QTextBlock Block = document()->findBlock(FTopPosition);
    if (!Block.isValid())
        return;
    // Laid out at the new width, so that its lines are known.
    (void)document()->documentLayout()->blockBoundingRect(Block);
    const QTextLine Line = Block.layout()->lineForTextPosition(FTopPosition - Block.position());
    // The bar counts lines as the view does: the block's first, and its lines from there.
    Bar->setValue(Block.firstLineNumber() + (Line.isValid() ? Line.lineNumber() : 0));
}

void TLogEdit::ContentsChange(int From, int Removed, int Added)
{
    Q_UNUSED(Removed);
    QTextDocument *Doc = document();
    // The block that starts right where the added text ends is included. length() counts the
    // block's separator, so 65535 characters of text already qualify.
    for (QTextBlock Block = Doc->findBlock(From);
         Block.isValid() && Block.position() <= From + Added; Block = Block.next())
        if (Block.length() >= KeepShapedFrom)
            Block.layout()->setCacheEnabled(true);
    // In this mode changes are not scanned; the document's total size alone decides the return.
    if (BreaksAnywhere()) {
        // Back to word boundaries once no stretch can be that long, as after clearing the log.
        if (Doc->characterCount() <= LongestWord)
            setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return;
    }
    // Only a stretch through the change can have grown: the inserted text, or two stretches
    // joined where text was removed.
    const int Reach = LongestWord + 1;
    // Reaching 2001 characters each way is enough: a stretch that leaves this window has more than
    // 2000 characters inside it. A change at 5000 that adds 10 is scanned from 2999 to 7011.
    const int First = qMax(0, From - Reach);
    const int Last = From + Added + Reach;
    for (QTextBlock Block = Doc->findBlock(First); Block.isValid() && Block.position() <= Last;
         Block = Block.next()) {
        const int At = Block.position();
        if (LongestUnbrokenRun(Block.text(), First - At, Last - At) > LongestWord) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
    }
}

namespace
{

// Qt's own interface for a plain text box offers assistive tools its editing whether or not the
// box is read-only. This one reads as Qt's does and edits only while the user may.
class TLogAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit TLogAccessible(TLogEdit *Log) : QAccessibleWidget(Log, QAccessible::EditableText) {}

    // The casts matter: the interface bases sit at different addresses inside the object, and the
    // caller turns the void pointer straight back into the interface it asked for.
    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // Without it, an edit asked for fails instead of reporting success.
        if (Type == QAccessible::EditableTextInterface && Editable())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.multiLine = true;
        State.selectableText = true;
        State.readOnly = !Editable();
        State.editable = Editable();
        return State;
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value)
            return Log()->toPlainText();
        return QAccessibleWidget::text(Kind);
    }

    // Reading.
    void selection(int Index, int *Start, int *End) const override
    {
        const QTextCursor Cursor = Log()->textCursor();
        *Start = *End = 0;
        if (Index == 0 && Cursor.hasSelection()) {
            *Start = Cursor.selectionStart();
            *End = Cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Log()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int Index) override
    {
        if (Index != 0)
            return;
        QTextCursor Cursor = Log()->textCursor();
        Cursor.clearSelection();
        Log()->setTextCursor(Cursor);
    }
    void setSelection(int Index, int Start, int End) override
    {
        if (Index != 0)
            return;
        QTextCursor Cursor = At(Start);
        Cursor.setPosition(Bounded(End), QTextCursor::KeepAnchor);
        Log()->setTextCursor(Cursor);
    }
    int cursorPosition() const override { return Log()->textCursor().position(); }
    void setCursorPosition(int Position) override { Log()->setTextCursor(At(Position)); }
    QString text(int Start, int End) const override
    {
        Start = Bounded(Start);
        End = qMax(Start, Bounded(End));
        return Log()->toPlainText().mid(Start, End - Start);
    }
    int characterCount() const override { return Log()->document()->characterCount() - 1; }
    QRect characterRect(int Offset) const override
    {
        const QString Char = text(Offset, Offset + 1);
        QRect Rect = Log()->cursorRect(At(Offset));
        Rect.setWidth(qMax(1, Log()->fontMetrics().horizontalAdvance(Char)));
        return QRect(Log()->viewport()->mapToGlobal(Rect.topLeft()), Rect.size());
    }
    int offsetAtPoint(const QPoint &Point) const override
    {
        const QPoint Inside = Log()->viewport()->mapFromGlobal(Point);
        if (!Log()->viewport()->rect().contains(Inside))
            return -1;
        return Log()->cursorForPosition(Inside).position();
    }
    // Lines as shown: a wrapped line is read a piece at a time, as the caret moves through it,
    // instead of whole at each of its pieces.
    QString textAtOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *Start,
                         int *End) const override
    {
        if (Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(Offset, Boundary, Start, End);
        ShownLine(Offset, Start, End);
        return text(*Start, *End);
    }
    QString textBeforeOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *Start,
                             int *End) const override
    {
        if (Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(Offset, Boundary, Start, End);
        ShownLine(Offset, Start, End);
        if (*Start == 0) {
            *End = 0;
            return QString();
        }
        ShownLine(*Start - 1, Start, End);
        return text(*Start, *End);
    }
    QString textAfterOffset(int Offset, QAccessible::TextBoundaryType Boundary, int *Start,
                            int *End) const override
    {
        if (Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(Offset, Boundary, Start, End);
        ShownLine(Offset, Start, End);
        if (*End >= characterCount()) {
            *Start = *End = characterCount();
            return QString();
        }
        ShownLine(*End, Start, End);
        return text(*Start, *End);
    }
    void scrollToSubstring(int Start, int End) override
    {
        QTextCursor Cursor = At(End);
        Cursor.setPosition(Bounded(Start), QTextCursor::KeepAnchor);
        Log()->setTextCursor(Cursor);
        Log()->ensureCursorVisible();
    }
    QString attributes(int Offset, int *Start, int *End) const override
    {
        // Plain text: one run of no attributes.
        Q_UNUSED(Offset);
        *Start = 0;
        *End = characterCount();
        return QString();
    }

    // Editing, only offered while the user may edit.
    void deleteText(int Start, int End) override { replaceText(Start, End, QString()); }
    void insertText(int Offset, const QString &Text) override { replaceText(Offset, Offset, Text); }
    void replaceText(int Start, int End, const QString &Text) override
    {
        // A tool may still hold the interface it got while the log was editable, and the cursor
        // below writes to the document without regard to read-only.
        if (!Editable())
            return;
        QTextCursor Cursor = At(Start);
        Cursor.setPosition(Bounded(End), QTextCursor::KeepAnchor);
        Cursor.insertText(Text);
    }

private:
    TLogEdit *Log() const { return static_cast<TLogEdit *>(widget()); }
    bool Editable() const { return !Log()->isReadOnly(); }
    int Bounded(int Offset) const { return qBound(0, Offset, characterCount()); }
    // The screen line through Offset: from its first character to the next line's, so that the
    // line that ends a paragraph holds its line break.
    void ShownLine(int Offset, int *Start, int *End) const
    {
        Offset = Bounded(Offset);
        const QTextBlock Block = Log()->document()->findBlock(Offset);
        *Start = Block.position();
        *End = qMin(characterCount(), Block.position() + Block.length());
        // The document's layout lays a block out when it is asked for its size.
        (void)Log()->document()->documentLayout()->blockBoundingRect(Block);
        const QTextLayout *Layout = Block.layout();
        if (!Layout || Layout->lineCount() < 2)
            return;
        const QTextLine Line = Layout->lineForTextPosition(Offset - Block.position());
        if (!Line.isValid())
            return;
        *Start = Block.position() + Line.textStart();
        if (Line.lineNumber() + 1 < Layout->lineCount())
            *End = Block.position() + Layout->lineAt(Line.lineNumber() + 1).textStart();
    }
    QTextCursor At(int Offset) const
    {
        QTextCursor Cursor(Log()->document());
        Cursor.setPosition(Bounded(Offset));
        return Cursor;
    }
};

} // namespace

// Null for other classes leaves Qt to try its remaining factories.
QAccessibleInterface *LogAccessible(const QString &ClassName, QObject *Object)
{
    if (ClassName == QLatin1String(TLogEdit::staticMetaObject.className()))
        if (auto *Log = qobject_cast<TLogEdit *>(Object))
            return new TLogAccessible(Log);
    return nullptr;
}

void TLogEdit::AppendLine(const QString &Line)
{
    appendPlainText(Line);
    document()->clearUndoRedoStacks();
    // Qt follows the end itself when it was in view; a view that did not move is noted here.
    NoteView();
}

void TLogEdit::ClearLines()
{
    clear();
    document()->clearUndoRedoStacks();
    NoteView();
}

QVariant TLogEdit::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    // Read-only, the box takes no input method: the keys it would take go to the window as keys.
    if (Query == Qt::ImEnabled && isReadOnly())
        return false;
    return QPlainTextEdit::inputMethodQuery(Query);
}

bool TLogEdit::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::Resize: {
        // The view Qt leaves after the new layout is not noted: it is replaced.
        FResizing = true;
        const bool Handled = QPlainTextEdit::event(Event);
        RestoreView();
        FResizing = false;
        return Handled;
    }
    case QEvent::InputMethodQuery:
        if (isReadOnly()) {
            auto *Query = static_cast<QInputMethodQueryEvent *>(Event);
            Query->setValue(Qt::ImEnabled, false);
            Query->accept();
            return true;
        }
        break;
    case QEvent::ReadOnlyChange:
        setAttribute(Qt::WA_InputMethodEnabled, !isReadOnly());
        if (hasFocus()) {
            // A composition begun before goes, and the input method is asked again.
            QGuiApplication::inputMethod()->reset();
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
        }
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(Event);
}

void TLogEdit::DropComposition()
{
    FDropping = true;
    // The box's own unfinished text goes, then the input method's state, with whatever it
    // writes as it goes.
    QInputMethodEvent Cleared;
    QPlainTextEdit::inputMethodEvent(&Cleared);
    QGuiApplication::inputMethod()->reset();
    FDropping = false;
}

void TLogEdit::inputMethodEvent(QInputMethodEvent *Event)
{
    if (isReadOnly() || FDropping) {
        Event->ignore();
        return;
    }
    QPlainTextEdit::inputMethodEvent(Event);
}
