#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Colour replacement settings of the current project.
class CColorReplace {
public:
    CColorReplace() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    double m_dColorTolerance = 20.0;
    double m_dBrightnessTolerance = 50.0;
    double m_dSoftness = 10.0;
    double m_dStrength = 100.0;
};
