#include "device/C3DLUT.h"

void C3DLUT::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_dStrength = 100.0;
    m_strFileName.clear();
    m_strTitle.clear();
}
