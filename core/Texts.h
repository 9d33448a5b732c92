/*
 * Holds the fixed captions, hints and labels as inline constants, so all sources that include them
 * share one definition, and declares the builder of the log's opening lines.
 */
#pragma once

#include <string>
#include <vector>

// The window's own texts, in UTF-8, shared by every front-end.
namespace Texts
{

// TStopwatch puts this and FormCaption back on a stop, since the running time replaces both during
// a run.
inline constexpr const char *AppTitle = "Секундомер";
inline constexpr const char *FormCaption = "Что-то вроде секундомера";
inline constexpr const char *PageWork = "Работа";
inline constexpr const char *PageSettings = "Настройка";
inline constexpr const char *BitBtn1 = "Старт";
inline constexpr const char *BitBtn2 = "Стоп";
inline constexpr const char *BitBtn3 = "Отсечка";
inline constexpr const char *BitBtn1Hint = "F5-старт";
inline constexpr const char *BitBtn2Hint = "Esc - стоп";
// Other keys work too because TStopwatch::FormKeyDown turns all but Escape into laps during a run.
inline constexpr const char *BitBtn3Hint = "Пробел (или другая клавиша) - отсечка";
inline constexpr const char *GroupBox1 = "Текущее время секундомера : ";
inline constexpr const char *GroupBox2 = "Отсечки : ";
inline constexpr const char *LabelSec = "Привет, как дела ?";
inline constexpr const char *LabelTime = "...";
inline constexpr const char *Panel4 = "Это потом (может быть, когда-нибудь) ...";
inline constexpr const char *CheckBox1 = "Всегда наверху";
// Logged before a start line and after a stop line, so it frames a run.
inline constexpr const char *Separator = "-----------------------------------";

// The log's first lines: who made the program, then the keys.
std::vector<std::string> AboutLines(const std::string &Version);

} // namespace Texts
