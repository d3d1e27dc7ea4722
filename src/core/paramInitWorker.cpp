#include <spdlog/spdlog.h>

#include "core/CenterManager.h"
#include "core/ThreadManager.h"
#include "core/ValueTypes.h"
#include "core/Worker.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "storage/CSaveParam.h"

// The board-information report that starts this worker lives in the FPGA
// frame library; keep it linked in.
extern const int g_frameLink_fpgaToArmFrame0a;
[[gnu::used]] static const int* const g_fpgaFrameLink = &g_frameLink_fpgaToArmFrame0a;

bool CParamInitWorker::matched(const std::shared_ptr<CBaseEvent>& event)
{
    return event && event->getType() == AppEventType_ParamInit;
}

void CParamInitWorker::process(const std::shared_ptr<CBaseEvent>& event)
{
    if (!matched(event)) {
        return;
    }
    CSaveParam::getInstance()->LoadParam();
    CSaveColorSpaceConversionCoeff::getInstance()->LoadParam();

    CDeviceSimulator::getInstance();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    uint8_t groupIdx = helper.m_curOutputGroupIdx;
    if (groupIdx < helper.m_outputGroups.size() && helper.m_outputGroups[groupIdx]) {
        helper.m_outputGroups[groupIdx]->outputGroupDataInit(groupIdx);
    }

    CMiravoHelper* miravo = CMiravoBase::getInstance()->getHelper();
    miravo->InitParamInfo();

    tagSNetworkState state;
    bool networkOk = CNetworkUtils::getNetworkState(state, CNetworkUtils::GetConfigLanName());

    if (CDeviceBase* device = miravo->getDeviceBase()) {
        device->SetProcessorID(SUUID(CConfigure::getProcessorUuid()));
    }

    bool appOk = CNetWorkConfig::SetLanIpAddress(1);

    helper.SetDeviceParamReady(1);
    spdlog::info("SetDeviceParamReady ready");
    CMiravoBase::getInstance()->InitFinished(0);

    if (!networkOk || !appOk) {
        CNetWorkConfig::ConfigLanIpAddressTry20s();
    }
    CCenterManager::getInstance()->getThreadManager()->startDealNetWorkValidityThread();
}
