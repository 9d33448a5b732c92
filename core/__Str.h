/*
 * Pads text and decimal numbers to a width counted in UTF-8 characters.
 */
#pragma once
#include <cstdint>
#include <string>

void PadStr(std::string &S, char PadChar, int32_t Width, bool AtRight);
std::string IntToStrZero(int32_t Value, int32_t Width);
std::string IntToStrPad(int64_t Value, int32_t Width, char PadChar);
