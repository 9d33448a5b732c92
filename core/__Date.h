/*
 * Splits elapsed days into clock fields and formats them, rounded to hundredths.
 */
#pragma once
#include <cstdint>
#include <string>

void DecodeElapsed(double Elapsed, uint16_t &Hour, uint16_t &Min, uint16_t &Sec, uint16_t &MSec);
std::string ElapsedToStr(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec);
