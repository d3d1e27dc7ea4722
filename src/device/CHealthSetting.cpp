#include "device/CHealthSetting.h"

void CHealthSetting::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bAlwaysDisplay = false;
    m_bVideoInputAlert = false;
    m_bNetworkCable = false;
    m_bFan = false;
}
