#pragma once

class QWidget;

// Keeps the window's legacy X11 names, WM_NAME and WM_ICON_NAME, readable whatever the locale:
// as STRING where the text is Latin-1, else as UTF8_STRING. Qt sets WM_NAME in the locale's
// encoding, which under LANG=C garbles Cyrillic, and sets no WM_ICON_NAME at all. Does nothing
// on other window systems.
void KeepLegacyNames(QWidget &Window);
