#pragma once

#include "core/ReadWriteLock.h"

// Freeze switch of the output picture (operating state).
class CFreeze {
public:
    CFreeze() = default;

    void SetDefault();
    bool SetFreezeOnOff(bool on);
    bool GetFreezeOnOff();

private:
    CReadWriteLock m_lock;
    bool m_bFreezeOnOff = false;
};
