#include "upgrade/jobs/RcvCardMainUpgrade.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/ArmToFrontFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputFrames.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "storage/CMiravoAuxiliary.h"
#include "upgrade/UpgradeLinks.h"

namespace {

// The device model's number of a requested port.
int devicePort(int port)
{
    return port < 0 || port > 0xFFFF ? -1 : TransPortIdx(static_cast<uint16_t>(port));
}

bool cardOf(int port, int receiver, SReceiverStatus& card)
{
    CDeviceBase* device = currentDevice();
    return device != nullptr && device->GetReceiverInfo(devicePort(port), receiver, card);
}

// TV SID of a card: that of its first valid module with one, else its own.
uint8_t tvSidOf(const SReceiverStatus& card)
{
    for (const auto& [index, module] : card.module_infos) {
        if (module.valid && module.quendaTVSID > 0) {
            return static_cast<uint8_t>(module.quendaTVSID & 0xFF);
        }
    }
    return static_cast<uint8_t>(card.quenda_tv_sid & 0xFF);
}

void putBe16(uint8_t* at, int32_t value)
{
    at[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

int be16(const uint8_t* at) { return (at[0] << 8) | at[1]; }

size_t receiverCount(const CRcvCardMainUpgrade::PortReceivers& group)
{
    size_t n = 0;
    for (const auto& [port, receivers] : group) {
        n += receivers.size();
    }
    return n;
}

void pushToHost(const SPushToHostFrame& frame)
{
    CMiravoBase* base = CMiravoBase::getInstance();
    CMiravoHelper* helper = base != nullptr ? base->getHelper() : nullptr;
    if (helper != nullptr) {
        helper->pushToHost(frame);
    }
}

}  // namespace

CRcvCardMainUpgrade::CRcvCardMainUpgrade(std::vector<SPortRcvIndexs> ports, CEventCreator* creator)
    : CRcvCardUpgradeBase(std::move(ports), creator)
{
    m_type = AppEventType_RcvCard;
    spdlog::debug("CRcvCardUpgrade constructed");
}

void CRcvCardMainUpgrade::lockIO(bool lock) { CArmToFrontFrame0040::lockFrontPanel(lock); }

bool CRcvCardMainUpgrade::setUpgradeResult(uint8_t result, std::map<int, std::vector<int>>& ports)
{
    for (const auto& [port, receivers] : ports) {
        for (int receiver : receivers) {
            setUpgradeResult(result, port, receiver);
        }
    }
    return true;
}

bool CRcvCardMainUpgrade::setUpgradeResult(uint8_t result, int port, int receiver)
{
    m_rcvResults[port][receiver] = result;
    return true;
}

void CRcvCardMainUpgrade::pauseDetectRcvCardThread(bool pause)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    CDetectRcvThread* thread = currentinstance::get<CDetectRcvThread>();
    if (thread != nullptr && thread->isPauseStatus() != pause) {
        thread->pause(pause);
    }
}

void CRcvCardMainUpgrade::ReceiverUpgradeTypeClassify(Groups& out)
{
    for (const SPortRcvIndexs& target : m_portRcvs) {
        for (int receiver : target.vecRcvIndexs) {
            SReceiverStatus card;
            bool known = false;
            {
                std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
                known = cardOf(target.iPortIndex, receiver, card);
            }
            if (!known) {
                continue;
            }
            tagSReceiverType key;
            key.cabinetParamId = (static_cast<uint32_t>(card.manufacture_id) << 16) |
                                 (static_cast<uint32_t>(card.product_family & 0xFF) << 8) | tvSidOf(card);
            key.rcvType = card.rcv_type;
            out[key][target.iPortIndex].push_back(receiver);
        }
    }
}

void CRcvCardMainUpgrade::getReceiverUpgradeInfo(const tagSReceiverType& key, PortReceivers& group,
                                                 SRcvGetUpgradeCmdData& plan)
{
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (CDeviceBase* device = currentDevice()) {
            const SCabinetParam param = device->GetCabinetParamById(key.cabinetParamId);
            const std::string processorId = device->GetProcessorID().ToString();
            if (key.rcvType >= 0 && key.rcvType <= 0xFF) {
                const auto file = param.fpga_firmwares.find(static_cast<uint8_t>(key.rcvType));
                if (file != param.fpga_firmwares.end()) {
                    CMiravoAuxiliary auxiliary;
                    path = auxiliary.GetCabUpgradeFilePath(processorId, param.pack_id.ToString(), file->second);
                }
            }
        }
    }
    spdlog::info("CabinetUpgradeFilePath: {}", path);
    plan.filePath = path;
    plan.reserved = 0;

