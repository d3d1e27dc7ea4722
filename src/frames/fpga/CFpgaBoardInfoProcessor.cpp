#include "frames/fpga/CFpgaBoardInfoProcessor.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/frameWrapper.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/HardwareConversions.h"
#include "platform/Platform.h"

namespace {
constexpr size_t kRecordsAt = 24;
constexpr int kTemperatureEvery = 5;

std::mutex g_hooksMutex;
std::shared_ptr<const SBoardNoticeHooks> g_hooks;
std::atomic<int> g_temperatureCalls{0};


SOutputMask outputMask(const CBaseBoard& board, int32_t globalIndex)
{
    SOutputMask mask;
    mask.slot_number = board.GetSlot();
    mask.board_type = board.GetBoardType();
    mask.global_port_index = globalIndex;
    return mask;
}

bool connected(const COutputPortSimulator& port)
{
    return (port.GetPortInfo().connected & 0x01) != 0;
}

// What the last report held: its bytes with the SoC reading, and the net
// ports and fibres it listed.
struct SLastReport {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    std::set<SOutputMask> nets;
    std::set<SOutputMask> fibres;
};
SLastReport& lastReport()
{
    static SLastReport last;
    return last;
}

// The fibres and net ports of the present output boards, with their links.
struct SPortsNow {
    std::map<SOutputMask, bool> fibres;
    std::map<SOutputMask, bool> nets;
};
SPortsNow portsNow()
{
    SPortsNow now;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        if (board->isWithNextLevelPort()) {
            for (const COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
                if (fibre != nullptr) {
                    now.fibres[outputMask(*board, fibre->GetPortIdx())] = connected(*fibre);
                }
            }
        }
        for (const COutputPortSimulator* net : board->getNetportSimulators()) {
            if (net != nullptr) {
                now.nets[outputMask(*board, TransPortIdx(net->GetPortIdx()))] = connected(*net);
            }
        }
    }
    return now;
}
}  // namespace

void CFpgaBoardInfoProcessor::setNoticeHooks(SBoardNoticeHooks hooks)
{
    auto next = std::make_shared<const SBoardNoticeHooks>(std::move(hooks));
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks = std::move(next);
}

std::shared_ptr<const SBoardNoticeHooks> CFpgaBoardInfoProcessor::noticeHooks()
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    if (!g_hooks) {
        g_hooks = std::make_shared<const SBoardNoticeHooks>();
    }
    return g_hooks;
}

tagSBoardHotPlug CFpgaBoardInfoProcessor::process(PacketList packets)
{
    tagSBoardHotPlug plug;
    updateDeviceSimulator(packets, plug);
    return plug;
}

void CFpgaBoardInfoProcessor::updateDeviceSimulator(const PacketList& packets, tagSBoardHotPlug& plug)
{
    for (const auto& packet : packets) {
        parseFrame(packet, plug);
    }
    // The back board's record names the vsync source's slot before the
    // input board's record of the same report made that board: its board
    // and port types are looked up again once every record is applied.
    // Looked up whatever the back board's record found, so that a board
    // pulled or inserted in this report shows at once, not one report later.
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    const tagSVsyncInfoCurVsyncSource current = basic->GetVsyncInfo().curSource;
    tagSVsyncInfoCurVsyncSource looked = current;
    looked.boardType = 0xFF;
    looked.portType = tagSVsyncInfoCurVsyncSource{}.portType;
    if (auto board = CDeviceSimulator::getInstance()->getInputBoardSimulator(current.slot, 0xFF, 1)) {
        looked.boardType = board->GetBoardType();
        if (const CInputPortSimulator* port = board->getInputPortSimulator(current.portIdx)) {
            looked.portType = port->GetPortType();
        }
    }
    if (looked.boardType != current.boardType || looked.portType != current.portType) {
        basic->SetCurVsyncSource(looked);
    }
}

void CFpgaBoardInfoProcessor::parseFrame(const std::shared_ptr<_stFrameWrapper>& packet, tagSBoardHotPlug& plug)
{
    if (!packet || packet->data == nullptr || packet->bufferSize < static_cast<int64_t>(kRecordsAt)) {
        return;
    }
    const uint8_t* data = packet->data;
    const size_t received = static_cast<size_t>(packet->bufferSize);
    const size_t recordsLen = static_cast<size_t>(data[22] | (data[23] << 8));
    const size_t end = std::min(received, kRecordsAt + recordsLen);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    size_t at = kRecordsAt;
    while (at + 2 <= end) {
        tagSBoardInfo record(data + at, end - at);
        if (record.length() == 0) {
            break;
        }
        model->updateSubBoardSimulator(&record, plug);
        at += record.length();
    }
}

