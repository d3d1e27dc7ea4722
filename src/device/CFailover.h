#pragma once

#include <cstdint>

#include "core/ReadWriteLock.h"

// Failover role of the processor.
typedef int32_t EFailoverRole;
// What the processor does on failover.
typedef int32_t EFailoverBehavior;

// Failover settings of the current project.
class CFailover {
public:
    CFailover() = default;

    void SetDefault();

    bool SetFailOverRole(EFailoverRole role);
    EFailoverRole GetFailOverRole();
    bool SetFailOverBehavior(EFailoverBehavior behavior);
    EFailoverBehavior GetFailOverBehavior();
    bool SetForbiddenVSyncSwitch(bool forbidden);
    bool GetForbiddenVSyncSwitch();

private:
    CReadWriteLock m_lock;
    EFailoverRole m_eFailOverRole = 0;
    EFailoverBehavior m_eFailoverBehavior = 0;
    bool m_bForbiddenVSyncSwitch = false;
};
