#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Health alert settings of the current project.
class CHealthSetting {
public:
    CHealthSetting() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    bool m_bAlwaysDisplay = false;
    bool m_bVideoInputAlert = false;
    bool m_bNetworkCable = false;
    bool m_bFan = false;
};