void CFpgaBoardInfoProcessor::notifyOutputPortConnected()
{
    auto hooks = noticeHooks();
    if (hooks->portConnectBegin) {
        hooks->portConnectBegin();
    }
    const SPortsNow now = portsNow();
    for (const auto& [mask, on] : now.fibres) {
        if (hooks->fiberConnect) {
            hooks->fiberConnect(mask, on);
        }
    }
    for (const auto& [mask, on] : now.nets) {
        if (hooks->portConnect) {
            hooks->portConnect(mask, on);
        }
    }
    // A board that is gone since the report before takes its links with it.
    std::vector<SOutputMask> goneNets;
    {
        SLastReport& last = lastReport();
        std::lock_guard<std::mutex> lock(last.mutex);
        for (const SOutputMask& mask : last.fibres) {
            if (now.fibres.count(mask) == 0 && hooks->fiberConnect) {
                hooks->fiberConnect(mask, false);
            }
        }
        for (const SOutputMask& mask : last.nets) {
            if (now.nets.count(mask) == 0) {
                goneNets.push_back(mask);
            }
        }
    }
    for (const SOutputMask& mask : goneNets) {
        if (hooks->portConnect) {
            hooks->portConnect(mask, false);
        }
    }
    if (hooks->portConnectFinished) {
        hooks->portConnectFinished();
    }
    for (const SOutputMask& mask : goneNets) {
        if (hooks->portCardsGone) {
            hooks->portCardsGone(mask);
        }
    }
}

void CFpgaBoardInfoProcessor::notePorts()
{
    const SPortsNow now = portsNow();
    SLastReport& last = lastReport();
    std::lock_guard<std::mutex> lock(last.mutex);
    last.nets.clear();
    last.fibres.clear();
    for (const auto& [mask, on] : now.nets) {
        last.nets.insert(mask);
    }
    for (const auto& [mask, on] : now.fibres) {
        last.fibres.insert(mask);
    }
}

bool CFpgaBoardInfoProcessor::reportDiffers(const PacketList& packets)
{
    std::vector<uint8_t> bytes;
    for (const auto& packet : packets) {
        if (packet && packet->data != nullptr && packet->bufferSize > 0) {
            bytes.insert(bytes.end(), packet->data, packet->data + packet->bufferSize);
        }
    }
    // The SoC's reading is no part of the report, but is read with it.
    char soc[16] = {};
    const int n = platform::ReadSocThermalZone(soc, sizeof(soc));
    bytes.push_back(static_cast<uint8_t>(n < 0 ? 0xFF : n));
    bytes.insert(bytes.end(), soc, soc + std::max(n, 0));
    SLastReport& last = lastReport();
    std::lock_guard<std::mutex> lock(last.mutex);
    const bool differs = bytes != last.bytes;
    last.bytes = std::move(bytes);
    return differs;
}

void CFpgaBoardInfoProcessor::notifyInputSignalChanged()
{
    CDeviceBase* device = currentDevice();
    if (device == nullptr) {
        spdlog::error("pDeviceBase is nullptr");
        return;
    }
    auto hooks = noticeHooks();
    std::vector<SInputSignal> signals;
    device->GetInputSignalInfos(signals);
    if (hooks->signalUpdateBegin) {
        hooks->signalUpdateBegin();
    }
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (const CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port == nullptr) {
                continue;
            }
            SSignalMask mask;
            mask.slotNum = board->GetSlot();
            mask.boardType = board->GetBoardType();
            mask.sourceIndex = port->GetPortIdx();
            mask.eSignalType = hooks->signalType ? hooks->signalType(port->GetPortType()) : 0;
            const CVideoSource* source = port->getVideoSource();
            if (source == nullptr || (source->GetSignalInfo().signal & 0x01) == 0) {
                if (hooks->addDisCnntSignal) {
                    hooks->addDisCnntSignal(mask);
                }
            } else if (hooks->addCnntSignalStatus) {
                hooks->addCnntSignalStatus(mask, hooks->signalStatus ? hooks->signalStatus(*board, *port)
                                                                     : SCnntSignalStatus{});
            }
        }
        if (const auto* st2110 = dynamic_cast<const CInputBoardST2110Simulator*>(board.get())) {
            for (SInputSignal& signal : signals) {
                if (signal.mask.slotNum == board->GetSlot() && signal.mask.boardType == board->GetBoardType()) {
                    st2110->UpdateSt2110Info2Miravo(signal);
                }
            }
        }
    }
    CInputBoardST2110Simulator::FilterST2110HDMInfo(signals);
    device->SetInputSignalInfos(signals);
    if (hooks->signalUpdateFinished) {
        hooks->signalUpdateFinished();
    }
}

void CFpgaBoardInfoProcessor::notifyTemperatureChanged(bool reportChanged)
{
    if (g_temperatureCalls.fetch_add(1) + 1 < kTemperatureEvery && !reportChanged) {
        return;
    }
    g_temperatureCalls = 0;
    auto hooks = noticeHooks();
    if (hooks->temperatureInfo) {
        hooks->temperatureInfo(true, false);
    }
}

void CFpgaBoardInfoProcessor::notifyActualGenlockChanged()
{
    auto hooks = noticeHooks();
    if (hooks->curGenlockInfo) {
        hooks->curGenlockInfo(true);
    }
}
