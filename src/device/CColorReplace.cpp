/*
 * Keeps the switch, the colour pair, the matching rule and the display settings of colour
 * replacement behind one read/write lock. Each setter handles one of the four as a whole, and each
 * getter returns a copy taken under the lock.
 */
#include "device/CColorReplace.h"

#include <cmath>

#include "device/StoreIfChanged.h"

namespace {

constexpr double kTolerance = 1e-6;

bool Close(double a, double b)
{
    return std::fabs(a - b) <= kTolerance;
}

}  // namespace

void CColorReplace::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    // Fresh structs bring back the defaults of their declarations, such as colour tolerance 20 and
    // brightness tolerance 50, not zeros.
    m_color = SOriTargetColor();
    m_rule = SReplaceRule();
    m_show = SReplaceShow();
}

bool CColorReplace::SetColorReplaceOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bOnOff, on);
}

bool CColorReplace::IsColorReplaceOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bOnOff;
}

bool CColorReplace::SetOriTargetColor(SOriTargetColor color)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_color, color);
}

SOriTargetColor CColorReplace::GetOriTargetColor()
{
    CReadLocker locker(&m_lock);
    return m_color;
}

bool CColorReplace::SetColorReplaceRule(SReplaceRule rule)
{
    CWriteLocker locker(&m_lock);
    // The two tolerances are compared with a margin and the flags exactly: 20.0 against 20.0000005
    // alone is no change, but one flipped flag stores the whole rule.
    if (Close(m_rule.dColorTolerance, rule.dColorTolerance) &&
        Close(m_rule.dBrightnessTolerance, rule.dBrightnessTolerance) && m_rule.bApplyToHue == rule.bApplyToHue &&
        m_rule.bApplyToSaturation == rule.bApplyToSaturation && m_rule.bApplyToBrightness == rule.bApplyToBrightness)
        return false;
    m_rule = rule;
    return true;
}

SReplaceRule CColorReplace::GetColorReplaceRule()
{
    CReadLocker locker(&m_lock);
    return m_rule;
}

bool CColorReplace::SetColorReplaceShow(SReplaceShow show)
{
    CWriteLocker locker(&m_lock);
    if (Close(m_show.dSoftness, show.dSoftness) && Close(m_show.dStrength, show.dStrength) &&
        m_show.bViewMatte == show.bViewMatte && m_show.eMethod == show.eMethod &&
        m_show.bSkinToneProtection == show.bSkinToneProtection)
        return false;
    m_show = show;
    return true;
}

SReplaceShow CColorReplace::GetColorReplaceShow()
{
    CReadLocker locker(&m_lock);
    return m_show;
}
