#pragma once

#include <string>
#include <windows.h>

// What a screen reader is told of a control beyond what Windows finds itself. Name replaces the
// name Windows would guess (for an edit control, the text of whatever label comes before it);
// Description is what the control does, a button's tooltip. An empty text leaves Windows' own.
// Asked for, the control answers with Windows' standard object for it, these two texts in place;
// an edit control that is read-only also says so, and refuses a new value. Once for each control.
void SetAccessibleTexts(HWND Control, std::wstring Name, std::wstring Description = {});
// A new name for a control given its texts above, for every screen reader's object of it.
void SetAccessibleName(HWND Control, std::wstring Name);

// The name a caption gives what it frames: without the blanks and colon that end it on screen.
std::wstring CaptionName(std::wstring Caption);
