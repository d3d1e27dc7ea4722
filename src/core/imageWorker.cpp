#include "core/Worker.h"

bool CImageWorker::matched(const std::shared_ptr<CBaseEvent>& event)
{
    return event && event->getType() == AppEventType_Image;
}

void CImageWorker::process(const std::shared_ptr<CBaseEvent>& event)
{
    if (!matched(event)) {
        return;
    }
}
