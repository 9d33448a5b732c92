#include "Log.h"

#include <algorithm>
#include <commctrl.h>

namespace
{

const UINT_PTR LogSubclass = 1;

// The longest a piece of a paste should take, in seconds, so that the window answers between
// pieces as if nothing else went on; longer pieces count as slower than they are.
const double PieceSeconds = 0.05;
const std::size_t FirstPiece = 4096;
const std::size_t LeastPiece = 256;
const std::size_t MostPiece = std::size_t(1) << 22;

bool IsBlank(wchar_t C)
{
    return C == L' ' || C == L'\t';
}

// Word breaks after blanks, as the classic edit control makes them. The control's own procedure
// under Wine finds the breaks of the whole text again after every change, so each append costs
// as much as the whole log; this one looks only at the line it is given.
int CALLBACK BreakAfterBlanks(LPWSTR Text, int At, int Count, int Action)
{
    const auto StartsWord = [&](int I) {
        return I > 0 && IsBlank(Text[I - 1]) && !IsBlank(Text[I]);
    };
    switch (Action) {
    case WB_LEFT:
        if (At > 0)
            --At;
        while (At > 0 && !StartsWord(At))
            --At;
        return At;
    case WB_RIGHT:
        while (At < Count && !StartsWord(At))
            ++At;
        return At;
    case WB_ISDELIMITER:
        return At >= 0 && At < Count && IsBlank(Text[At]);
    default:
        return 0;
    }
}

double Seconds()
{
    static const double PerSecond = [] {
        LARGE_INTEGER F;
        QueryPerformanceFrequency(&F);
        return static_cast<double>(F.QuadPart);
    }();
    LARGE_INTEGER Now;
    QueryPerformanceCounter(&Now);
    return static_cast<double>(Now.QuadPart) / PerSecond;
}

bool IsReadOnly(HWND Edit)
{
    return (GetWindowLongPtrW(Edit, GWL_STYLE) & ES_READONLY) != 0;
}

} // namespace

void TLog::Attach(HWND Edit)
{
    FEdit = Edit;
    // The log holds every lap of a long run: no limit of 32 K characters.
    SendMessageW(FEdit, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(FEdit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(BreakAfterBlanks));
    SetWindowSubclass(FEdit, EditProc, LogSubclass, reinterpret_cast<DWORD_PTR>(this));
    FReadOnly = IsReadOnly(FEdit);
}

void TLog::Append(const std::wstring &Line)
{
    if (Pasting())
        FWaiting.push_back(Line);
    else
        AppendNow(Line);
}

void TLog::AppendNow(const std::wstring &Line)
{
    const LRESULT Length = GetWindowTextLengthW(FEdit);
    const std::wstring Text = Length > 0 ? L"\r\n" + Line : Line;
    SendMessageW(FEdit, EM_SETSEL, Length, Length);
    Write(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
}

void TLog::Clear()
{
    FWaiting.clear();
    FAnchor = -1;
    if (Pasting())
        EndPaste();
    Write(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

void TLog::SetReadOnly(bool ReadOnly)
{
    FReadOnly = ReadOnly;
    // A paste keeps the control read-only to the user until it is in.
    if (!Pasting())
        Write(EM_SETREADONLY, ReadOnly, 0);
}

LRESULT TLog::Write(UINT Message, WPARAM W, LPARAM L)
{
    const bool Was = FWriting;
    FWriting = true;
    const LRESULT Result = SendMessageW(FEdit, Message, W, L);
    FWriting = Was;
    return Result;
}

bool TLog::Refused(UINT Message) const
{
    if (!FReadOnly || FWriting)
        return false;
    switch (Message) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case EM_SETREADONLY:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        return true;
    default:
        return false;
    }
}

void TLog::Paste()
{
    // As the control's own paste: nothing while read-only.
    if (IsReadOnly(FEdit))
        return;
    if (!OpenClipboard(FEdit))
        return;
    std::wstring Text;
    bool Got = false;
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *Chars = static_cast<const wchar_t *>(GlobalLock(Data))) {
            // Up to the first null, within the block.
            const std::size_t Most = GlobalSize(Data) / sizeof(wchar_t);
            Text.assign(Chars, std::find(Chars, Chars + Most, L'\0'));
            GlobalUnlock(Data);
            Got = true;
        }
    }
    CloseClipboard();
    if (!Got)
        return;
    DWORD Start = 0, End = 0;
    SendMessageW(FEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                 reinterpret_cast<LPARAM>(&End));
    // The selection goes first; the pieces then follow one another from its start, undone as
    // one with it.
    Write(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    FPaste = std::move(Text);
    FDone = 0;
    FAt = std::min(Start, End);
    FPiece = FirstPiece;
    FGrow = true;
    FScore = 0;
    if (!Pasting())
        return;
    // Until the paste is in, the user's typing would land between its pieces.
    Write(EM_SETREADONLY, TRUE, 0);
    ContinuePaste();
}

void TLog::ContinuePaste()
{
    if (!Pasting())
        return;
    std::size_t Size = std::min(FPiece, FPaste.size() - FDone);
    const std::size_t End = FDone + Size;
    // Never between the two halves of a line break or of a surrogate pair.
    if (End < FPaste.size() && Size > 1 &&
        ((FPaste[End - 1] == L'\r' && FPaste[End] == L'\n') ||
         (FPaste[End - 1] >= 0xD800 && FPaste[End - 1] <= 0xDBFF)))
        --Size;
    const std::wstring Piece = FPaste.substr(FDone, Size);
    const double Start = Seconds();
    SendMessageW(FEdit, EM_SETSEL, FAt, FAt);
    Write(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Piece.c_str()));
    const double Took = std::max(Seconds() - Start, 1e-6);
    FAt += Size;
    FDone += Size;
    // Each insertion costs the control a part that grows with the whole text (under Wine it
    // walks all its lines) and a part that grows with the piece, with the square of its length
    // for a long line. The piece size climbs towards the most characters a second, a piece
    // slower than PieceSeconds counting as slower still: halved or doubled, turning back
    // when the last step did worse.
    const double Score = Size / Took * std::min(1.0, PieceSeconds / Took);
    if (Score < FScore)
        FGrow = !FGrow;
    FScore = Score;
    FPiece = FGrow ? std::min(MostPiece, FPiece * 2) : std::max(LeastPiece, FPiece / 2);
    if (!Pasting())
        EndPaste();
}

void TLog::EndPaste()
{
    FPaste.clear();
    FPaste.shrink_to_fit();
    FDone = 0;
    Write(EM_SETREADONLY, FReadOnly, 0);
    for (const std::wstring &Line : FWaiting)
        AppendNow(Line);
    FWaiting.clear();
}

int TLog::VisibleLines() const
{
    RECT Format{};
    SendMessageW(FEdit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Format));
    TEXTMETRICW Metrics{};
    if (HDC Dc = GetDC(FEdit)) {
        HGDIOBJ Old =
            SelectObject(Dc, reinterpret_cast<HFONT>(SendMessageW(FEdit, WM_GETFONT, 0, 0)));
        GetTextMetricsW(Dc, &Metrics);
        SelectObject(Dc, Old);
        ReleaseDC(FEdit, Dc);
    }
    // Only whole lines count, as the control counts them when it scrolls.
    return Metrics.tmHeight > 0 ? std::max(0L, (Format.bottom - Format.top) / Metrics.tmHeight) : 0;
}

