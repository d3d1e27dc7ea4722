#include "device/CColorMagic.h"

void CColorMagic::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
}
