#pragma once

#include <cstdint>
#include <string>

#include "core/ReadWriteLock.h"

// 3D LUT settings of the current project.
class C3DLUT {
public:
    C3DLUT() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    double m_dStrength = 100.0;
    std::string m_strFileName;
    std::string m_strTitle;
};
