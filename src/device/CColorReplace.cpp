#include "device/CColorReplace.h"

void CColorReplace::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bOnOff = false;
    m_dColorTolerance = 20.0;
    m_dBrightnessTolerance = 50.0;
    m_dSoftness = 10.0;
    m_dStrength = 100.0;
}
