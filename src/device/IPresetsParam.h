/*
 * Abstract access to preset slots by index: test whether one is valid, name it, store or read its
 * configuration, load it or cancel it.
 */
#pragma once

#include <string>

#include "device/CPresetsParam.h"

// The 128 preset slots of the current project.
class IPresetsParam {
public:
    virtual int GetPresetCount() = 0;
    virtual bool CancelPreset(int index) = 0;
    virtual bool GetPresetValid(int index) = 0;
    virtual bool SetPresetName(int index, std::string name) = 0;
    virtual bool SetPresetConfig(int index, SPresetConfig config) = 0;
    virtual SPresetConfig GetPresetConfig(int index) = 0;
    // Returns an int, unlike the setters, so do not test it as a bool: any nonzero value would
    // count as true.
    virtual int LoadPresetConfig(int index) = 0;

protected:
    ~IPresetsParam() = default;
};
