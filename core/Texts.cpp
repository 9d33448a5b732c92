/*
 * Builds a new list on each call, with Version inserted as given; the keys it names must agree
 * with TStopwatch::FormKeyDown.
 */
#include "core/Texts.h"

std::vector<std::string> Texts::AboutLines(const std::string &Version)
{
    return {
        "Секундомер",
        "",
        "Версия " + Version + " от 18.12.2026",
        "Сделан участниками проекта",
        "«Секундомер» для всех,",
        "кому дорога каждая сотая.",
        "",
        "******************",
        "F5 - старт",
        "Esc - стоп",
        "Пробел - отсечка",
        "",
    };
}
