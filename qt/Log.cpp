#include "qt/Log.h"

#include <QTextBlock>
#include <QTextDocument>

qsizetype LongestUnbrokenRun(const QString &Text, qsizetype From, qsizetype To)
{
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
    connect(document(), &QTextDocument::contentsChange, this, &TLogEdit::ContentsChange);
}

void TLogEdit::ContentsChange(int From, int Removed, int Added)
{
    Q_UNUSED(Removed);
    QTextDocument *Doc = document();
    for (QTextBlock Block = Doc->findBlock(From);
         Block.isValid() && Block.position() <= From + Added; Block = Block.next())
        if (Block.length() >= KeepShapedFrom)
            Block.layout()->setCacheEnabled(true);
    if (BreaksAnywhere()) {
        // Back to word boundaries once no stretch can be that long, as after clearing the log.
        if (Doc->characterCount() <= LongestWord)
            setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return;
    }
    // Only a stretch through the change can have grown: the inserted text, or two stretches
    // joined where text was removed.
    const int Reach = LongestWord + 1;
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
