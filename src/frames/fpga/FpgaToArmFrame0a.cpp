#include "frames/fpga/FpgaToArmFrame0a.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/BaseEvent.h"
#include "core/CurrentInstance.h"
#include "core/WorkerManager.h"
#include "core/frameFactory.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "hardware/CDeviceSimulator.h"

namespace {
std::atomic<bool> g_paramInited{false};
}  // namespace

bool CFpgaToArmFrame0a::paramInited() { return g_paramInited.load(); }

void CFpgaToArmFrame0a::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    if (!isPacketAccepted(wrapper)) {
        return;
    }
    // A packet that does not continue the held ones starts a new report:
    // the held packets of the unfinished one are dropped.
    if (!m_packets.empty()) {
        const uint8_t* last = m_packets.back()->data;
        const uint8_t count = wrapper->data[17];
        const uint8_t index = wrapper->data[18];
        if (index == 0 || count != last[17] || index != last[18] + 1) {
            spdlog::warn("CFpgaToArmFrame0a/setFrameWrapper: packet {} of {} does not continue the report held "
                         "(packet {} of {}); {} held packets dropped",
                         index, count, last[18], last[17], m_packets.size());
            m_packets.clear();
        }
    }
    m_packets.push_back(std::move(wrapper));
}

bool CFpgaToArmFrame0a::isComplete()
{
    if (m_packets.empty()) {
        return false;
    }
    const auto& last = m_packets.back();
    return last->data[18] + 1 == last->data[17];
}

FrameList CFpgaToArmFrame0a::process()
{
    tagSBoardHotPlug plug = CFpgaBoardInfoProcessor::process(m_packets);
    const bool reportChanged = CFpgaBoardInfoProcessor::reportDiffers(m_packets);
    m_packets.clear();
    bool expected = false;
    if (g_paramInited.compare_exchange_strong(expected, true)) {
        CFpgaBoardInfoProcessor::notePorts();
        auto event = std::make_shared<CBaseEvent>(AppEventType_ParamInit, nullptr);
        currentinstance::use<CWorkerManager>([&event](CWorkerManager& workers) { workers.run(event); });
        return {};
    }
    // Every later report: follow what the records changed.
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    helper.autoSetSubBoardScalerParam();
    helper.DealVsyncChange();
    helper.DealOutputFrameIntervalChange();
    helper.DealLayerInputStable();
    helper.DealInputSignalChange();
    helper.ModifyBoardHotplug(plug);
    // What the boards report reaches the application once the device is
    // ready; each notice tells only what changed since the last report.
    if (helper.GetDeviceParamReady()) {
        CFpgaBoardInfoProcessor::notifyInputSignalChanged();
        CFpgaBoardInfoProcessor::notifyOutputPortConnected();
        CFpgaBoardInfoProcessor::notifyTemperatureChanged(reportChanged);
        CFpgaBoardInfoProcessor::notifyActualGenlockChanged();
    }
    CFpgaBoardInfoProcessor::notePorts();
    return {};
}

BEXON_REGISTER_FRAME(CFpgaToArmFrame0a)

// Keeps the FPGA report classes linked in with the frame registry.
extern const int g_frameLink_fpgaToArmFrame08;
[[gnu::used]] static const int* const g_frame08Link = &g_frameLink_fpgaToArmFrame08;
extern const int g_frameLink_fpgaToArmFrameee;
[[gnu::used]] static const int* const g_frameeeLink = &g_frameLink_fpgaToArmFrameee;
extern const int g_frameLink_rcvCardToArmFrame08;
[[gnu::used]] static const int* const g_rcvFrame08Link = &g_frameLink_rcvCardToArmFrame08;
extern const int g_frameLink_fpgaToArmFrame0a;
const int g_frameLink_fpgaToArmFrame0a = 1;
