/*
 * Turns a float into an unsigned fixed-point word: the value is scaled, its sign is dropped, and
 * the integer part and rounded fraction are packed side by side, saturating at the largest word
 * the format holds.
 */
#include "calc/FixedPoint.h"

#include <cmath>

uint16_t SetFloatToWord(float value, int intBits, int fracBits, uint16_t scale)
{
    intBits = intBits < 0 ? 0 : (intBits > 16 ? 16 : intBits);
    fracBits = fracBits < 0 ? 0 : (fracBits > 16 ? 16 : fracBits);
    const uint32_t intMask = (1U << intBits) - 1U;
    const uint32_t fracMask = (1U << fracBits) - 1U;
    const auto largest = static_cast<uint16_t>(((intMask << fracBits) | fracMask) & 0xFFFFU);

    const float v = static_cast<float>(scale) * value;
    if (std::isnan(v)) {
        return 0;
    }
    const float magnitude = std::fabs(v);
    // This also keeps the cast below in range, as converting a float too large for uint32_t is
    // undefined.
    if (std::isinf(magnitude) || magnitude >= static_cast<float>(intMask) + 1.0F) {
        return largest;
    }
    auto integer = static_cast<uint32_t>(std::trunc(magnitude));
    uint32_t fraction = 0;
    if (fracBits != 0) {
        const auto step = static_cast<float>(1.0 / static_cast<double>(1U << fracBits));
        const float steps = (magnitude - static_cast<float>(integer)) / step;
        fraction = static_cast<uint32_t>(static_cast<double>(steps) + 0.5);
        // With 1 integer and 8 fraction bits, 0.999 is 255.744 steps and rounds to 256, past the
        // mask of 255, so the word becomes 256, which is 1.0.
        if (fraction > fracMask) {
            // Rounded up to a whole step: carry it.
            fraction = 0;
            ++integer;
            if (integer > intMask) {
                return largest;
            }
        }
    }
    return static_cast<uint16_t>(((integer << fracBits) + fraction) & 0xFFFFU);
}
