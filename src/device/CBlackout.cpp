/*
 * Guards the blackout switch and its fade time with one read/write lock, so each getter and setter
 * takes it once, and a setter passes on what StoreIfChanged reports for the new value.
 */
#include "device/CBlackout.h"

#include "device/StoreIfChanged.h"

void CBlackout::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bBlackoutOnOff = false;
    m_dFadeTime = 0.2;
}

bool CBlackout::SetBlackoutOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bBlackoutOnOff, on);
}

bool CBlackout::GetBlackoutOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bBlackoutOnOff;
}

bool CBlackout::SetBlackoutFadeTime(double seconds)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_dFadeTime, seconds);  // exact comparison
}

double CBlackout::GetBlackoutFadeTime()
{
    CReadLocker locker(&m_lock);
    return m_dFadeTime;
}
