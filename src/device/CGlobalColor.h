#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Screen-wide colour settings of the current project.
class CGlobalColor {
public:
    CGlobalColor() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    int32_t m_iBrightness = 4000;
    int32_t m_iColorTemperature = 6504;
    bool m_bBrightnessOverride = false;
    bool m_bColorTemperatureOnOff = false;
    double m_dGamma = 2.4;
};
