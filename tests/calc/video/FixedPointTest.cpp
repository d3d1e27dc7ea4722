/*
 * Feeds SetFloatToWord a table of values and compares the packed words: value times scale, the
 * whole part above the fraction bits, the fraction rounded, and results too big for the field
 * clamped to its maximum.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "calc/FixedPoint.h"

TEST(FixedPointWord, RoundsCarriesAndClamps)
{
    struct Case {
        float value;
        int intBits;
        int fracBits;
        uint16_t scale;
        uint16_t word;
    };
    // 0.25 x 255 = 63.75 gives 63 (0x3F) and 0.75 x 16 = 12 (0xC), so 0x03FC. With no fraction
    // bits 3.7 stays 3 and does not round to 4.
    const Case cases[] = {
        {1.0F, 12, 4, 255, 0x0FF0},
        {0.25F, 12, 4, 255, 0x03FC},
        {0.5F, 12, 4, 255, 0x07F8},
        {-0.5F, 12, 4, 255, 0x07F8},      // the sign is dropped
        {1.0F, 12, 4, 4095, 0xFFF0},
        {0.0F, 12, 4, 4095, 0x0000},
        {63.97F / 255.0F, 12, 4, 255, 0x0400},    // 15.52 + 0.5 carries: 64, fraction 0
        {63.95F / 255.0F, 12, 4, 255, 0x03FF},    // 15.2 + 0.5 stays 15
        {4095.97F / 4095.0F, 12, 4, 4095, 0xFFFF},  // the carry would pass 12 bits
        {2.0F, 12, 4, 4095, 0xFFFF},              // 8190 does not fit 12 bits
        {3.7F, 8, 0, 1, 3},
        {300.0F, 8, 0, 1, 0xFF},
        {std::numeric_limits<float>::quiet_NaN(), 12, 4, 255, 0},
        {std::numeric_limits<float>::infinity(), 12, 4, 255, 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetFloatToWord(c.value, c.intBits, c.fracBits, c.scale), c.word)
            << c.value << " x " << c.scale;
    }
}
