#pragma once

#include <cstdint>

// Target colour space (also the colour space of an input signal).
struct SInputColorSpace {
    int32_t enQuickSet = 0;
    int32_t enRedColorSpace = 0;
    int32_t enGreenColorSpace = 0;
    int32_t enBlueColorSpace = 0;
    double redTargetX = 0.708;
    double redTargetY = 0.292;
    double greenTargetX = 0.17;
    double greenTargetY = 0.797;
    double blueTargetX = 0.131;
    double blueTargetY = 0.046;
    int32_t enWhitePointType = 0;
    double whiteTargetX = 0.3127;
    double whiteTargetY = 0.329;
    double colorTemperature = 6500.0;
    bool bHDMInfoframe = true;

    // Integers or flag differ, or a double by more than 1e-6.
    bool operator!=(const SInputColorSpace& o) const;
    bool operator==(const SInputColorSpace& o) const { return !(*this != o); }
};
