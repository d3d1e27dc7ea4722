#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Index of the twelve hue/saturation/value colours (0 to 11).
using E12ColorMagic = int32_t;
// Index of the two red/green/blue colours (0 and 1).
using E2ColorMagic = int32_t;

struct SColorMagicHSV {
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
};

struct SColorMagicRGB {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

struct SColorMagicData {
    static constexpr int kHsvCount = 12;
    static constexpr int kRgbCount = 2;
    SColorMagicHSV hsv[kHsvCount];
    SColorMagicRGB rgb[kRgbCount];
    // Equal when every value differs by at most 1e-6.
    bool operator==(const SColorMagicData& o) const;
};

// Colour magic settings of the current project.
class CColorMagic {
public:
    CColorMagic() = default;

    void SetDefault();
    bool SetColorMagicOnOff(bool on);
    bool GetColorMagicOnOff();
    bool SetAllColorHSVRGB(SColorMagicData data);
    SColorMagicData GetAllColorHSVRGB();
    // An index out of range stores nothing and returns false; the getters
    // then return zeros.
    bool SetColorHSV(E12ColorMagic index, SColorMagicHSV hsv);
    SColorMagicHSV GetColorHSV(E12ColorMagic index);
    bool SetColorRGB(E2ColorMagic index, SColorMagicRGB rgb);
    SColorMagicRGB GetColorRGB(E2ColorMagic index);

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    SColorMagicData m_data;
};
