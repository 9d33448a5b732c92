#pragma once

#include <string>
#include <windows.h>

// What a screen reader is told of a control beyond what Windows finds itself. Name replaces the
// name Windows would guess (for an edit control, the text of whatever label comes before it);
// Description is what the control does, a button's tooltip. An empty text leaves Windows' own.
// Asked for, the control answers with Windows' standard object for it, these two texts in place.
// Once for each control.
void SetAccessibleTexts(HWND Control, std::wstring Name, std::wstring Description = {});

// The name a caption gives what it frames: without the blanks and colon that end it on screen.
std::wstring CaptionName(std::wstring Caption);
