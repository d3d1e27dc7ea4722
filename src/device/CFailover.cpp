/*
 * Holds the failover role, the failover behaviour and the VSync switch ban behind one read-write
 * lock; each setter replaces one value and returns the answer of StoreIfChanged.
 */
#include "device/CFailover.h"

#include "device/StoreIfChanged.h"

void CFailover::SetDefault()
{
    // The values repeat the initialisers in the class, so a new object and a reset one are alike;
    // change both together.
    CWriteLocker locker(&m_lock);
    m_eFailOverRole = 0;
    m_eFailoverBehavior = 0;
    m_bForbiddenVSyncSwitch = false;
}

bool CFailover::SetFailOverRole(EFailoverRole role)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_eFailOverRole, role);
}

EFailoverRole CFailover::GetFailOverRole()
{
    CReadLocker locker(&m_lock);
    return m_eFailOverRole;
}

bool CFailover::SetFailOverBehavior(EFailoverBehavior behavior)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_eFailoverBehavior, behavior);
}

EFailoverBehavior CFailover::GetFailOverBehavior()
{
    CReadLocker locker(&m_lock);
    return m_eFailoverBehavior;
}

bool CFailover::SetForbiddenVSyncSwitch(bool forbidden)
{
    CWriteLocker locker(&m_lock);
    return StoreIfChanged(m_bForbiddenVSyncSwitch, forbidden);
}

bool CFailover::GetForbiddenVSyncSwitch()
{
    CReadLocker locker(&m_lock);
    return m_bForbiddenVSyncSwitch;
}
