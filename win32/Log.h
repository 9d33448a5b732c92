#pragma once

#include <cstddef>
#include <string>
#include <windows.h>

// The log, Memo1: a multi-line, word-wrapped edit control. Appending costs the control no scan
// of the whole text, and a paste goes in by pieces while the window goes on with its other work,
// so that neither a long log nor a long paste holds the window up.
class TLog
{
public:
    // Takes over the control: its word breaks and its pastes.
    void Attach(HWND Edit);

    // A line at the end, after a line break when the log is not empty; a paste still going on
    // is finished first, so the line comes after it.
    void Append(const std::wstring &Line);
    // Empties the log; a paste still going on is dropped.
    void Clear();
    void SetReadOnly(bool ReadOnly);

    // True while a paste has text left to insert: the message loop calls ContinuePaste whenever
    // its queue is empty, so that input, painting and ticks come between the pieces.
    bool Pasting() const { return FDone < FPaste.size(); }
    void ContinuePaste();

    // The clipboard's text in place of the selection, as the control's own paste does.
    void Paste();

private:
    static LRESULT CALLBACK EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR Id,
                                     DWORD_PTR Data);
    void FinishPaste();
    void EndPaste();

    HWND FEdit = nullptr;
    bool FReadOnly = false;
    std::wstring FPaste;
    std::size_t FDone = 0;
    // Where the next piece goes.
    std::size_t FAt = 0;
    // Characters in the next piece: the size that one piece takes about a frame to lay out.
    std::size_t FPiece = 4096;
};
