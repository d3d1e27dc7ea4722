/*
 * Guards a single freeze flag with a read-write lock; the setter passes on the answer of
 * StoreIfChanged, and the default is off.
 */
#include "device/CFreeze.h"

#include "device/StoreIfChanged.h"

void CFreeze::SetDefault()
{
    CWriteLocker locker(&m_lock);
    m_bFreezeOnOff = false;
}

bool CFreeze::SetFreezeOnOff(bool on)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bFreezeOnOff, on);
}

bool CFreeze::GetFreezeOnOff()
{
    CReadLocker locker(&m_lock);
    return m_bFreezeOnOff;
}
