#include "device/CGlobalColor.h"

void CGlobalColor::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_iBrightness = 4000;
    m_iColorTemperature = 6504;
    m_bBrightnessOverride = false;
    m_bColorTemperatureOnOff = false;
    m_dGamma = 2.4;
}
