/*
 * Abstract access to the dynamic gamut switch, its colour space, a custom gamut and a colour
 * temperature option.
 */
#pragma once

#include "core/ValueTypes.h"
#include "device/CDynaGamut.h"

// Dynamic gamut of the current project.
class IDynaGamut {
public:
    virtual bool SetDynaOnOff(bool on) = 0;
    virtual bool GetDynaOnOff() = 0;
    virtual bool SetDynaColorSpace(SInputColorSpace space) = 0;
    virtual SInputColorSpace GetDynaColorSpace() = 0;
    virtual bool SetCustomColorGamut(SDColorGamutInfo gamut) = 0;
    virtual SDColorGamutInfo GetCustomColorGamut() = 0;
    // The use flag belongs to an id, while the custom gamut is set and read without one, so ids
    // with the flag share the same gamut.
    virtual bool IsUseCustomColorGamut(unsigned int id) = 0;
    virtual bool SetUseCustomColorGamut(unsigned int id, bool use) = 0;
    virtual void ClearUseCustomColorGamut() = 0;
    virtual bool SetDynaColorTempAdjust(bool on) = 0;
    virtual bool IsDynaColorTempAdjust() = 0;

protected:
    ~IDynaGamut() = default;
};
