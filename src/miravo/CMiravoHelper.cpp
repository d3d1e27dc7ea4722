#include "miravo/CMiravoHelper.h"

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "core/configure.h"

#if __has_include("device/CProcessorKestin.h")
#include "device/CProcessorKestin.h"
#define BEXON_HAS_DEVICE_MODEL 1
#endif

CMiravoHelper::CMiravoHelper()
{
#ifdef BEXON_HAS_DEVICE_MODEL
    m_pDeviceBase = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
#endif
}

CMiravoHelper::~CMiravoHelper()
{
#ifdef BEXON_HAS_DEVICE_MODEL
    if (m_pDeviceBase != nullptr) {
        m_pDeviceBase->Release();
        m_pDeviceBase = nullptr;
    }
#endif
}

void CMiravoHelper::InitFinished(int stage)
{
    if (stage == 1) {
        m_firstStage = true;
    } else if (stage == 0) {
        m_secondStage = true;
    }
    spdlog::info("CMiravoHelper/InitFinished stage {}", stage);
}

bool CMiravoHelper::isInitFinished(int stage) const
{
    if (stage == 1) {
        return m_firstStage.load();
    }
    if (stage == 0) {
        return m_secondStage.load();
    }
    return false;
}
