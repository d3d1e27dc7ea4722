/*
 * Three settings as setter and getter pairs. The role reaches beyond this interface: in role 2,
 * IRcvStatusData counts a cabinet's card index from the other end.
 */
#pragma once

#include "device/CFailover.h"

// Failover role, behaviour and the vsync-switch lock.
class IFailover {
public:
    virtual bool SetFailOverRole(EFailoverRole role) = 0;
    virtual EFailoverRole GetFailOverRole() = 0;
    virtual bool SetFailOverBehavior(EFailoverBehavior behavior) = 0;
    virtual EFailoverBehavior GetFailOverBehavior() = 0;
    virtual bool SetForbiddenVSyncSwitch(bool forbidden) = 0;
    virtual bool GetForbiddenVSyncSwitch() = 0;

protected:
    ~IFailover() = default;
};
