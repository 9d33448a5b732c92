#pragma once

#include <QPlainTextEdit>

class QAccessibleInterface;

// The log's accessible interface: Qt's own lets assistive tools edit a read-only box.
QAccessibleInterface *LogAccessible(const QString &ClassName, QObject *Object);

// The lap log: a plain text box whose long lines wrap at its width.
//
// Qt lays out a line that has no break opportunity by first measuring it to its next break, and
// only then breaking it anywhere: every screen line of such a line costs its whole remaining
// length, so a pasted megabyte without spaces took minutes. While the log holds so long a
// stretch without a space, it breaks its lines anywhere instead; ordinary text wraps at word
// boundaries as before.
//
// Qt also forgets a block's shaped text once it is laid out and shapes all of it again for every
// paint: for a pasted megabyte, each blink of the cursor in it. Long blocks keep theirs.
//
// While read-only (the stopwatch runs) no text reaches it from anywhere: Qt's read-only box
// still takes an input method's text, and offers input methods its keys first, so that dead
// keys, Compose and IBus wrote into it and their keys took no laps; and its accessible interface
// lets assistive tools edit it. (Paste, drops and middle-click Qt refuses itself.) The
// stopwatch's own writes are no steps of the user's to undo.
class TLogEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // The longest stretch without a space that still wraps at word boundaries. Laying out such a
    // stretch costs about its square divided by the line's width: well under a millisecond.
    static constexpr int LongestWord = 2000;

    // The shortest block that keeps its shaped text between paints, tens of bytes a character.
    static constexpr int KeepShapedFrom = 65536;

    explicit TLogEdit(QWidget *Parent = nullptr);

    // Whether lines now break anywhere rather than at word boundaries.
    bool BreaksAnywhere() const { return wordWrapMode() == QTextOption::WrapAnywhere; }

    // The stopwatch's writes: a line at the end, and the log emptied. Neither is a step that
    // Undo takes back, nor leaves the user's earlier steps to undo over text they no longer
    // describe.
    void AppendLine(const QString &Line);
    void ClearLines();

    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

    // Drops what an input method holds unfinished here (a dead key, a Compose sequence): it is
    // neither written into the log nor kept to be finished later. Input methods write it when
    // reset (fcitx5) or when the focus leaves (IBus), so that the stopwatch's keys and buttons
    // wrote it; they drop it first.
    void DropComposition();

    // Whether the view follows the log's end: its last line was in view when the view last
    // moved other than by a resize.
    bool FollowsEnd() const { return FFollowsEnd; }

protected:
    bool event(QEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;

private:
    // Before the document's layout sees the change, so the change is laid out once, and in the
    // mode it needs.
    void ContentsChange(int From, int Removed, int Added);

    // The view across resizes (the window maximised, restored, made taller): Qt keeps the
    // first visible block, which a view that showed everything leaves at the top, so that the
    // next lines were written out of sight. Noted whenever the view moves but by a resize, and
    // put back after each one: the end if the last line was in view, else the first visible
    // line, by its text.
    void NoteView();
    void RestoreView();
    bool FFollowsEnd = false;
    int FTopPosition = 0; // where the first visible line begins in the document
    bool FResizing = false;
    bool FDropping = false;
};

// The length of the longest stretch of Text from From to To without a space at which a line may
// break.
qsizetype LongestUnbrokenRun(const QString &Text, qsizetype From, qsizetype To);