TLog::TView TLog::SaveView() const
{
    const LRESULT Count = SendMessageW(FEdit, EM_GETLINECOUNT, 0, 0);
    const LRESULT First = SendMessageW(FEdit, EM_GETFIRSTVISIBLELINE, 0, 0);
    TView View;
    // Still as RestoreView left it, with the same text: the view the user had before, even where
    // a larger size showed all of the log and so its last line too.
    if (FAnchor >= 0 && First == FAnchorLine && GetWindowTextLengthW(FEdit) == FAnchorLength) {
        View.FirstChar = FAnchor;
        return View;
    }
    View.LastInView = First + VisibleLines() >= Count;
    View.FirstChar =
        std::max<LRESULT>(0, SendMessageW(FEdit, EM_LINEINDEX, std::min(First, Count - 1), 0));
    return View;
}

void TLog::RestoreView(const TView &View)
{
    const LRESULT Count = SendMessageW(FEdit, EM_GETLINECOUNT, 0, 0);
    const LRESULT Top = View.LastInView ? std::max<LRESULT>(0, Count - VisibleLines())
                                        : SendMessageW(FEdit, EM_LINEFROMCHAR, View.FirstChar, 0);
    const LRESULT First = SendMessageW(FEdit, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (Top != First)
        SendMessageW(FEdit, EM_LINESCROLL, 0, Top - First);
    FAnchor = View.LastInView ? -1 : View.FirstChar;
    FAnchorLine = SendMessageW(FEdit, EM_GETFIRSTVISIBLELINE, 0, 0);
    FAnchorLength = GetWindowTextLengthW(FEdit);
}

LRESULT CALLBACK TLog::EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR Id,
                                DWORD_PTR Data)
{
    auto *Log = reinterpret_cast<TLog *>(Data);
    // Refused as a read-only control refuses typing: each answers that nothing was done.
    if (Log->Refused(Message))
        return Message == WM_SETTEXT || Message == EM_SETREADONLY ? FALSE : 0;
    switch (Message) {
    case WM_PASTE:
        Log->Paste();
        return 0;
    case WM_KEYDOWN:
        // Shift+Insert pastes too; the control would do it without a WM_PASTE.
        if (W == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
            Log->Paste();
            return 0;
        }
        break;
    case WM_SIZE:
    case WM_SETFONT: {
        // The control wraps its lines again for its new width or font.
        const TView View = Log->SaveView();
        const LRESULT Result = DefSubclassProc(Window, Message, W, L);
        Log->RestoreView(View);
        return Result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(Window, EditProc, Id);
        break;
    default:
        break;
    }
    return DefSubclassProc(Window, Message, W, L);
}
