#pragma once

#include <windows.h>

#include "core/Contrast.h"

// A colour between Windows' form and the core's.
TRgb Rgb(COLORREF Colour);
COLORREF Colour(TRgb Rgb);

// The system's colours that the window's own ones follow.
struct TSystemColours {
    bool HighContrast;
    COLORREF Window;
    COLORREF WindowText;
    COLORREF Face;     // COLOR_BTNFACE
    COLORREF FaceText; // COLOR_BTNTEXT
};

// The colours of the time display, the log, and the texts the window draws on the face: the
// status strip's and the group boxes' captions.
struct TViewColours {
    COLORREF DisplayText;
    COLORREF DisplayBack;
    COLORREF LogText;
    COLORREF LogBack;
    COLORREF FaceText;
    bool operator==(const TViewColours &) const = default;
};

// Cyan on blue, and the system's text colour on silver where it reads there (else black); under
// high contrast the system's window colours for both, as Windows asks of every program. The texts
// on the face are the system's text colour where it reads there, else the face's own text colour.
TViewColours ViewColours(const TSystemColours &System);

// The system's colours now, high contrast included.
TSystemColours SystemColours();

// Whether the visual style's text colour for Part of Class (a group box's caption) reads on
// Back. True without a style, or where the style names no colour: the control then draws in the
// colours its parent gives it.
bool StyleTextReadsOn(const wchar_t *Class, int Part, int State, COLORREF Back);
