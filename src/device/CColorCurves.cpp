#include "device/CColorCurves.h"

void CColorCurves::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_bLock = false;
    m_eCurCurvesType = 0;
}
