#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Original colour and the target colour replacing it (red, green, blue and
// a fourth component each).
struct SOriTargetColor {
    int32_t original[4] = {0, 0, 0, 0};
    int32_t target[4] = {0, 0, 0, 0};
    bool operator==(const SOriTargetColor& o) const = default;
};

// Which pixels count as the original colour.
struct SReplaceRule {
    double dColorTolerance = 20.0;
    double dBrightnessTolerance = 50.0;
    bool bApplyToHue = true;
    bool bApplyToSaturation = false;
    bool bApplyToBrightness = false;
};

// How the replacement is shown.
struct SReplaceShow {
    double dSoftness = 10.0;
    double dStrength = 100.0;
    bool bViewMatte = false;
    int32_t eMethod = 0;
    bool bSkinToneProtection = false;
};

// Colour replacement settings of the current project.
class CColorReplace {
public:
    CColorReplace() = default;

    void SetDefault();
    bool SetColorReplaceOnOff(bool on);
    bool IsColorReplaceOnOff();
    bool SetOriTargetColor(SOriTargetColor color);
    SOriTargetColor GetOriTargetColor();
    bool SetColorReplaceRule(SReplaceRule rule);
    SReplaceRule GetColorReplaceRule();
    bool SetColorReplaceShow(SReplaceShow show);
    SReplaceShow GetColorReplaceShow();

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    SOriTargetColor m_color;
    SReplaceRule m_rule;
    SReplaceShow m_show;
};
