#pragma once

#include "core/BaseEvent.h"

// One upgrade job, run on a pool thread by the upgrade worker.
class CUpgradeBase : public CBaseEvent {
public:
    CUpgradeBase(_tagAppEventType type, CEventCreator* creator) : CBaseEvent(type, creator) {}
    ~CUpgradeBase() override = default;

    virtual void upgrade() = 0;
};
