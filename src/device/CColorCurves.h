#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Colour curves of the current project.
class CColorCurves {
public:
    CColorCurves() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    bool m_bLock = false;
    int32_t m_eCurCurvesType = 0;
};
