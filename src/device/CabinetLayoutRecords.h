#pragma once

#include <cstdint>
#include <string>

#include "core/ValueTypes.h"

// One canvas layer of the wall layout.
struct SCanvasLayerInfo {
    SUUID id;
    std::string name;
    int32_t iZOrder = 0;
    bool bShow = true;

    bool operator!=(const SCanvasLayerInfo& o) const;
    bool operator==(const SCanvasLayerInfo& o) const { return !(*this != o); }
};

// Colour override of the cabinets of a group.
struct SOverrideColor {
    bool bEnable = false;
    int32_t iExtra = 4000;  // preserved, never compared
    int32_t iBrightness = 4000;
    bool bOverdriveEnable = false;
    int32_t iColorTemperature = 6504;
    double dGamma = 2.4;
    bool bPEMRA_Bit = false;
    bool bGrayscaleRefinement = false;

    // Every field but the extra value; gamma within 1e-6.
    bool operator!=(const SOverrideColor& o) const;
    bool operator==(const SOverrideColor& o) const { return !(*this != o); }
};

// Gain override of a group or a cabinet, gains in percent.
struct SOverrideGain {
    bool bEnable = false;
    double dIntensityGain = 100.0;
    double dRedGain = 100.0;
    double dGreenGain = 100.0;
    double dBlueGain = 100.0;

    // Enable, or a gain by more than 1e-6.
    bool operator!=(const SOverrideGain& o) const;
    bool operator==(const SOverrideGain& o) const { return !(*this != o); }
};

// One cabinet group.
struct SGroupInfo {
    SUUID id;
    std::string name;
    SColor color{0, 0, 0, 255};
    bool bLock = false;
    SPoint position;
    SOverrideColor overrideColor;
    SOverrideGain overrideGain;
    bool bSelect = false;

    bool operator!=(const SGroupInfo& o) const;
    bool operator==(const SGroupInfo& o) const { return !(*this != o); }
};

// One cabinet of the wall.
struct SCabinetInfo {
    SUUID id;
    int32_t iPortIndex = 0;  // global output port index
    int32_t iZOrder = 0;
    SUUID layerId;
    SUUID groupId;
    uint32_t uParamType = 0;  // cabinet parameter id
    SPoint position;
    SSize size{128, 128};
    bool bLock = false;
    int32_t iStringIndex = -1;  // position in the port's card chain; negative: none
    bool bSelect = false;
    SOverrideGain overrideGain;

    bool operator!=(const SCabinetInfo& o) const;
    bool operator==(const SCabinetInfo& o) const { return !(*this != o); }
};

// A cabinet parameter the layout's cabinets use.
struct SUsedCabinetParam {
    int32_t iUseCount = 0;
    SCabinetParam param;
};
