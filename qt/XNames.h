#pragma once

class QWidget;

// Keeps the window's legacy X11 names, WM_NAME and WM_ICON_NAME, readable whatever the locale:
// as STRING where the text is Latin-1, else as UTF8_STRING. Qt sets WM_NAME in the locale's
// encoding, which under LANG=C garbles Cyrillic, and sets no WM_ICON_NAME at all. Does nothing
// on other window systems.
void KeepLegacyNames(QWidget &Window);

// Qt 6.4 hands Xlib the title as UTF-8 but leaves the C library's character type as the
// environment sets it; under LANG=C, Xlib takes those bytes for Latin-1 and the WM_NAME that Qt
// writes, before KeepLegacyNames writes it again, reads as garbage to a panel that looks in
// between. Switches LC_CTYPE alone to the same language in UTF-8 (else C.UTF-8) where it is not
// UTF-8 already, as later Qt releases do themselves. After the application object, which sets
// the locale from the environment.
void UseUtf8CharacterType();
