#include "core/Worker.h"

#include "upgrade/UpgradeBase.h"

bool CUpgradeWorker::matched(const std::shared_ptr<CBaseEvent>& event)
{
    if (!event) {
        return false;
    }
    switch (event->getType()) {
    case AppEventType_Upgrade:
    case AppEventType_FrontLogo:
    case AppEventType_FrontFont:
    case AppEventType_RcvCard:
        return true;
    default:
        return false;
    }
}

void CUpgradeWorker::process(const std::shared_ptr<CBaseEvent>& event)
{
    if (!matched(event)) {
        return;
    }
    if (auto* job = dynamic_cast<CUpgradeBase*>(event.get())) {
        job->upgrade();
    }
}