    bool broadcast = false;
    int portCount = 0;
    int portIndex = -1;
    int rcvCount = 0;
    getReceiverUpgradeBroadcastInfo(group, broadcast, portCount, portIndex, rcvCount);
    spdlog::info("ReceiverUpgradeBroadcastInfo bBroadcast: {} portCount: {} portIndex: {} rcvCount: {}", broadcast,
                 portCount, portIndex, rcvCount);
    plan.bBroadcast = broadcast;
    plan.portCount = portCount;
    plan.rcvCount = rcvCount;
    if (broadcast) {
        plan.addressed = 0;
        plan.portIndex = group.size() == 1 ? portIndex : -1;
    } else if (group.size() == 1 && group.begin()->second.size() == 1) {
        plan.addressed = 0;
        plan.portIndex = portIndex;
        plan.rcvIndex = group.begin()->second.front();
    }

    plan.programInfos.assign(static_cast<size_t>(std::max(rcvCount, 0)), SRcvUpgradeProgramInfo{});
    size_t at = 0;
    for (const auto& [port, receivers] : group) {
        for (int receiver : receivers) {
            if (at >= plan.programInfos.size()) {
                break;
            }
            spdlog::info("getOutputPortUpgradeInfo portIdx: {} rcvIdx: {}", port, receiver);
            getOutputPortUpgradeInfo(port, receiver, plan.programInfos[at++]);
        }
    }

    std::vector<SRcvUpgradeCmdSlot> slots = planCmdSlots(key, group, plan);
    if (slots.size() > kMaxSlots) {
        spdlog::error("getReceiverUpgradeInfo: {} commands planned, only the first {} are sent", slots.size(),
                      kMaxSlots);
        slots.resize(kMaxSlots);
    }
    plan.cmdSlots = std::move(slots);
    plan.cmdCount = static_cast<int32_t>(plan.cmdSlots.size());
}

std::vector<SRcvUpgradeCmdSlot> CRcvCardMainUpgrade::planCmdSlots(const tagSReceiverType& /*key*/,
                                                                  const PortReceivers& /*group*/,
                                                                  const SRcvGetUpgradeCmdData& /*plan*/)
{
    return {};
}

void CRcvCardMainUpgrade::getReceiverUpgradeBroadcastInfo(PortReceivers& group, bool& bBroadcast, int& portCount,
                                                          int& portIndex, int& rcvCount)
{
    std::map<SOutputMask, std::map<int, SReceiverStatus>> all;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (CDeviceBase* device = currentDevice()) {
            device->GetAllReceiversInfo(all);
        }
    }
    portCount = kPortCount;
    bBroadcast = false;
    const auto portsWithCards =
        static_cast<size_t>(std::count_if(all.begin(), all.end(), [](const auto& p) { return !p.second.empty(); }));
    if (!group.empty() && (group.size() == portsWithCards || group.size() == 1)) {
        if (group.size() == 1) {
            portIndex = group.begin()->first;
        }
        for (const auto& [port, receivers] : group) {
            const int converted = devicePort(port);
            const auto found = std::find_if(all.begin(), all.end(), [converted](const auto& p) {
                return p.first.global_port_index == converted;
            });
            if (found != all.end()) {
                bBroadcast = receivers.size() == found->second.size();
                if (!bBroadcast) {
                    break;
                }
            } else if (!bBroadcast) {
                break;
            }
        }
    }
    rcvCount += static_cast<int>(receiverCount(group));
}

