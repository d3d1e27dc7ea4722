/*
 * Abstract access to brightness, colour temperature, gamma, gain and related settings. Plain
 * values are ints or doubles, while composite settings travel as records passed by value.
 */
#pragma once

#include "device/CGlobalColor.h"

// Screen-wide colour settings of the current project.
class IGlobalColor {
public:
    virtual bool SetBrightness(int brightness) = 0;
    virtual int GetBrightness() = 0;
    virtual bool SetBrightnessOverride(bool on) = 0;
    virtual bool GetBrightnessOverride() = 0;
    virtual bool SetColorTemperatureOnOff(bool on) = 0;
    virtual bool GetColorTemperatureOnOff() = 0;
    // Takes whole kelvins; the on/off switch is a separate call, so setting a value does not by
    // its signature turn the feature on.
    virtual bool SetColorTemperature(int kelvin) = 0;
    virtual int GetColorTemperature() = 0;
    virtual bool SetGamma(double gamma) = 0;
    virtual double GetGamma() = 0;
    virtual bool SetGlowmetry(SGlowmetry glowmetry) = 0;
    virtual SGlowmetry GetGlowmetry() = 0;
    virtual bool SetGain(SColorGain gain) = 0;
    virtual SColorGain GetGain() = 0;
    virtual bool SetBrightnessAdjustType(SBrightAdjustType type) = 0;
    virtual SBrightAdjustType GetBrightnessAdjustType() = 0;
    virtual bool SetGrayscaleOptimization(bool on) = 0;
    virtual bool GetGrayscaleOptimization() = 0;
    // Takes the full record, so to change one field start from the result of
    // GetThermalEffectRemoval. The same holds for the peak brightness, gain and glowmetry records.
    virtual bool SetThermalEffectRemoval(SThermalRemoval removal) = 0;
    virtual SThermalRemoval GetThermalEffectRemoval() = 0;
    virtual bool SetPeakBrightness(SPeakBrightness peak) = 0;
    virtual SPeakBrightness GetPeakBrightness() = 0;

protected:
    ~IGlobalColor() = default;
};
