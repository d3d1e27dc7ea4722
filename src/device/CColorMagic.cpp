/*
 * Holds an on/off switch and a set of colours, twelve in hue/saturation/value and two in
 * red/green/blue, behind one read/write lock. The single-colour setters answer true only when they
 * stored something, so a caller can tell a real change from a repeat. Getters hand out copies made
 * under the lock. Differences of about 1e-6 or less do not count as a change.
 */
#include "device/CColorMagic.h"

#include <cmath>

#include "device/StoreIfChanged.h"

namespace {

bool WithinEqual(double a, double b)
{
    // A NaN on either side makes this false, so such a value compares as different, even from
    // itself.
    return std::fabs(a - b) <= 1e-6;
}

bool Below(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

}  // namespace

bool SColorMagicData::operator==(const SColorMagicData& o) const
{
    for (int i = 0; i < kHsvCount; ++i) {
        if (!WithinEqual(hsv[i].hue, o.hsv[i].hue) || !WithinEqual(hsv[i].saturation, o.hsv[i].saturation) ||
            !WithinEqual(hsv[i].value, o.hsv[i].value))
            return false;
    }
    for (int i = 0; i < kRgbCount; ++i) {
        if (!WithinEqual(rgb[i].red, o.rgb[i].red) || !WithinEqual(rgb[i].green, o.rgb[i].green) ||
            !WithinEqual(rgb[i].blue, o.rgb[i].blue))
            return false;
    }
    return true;
}

void CColorMagic::SetDefault()
{
    // One hold of the write lock covers the switch and the colours, so no reader meets a
    // half-finished reset.
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_data = SColorMagicData();
}

bool CColorMagic::SetColorMagicOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bOnOff, on);
}

bool CColorMagic::GetColorMagicOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bOnOff;
}

bool CColorMagic::SetAllColorHSVRGB(SColorMagicData data)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_data, data);
}

SColorMagicData CColorMagic::GetAllColorHSVRGB()
{
    CReadLocker locker(&m_lock);
    return m_data;
}

bool CColorMagic::SetColorHSV(E12ColorMagic index, SColorMagicHSV hsv)
{
    CWriteLocker locker(&m_lock);
    if (index < 0 || index >= SColorMagicData::kHsvCount)
        return false;
    SColorMagicHSV& stored = m_data.hsv[index];
    // The stored colour stays when all three parts are within the tolerance. A hue going from 10.0
    // to 10.5 differs by 0.5, so the whole colour is written, the other two parts included.
    if (Below(stored.hue, hsv.hue) && Below(stored.saturation, hsv.saturation) && Below(stored.value, hsv.value))
        return false;
    stored = hsv;
    return true;
}

SColorMagicHSV CColorMagic::GetColorHSV(E12ColorMagic index)
{
    CReadLocker locker(&m_lock);
    if (index < 0 || index >= SColorMagicData::kHsvCount)
        return SColorMagicHSV();
    return m_data.hsv[index];
}

bool CColorMagic::SetColorRGB(E2ColorMagic index, SColorMagicRGB rgb)
{
    CWriteLocker locker(&m_lock);
    if (index < 0 || index >= SColorMagicData::kRgbCount)
        return false;
    SColorMagicRGB& stored = m_data.rgb[index];
    if (Below(stored.red, rgb.red) && Below(stored.green, rgb.green) && Below(stored.blue, rgb.blue))
        return false;
    stored = rgb;
    return true;
}

SColorMagicRGB CColorMagic::GetColorRGB(E2ColorMagic index)
{
    CReadLocker locker(&m_lock);
    if (index < 0 || index >= SColorMagicData::kRgbCount)
        return SColorMagicRGB();
    return m_data.rgb[index];
}
