#pragma once

class QCoreApplication;

// The program speaks Russian alone, so the toolkit's own texts (the log's context menu, the
// message box's button) are Russian too, whatever the locale: Qt's Russian translation
// (Debian's qt6-translations-l10n), with the few texts where the program reads otherwise on top.
// Without the translation Qt's English stands, all of it. Called once the application object
// exists.
void TranslateToolkit(QCoreApplication &App);
