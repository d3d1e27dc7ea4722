/*
 * Splits colour replacement into a switch, a colour record, a rule and a display setting.
 */
#pragma once

#include "device/CColorReplace.h"

// Colour replacement of the current project.
class IColorReplace {
public:
    virtual bool SetColorReplaceOnOff(bool on) = 0;
    virtual bool IsColorReplaceOnOff() = 0;
    // Takes the whole record; to change one part, read it with GetOriTargetColor, edit the copy
    // and set it back.
    virtual bool SetOriTargetColor(SOriTargetColor color) = 0;
    virtual SOriTargetColor GetOriTargetColor() = 0;
    virtual bool SetColorReplaceRule(SReplaceRule rule) = 0;
    virtual SReplaceRule GetColorReplaceRule() = 0;
    virtual bool SetColorReplaceShow(SReplaceShow show) = 0;
    virtual SReplaceShow GetColorReplaceShow() = 0;

protected:
    ~IColorReplace() = default;
};
