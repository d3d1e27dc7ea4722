#include <chrono>
#include <thread>

#include <spdlog/spdlog.h>

#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "core/ValueTypes.h"
#include "core/Worker.h"
#include "service/ParamInitWorker.h"
#include "service/RunAddOns.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "service/NetWorkConfig.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/htaframe0002.h"
#include "frames/output/OutputFrames.h"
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
    // Once a start: what the desktop asked before now went unanswered.
    if (const uint64_t dropped = CHostToArmFrame000200::takeDroppedBeforeReady()) {
        spdlog::info("CParamInitWorker/process {} request frames dropped before the device parameters were ready; "
                     "requests are answered from now on",
                     dropped);
    }
    // The simulated processor comes with its default data installed (its
    // project, wall and cards), as a detection would install it, so that
    // the processor looks the same before and after the first detection.
    CMiravoBase::getInstance()->getHelper()->CheckSimulatorFolder();
    CMiravoBase::getInstance()->InitFinished(0);
    run_addons::onReady();

    if (!networkOk || !appOk) {
        CNetWorkConfig::ConfigLanIpAddressTry20s();
    }
    // A service that stops no longer watches (and repairs) the LAN.
    if (!CNetWorkConfig::unlessCancelled(
            [] { CCenterManager::getInstance()->getThreadManager()->startDealNetWorkValidityThread(); })) {
        spdlog::info("CParamInitWorker/process stopping: network-validity thread not started");
    }
}

std::atomic<uint8_t> CParamInitWorker::s_powerOnStage{0};
std::function<void(const std::shared_ptr<COutputBaseFrame>&)> CParamInitWorker::s_powerOnPassWait =
    [](const std::shared_ptr<COutputBaseFrame>&) { std::this_thread::sleep_for(std::chrono::seconds(1)); };

void CParamInitWorker::SendParamToFpgaPowerOn()
{
    constexpr const char* kName = "SendParamToFpgaPowerOn";
    constexpr int kPasses = 15;
    if (s_powerOnStage == 3) {
        return;
    }
    if (s_powerOnStage == 0) {
        CArmToFpgaFrame::A2FDisableNetport(1);
        CArmToFpgaFrame::A2FDisableScreen(1);
        s_powerOnStage = 1;
        spdlog::info("SendParamToFpgaPowerOn Screen Off");
    }
    std::shared_ptr<COutputBaseFrame> frame;
    if (s_powerOnStage == 1) {
        uint64_t mask = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
        frame = CArmToFpgaFrame::SetParamToFpga(mask, true);
        s_powerOnStage = 2;
    }
    if (s_powerOnStage == 2) {
        CDeviceSimulator::getInstance();
        CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
        for (int pass = 0; pass < kPasses; ++pass) {
            // A push refused by the builders queues no frame: it never progresses.
            const uint16_t progress = frame ? frame->getSendProgress() : 0;
            spdlog::info("{}:frame->getSendProgress() = {}", kName, progress);
            if (progress == 100 && !helper.GetInitParamSentPowOnFinish()) {
                helper.InitParamSentPowOnFinish(1);
                spdlog::info("{} InitParamSentPowOnFinish", kName);
            }
            if (s_powerOnPassWait) {
                s_powerOnPassWait(frame);
            }
        }
        CArmToFpgaFrame::A2FEnableScreen();
        CArmToFpgaFrame::setNetportBackup();
        CArmToFpgaFrame::setProhibitProcNetport();
        s_powerOnStage = 3;
    }
}