bool CRcvCardMainUpgrade::getOutputPortUpgradeInfo(int port, int receiver, SRcvUpgradeProgramInfo& info)
{
    info = SRcvUpgradeProgramInfo{};
    info.portIdx = port;
    info.rcvIdx = receiver;
    SReceiverStatus card;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (!cardOf(port, receiver, card)) {
            return false;
        }
    }
    const SRcvUpgradeStatus& s = card.upgrade_status;
    info.bValid = 1;
    info.opFlashType = static_cast<uint8_t>(s.op_flash_type & 0xFF);
    info.opFlashFrame = static_cast<uint8_t>(s.op_flash_frame & 0xFF);
    info.supportSdram = s.b_support_sdram ? 1 : 0;
    info.hasGoldenBackup = s.b_has_golden_backup ? 1 : 0;
    info.bSupportSelPart = s.b_support_sel_part ? 1 : 0;
    info.supportGoldenUpgrade = s.b_support_golden_upgrade ? 1 : 0;
    info.goldenStartAddr = static_cast<uint8_t>(s.golden_start_addr & 0xFF);
    putBe16(info.startAdd, s.start_addr);
    putBe16(info.realLen, s.real_length);
    putBe16(info.fileLength, s.file_length);
    if (!s.b_support_sel_part && s.start_addr == 0 && s.real_length == 0) {
        spdlog::warn("receiver upgradeStatus info loss!!!");
    }
    return true;
}

void CRcvCardMainUpgrade::ResetReceiversCrcCheckResult()
{
    for (const SPortRcvIndexs& target : m_portRcvs) {
        for (int receiver : target.vecRcvIndexs) {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            SReceiverStatus card;
            if (!cardOf(target.iPortIndex, receiver, card)) {
                continue;
            }
            SRcvUpgradeStatus status = card.upgrade_status;
            status.crc_check = false;
            currentDevice()->SetReceiverUpgradeInfo(card.mask, receiver, status);
        }
    }
}

void CRcvCardMainUpgrade::getReceiversCrcCheckResult(CrcFlags& flags)
{
    for (auto& [port, receivers] : flags) {
        for (auto& [receiver, flag] : receivers) {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            SReceiverStatus card;
            if (cardOf(port, receiver, card)) {
                flag = card.upgrade_status.crc_check;
            }
        }
    }
}

void CRcvCardMainUpgrade::printfUpgradeInfo(SRcvGetUpgradeCmdData& plan)
{
    for (const SRcvUpgradeProgramInfo& info : plan.programInfos) {
        spdlog::info("printfUpgradeInfo {}-{}: bSupportSelPart={} startAdd={} realLen={}", info.portIdx, info.rcvIdx,
                     info.bSupportSelPart, be16(info.startAdd), be16(info.realLen));
    }
}

void CRcvCardMainUpgrade::appendSlotFrames(const SRcvGetUpgradeCmdData& plan,
                                           std::vector<std::shared_ptr<_stFrameWrapper>>& frames,
                                           int& totalSendTime, int& lastFramesWaitTime)
{
    const auto count = std::min(static_cast<size_t>(std::max(plan.cmdCount, 0)), plan.cmdSlots.size());
    for (size_t i = 0; i < count; ++i) {
        const SRcvUpgradeCmdSlot& slot = plan.cmdSlots[i];
        const uint16_t length = std::min<uint16_t>(slot.len, SRcvUpgradeCmdSlot::kDataSize);
        for (auto& frame : CArmToRcvCardFrame::sendToRcv_ex(slot.port, slot.data, length, slot.waitMs)) {
            frames.push_back(std::move(frame));
        }
        totalSendTime += static_cast<int>(std::max(slot.waitMs, kMinFrameMs));
        if (i + 1 == count) {
            lastFramesWaitTime = static_cast<int>(slot.waitMs);
        }
    }
}

void CRcvCardMainUpgrade::waitForSend(CCompostieBaseFrame& record, int totalSendTime, int lastFramesWaitTime)
{
    const int64_t limit = static_cast<int64_t>(totalSendTime) + kSendSlackMs;
    int64_t deadline = -1;
    for (int64_t k = 1; kPollMs * (k - 1) < limit; ++k) {
        sleepFor(std::chrono::milliseconds(kPollMs));
        addProgress(kPollMs);
        if (deadline < 0 && record.getSendProgress() >= 100) {
            deadline = kPollMs * k + lastFramesWaitTime;
        }
        if (deadline >= 0 && kPollMs * k >= deadline) {
            break;
        }
    }
}

