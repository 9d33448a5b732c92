#pragma once

#include <cstddef>
#include <string>
#include <vector>
#include <windows.h>

// The log, Memo1: a multi-line, word-wrapped edit control. Appending costs the control no scan
// of the whole text, and a paste goes in by pieces while the window goes on with its other work,
// so that neither a long log nor a long paste holds the window up. While it is read-only for a
// run, only the log itself writes it: whatever else asks the control to change its text or to
// give up being read-only (another program, an assistive tool, the context menu) is refused.
class TLog
{
public:
    // Takes over the control: its word breaks and its pastes.
    void Attach(HWND Edit);

    // A line at the end, after a line break when the log is not empty; while a paste goes on,
    // the line waits and follows it.
    void Append(const std::wstring &Line);
    // Empties the log; a paste still going on is dropped, with the lines waiting for it.
    void Clear();
    void SetReadOnly(bool ReadOnly);

    // True while a paste has text left to insert: the message loop calls ContinuePaste whenever
    // its queue is empty, so that input, painting and ticks come between the pieces.
    bool Pasting() const { return FDone < FPaste.size(); }
    void ContinuePaste();

    // The clipboard's text in place of the selection, as the control's own paste does.
    void Paste();

private:
    // Where the view stands, taken before the control wraps its lines afresh (a new size or
    // font) and restored after: the last line stays in view if it was, otherwise the line that
    // was at the top stays there. The control itself keeps the number of the first visible
    // line, which after a new wrapping is another line, or none at all.
    struct TView {
        bool LastInView = false;
        LRESULT FirstChar = 0;
    };
    TView SaveView() const;
    void RestoreView(const TView &View);
    int VisibleLines() const;

    static LRESULT CALLBACK EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR Id,
                                     DWORD_PTR Data);
    // The log's own changes to the control's text and read-only state go through here.
    LRESULT Write(UINT Message, WPARAM W, LPARAM L);
    // A message that would change the text or the read-only state, and that the log did not
    // send itself, while a run holds the log read-only.
    bool Refused(UINT Message) const;
    void AppendNow(const std::wstring &Line);
    void EndPaste();

    HWND FEdit = nullptr;
    bool FReadOnly = false;
    // True while the log sends one of its own changes.
    bool FWriting = false;
    std::wstring FPaste;
    std::vector<std::wstring> FWaiting;
    std::size_t FDone = 0;
    // Where the next piece goes.
    std::size_t FAt = 0;
    // Characters in the next piece, whether the last step made it larger, and what the last
    // piece scored (characters a second, less for a slow piece).
    std::size_t FPiece = 0;
    bool FGrow = true;
    double FScore = 0;
    // The character whose line RestoreView last put at the top, that line, and the length of the
    // text then: while the view and the text stay so, the next wrapping keeps that character's
    // line at the top, not the start of the line that holds it now, so that a return to the
    // former size is exact, also from a size that shows the whole log.
    LRESULT FAnchor = -1;
    LRESULT FAnchorLine = -1;
    LRESULT FAnchorLength = -1;
};
