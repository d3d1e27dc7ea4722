#include "core/Worker.h"

bool CParamInitWorker::matched(const std::shared_ptr<CBaseEvent>& event)
{
    return event && event->getType() == AppEventType_ParamInit;
}

void CParamInitWorker::process(const std::shared_ptr<CBaseEvent>& event)
{
    if (!matched(event)) {
        return;
    }
    // The parameter initialisation itself is added with the second start-up stage.
}