void CRcvCardMainUpgrade::waitForDetection()
{
    auto detectedCnt = [] {
        CDetectRcvThread* thread = currentinstance::get<CDetectRcvThread>();
        return thread != nullptr ? thread->getDetectedCnt() : 0;
    };
    const uint64_t start = detectedCnt();
    uint64_t now = start;
    for (int r = 0; r < kDetectPolls; ++r) {
        sleepFor(std::chrono::milliseconds(kPollMs));
        addProgress(kPollMs);
        now = detectedCnt();
        CDetectRcvThread* thread = currentinstance::get<CDetectRcvThread>();
        const bool detectAll = thread != nullptr && thread->isDetectAll();
        const bool changed = thread != nullptr && thread->isRcvCardChanged();
        if (now == start || detectAll) {
            continue;
        }
        if (!changed) {
            break;
        }
    }
    spdlog::info("Wait CRC Check Result curDetectedCnt: {} lastDetectedCnt: {}", now, start);
}

void CRcvCardMainUpgrade::upgrade()
{
    spdlog::info("RcvCardMainUpgrade start");
    m_upgrading = true;
    lockIO(true);
    int totalSendTime = 0;
    int lastFramesWaitTime = 0;
    std::vector<std::shared_ptr<_stFrameWrapper>> frames;
    pauseDetectRcvCardThread(true);

    Groups groups;
    ReceiverUpgradeTypeClassify(groups);
    for (auto& [key, group] : groups) {
        SRcvGetUpgradeCmdData plan;
        getReceiverUpgradeInfo(key, group, plan);
        appendSlotFrames(plan, frames, totalSendTime, lastFramesWaitTime);
    }

    if (!frames.empty()) {
        ResetReceiversCrcCheckResult();
        sendStatusMiravo();
        updateUpgradeTime(totalSendTime);

        auto serial = std::make_shared<COutputSerialFrame>(frames);
        auto record = std::make_shared<CRcvCardUpgradeCPFrame>();
        serial->setCpFrame(record);
        if (CArmToFpgaFrame::sendOutputFrame(serial)) {
            spdlog::info("Wait SendProgress totalSendTime: {} lastFramesWaitTime: {}", totalSendTime,
                         lastFramesWaitTime);
            waitForSend(*record, totalSendTime, lastFramesWaitTime);
        } else {
            // Nothing will be sent: the cards' checks fail below.
            spdlog::warn("RcvCardMainUpgrade frames not queued");
        }

        CrcFlags flags;
        for (const auto& [key, group] : groups) {
            for (const auto& [port, receivers] : group) {
                for (int receiver : receivers) {
                    flags[port][receiver] = false;
                }
            }
        }
        pauseDetectRcvCardThread(false);
        waitForDetection();

        getReceiversCrcCheckResult(flags);
        setUpgradePercent(10000);
        for (const auto& [port, receivers] : flags) {
            for (const auto& [receiver, passed] : receivers) {
                setUpgradeResult(passed ? 0 : 2, port, receiver);
            }
        }
    }

    sendStatusMiravo();
    lockIO(false);
    pauseDetectRcvCardThread(false);
    m_upgrading = false;
    spdlog::info("RcvCardMainUpgrade done");
}

void CRcvCardMainUpgrade::sendStatusMiravo()
{
    const uint16_t percent = getUpgradePercent();
    const int whole = percent / 100;
    int failures = 0;
    std::vector<SReceiverStatus> changed;
    for (const SPortRcvIndexs& target : m_portRcvs) {
        for (int receiver : target.vecRcvIndexs) {
            uint8_t result = 3;
            const auto port = m_rcvResults.find(target.iPortIndex);
            if (port != m_rcvResults.end()) {
                const auto found = port->second.find(receiver);
                if (found != port->second.end()) {
                    result = found->second;
                }
            }
            const int status = TranUpgradeResult(static_cast<uint8_t>(whole), result);
            if (status == 4) {
                spdlog::warn("sendStatusMiravo portIdx{}, rcvIdx{}, percent{}, result{}", target.iPortIndex, receiver,
                             whole, result);
                ++failures;
            }
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            SReceiverStatus card;
            if (cardOf(target.iPortIndex, receiver, card)) {
                currentDevice()->SetReceiverUpgradeStatus(card.mask, receiver, status);
                card.upgrade_status.cur_status = status;
                changed.push_back(std::move(card));
            }
        }
    }
    if (percent == 10000) {
        SFwTaskProgress progress;
        progress.taskType = kTaskType;
        progress.status = failures == 0 ? 1 : 2;
        progress.percent = 100;
        upgradelinks::pushTaskProgress(progress);
    }
    pushToHost(miravoToHost::getReceiverChange(changed));
}
