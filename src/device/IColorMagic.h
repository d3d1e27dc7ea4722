/*
 * Exposes a switch and two kinds of colour adjustment, HSV and RGB, set one at a time or together
 * as SColorMagicData.
 */
#pragma once

#include "device/CColorMagic.h"

// Colour magic of the current project.
class IColorMagic {
public:
    virtual bool SetColorMagicOnOff(bool on) = 0;
    virtual bool GetColorMagicOnOff() = 0;
    virtual bool SetAllColorHSVRGB(SColorMagicData data) = 0;
    virtual SColorMagicData GetAllColorHSVRGB() = 0;
    // HSV and RGB entries use different enums, so an index of one kind does not convert silently
    // to the other.
    virtual bool SetColorHSV(E12ColorMagic index, SColorMagicHSV hsv) = 0;
    virtual SColorMagicHSV GetColorHSV(E12ColorMagic index) = 0;
    virtual bool SetColorRGB(E2ColorMagic index, SColorMagicRGB rgb) = 0;
    virtual SColorMagicRGB GetColorRGB(E2ColorMagic index) = 0;

protected:
    ~IColorMagic() = default;
};
