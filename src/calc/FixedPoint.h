#pragma once
// Fixed-point words of the hardware model's colour tables.

#include <cstdint>

// |scale x value| as an unsigned word of intBits integer and fracBits
// fraction bits (low 16 bits kept): the fraction is rounded half up and
// a fraction that rounds to a whole step carries into the integer part;
// an integer part past its field gives the largest word.
uint16_t SetFloatToWord(float value, int intBits, int fracBits, uint16_t scale);
