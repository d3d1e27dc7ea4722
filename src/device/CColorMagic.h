#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Colour magic settings of the current project.
class CColorMagic {
public:
    CColorMagic() = default;

    void SetDefault();

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
};
