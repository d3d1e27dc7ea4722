#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/frameWrapper.h"
#include "upgrade/jobs/RcvCardUpgradeBase.h"

class CCompostieBaseFrame;

// The key of a group of target cards: cabinet parameter id (manufacturer
// << 16, product family << 8, TV SID) and receiver type.
struct tagSReceiverType {
    uint32_t cabinetParamId = 0;
    int32_t rcvType = 0;

    bool operator<(const tagSReceiverType& o) const
    {
        return std::tie(cabinetParamId, rcvType) < std::tie(o.cabinetParamId, o.rcvType);
    }
    bool operator==(const tagSReceiverType& o) const = default;
};

// The flash facts of one card, 28 bytes; the u16 fields are big-endian.
struct SRcvUpgradeProgramInfo {
    uint32_t reserved = 0;
    int32_t portIdx = 0;  // as requested
    int32_t rcvIdx = 0;
    uint8_t bValid = 0;  // the device model knows the card
    uint8_t opFlashType = 0;
    uint8_t opFlashFrame = 0;
    uint8_t supportSdram = 0;
    uint8_t hasGoldenBackup = 0;
    uint8_t bSupportSelPart = 0;
    uint8_t supportGoldenUpgrade = 0;
    uint8_t goldenStartAddr = 0;
    uint8_t startAdd[2] = {};
    uint8_t realLen[2] = {};
    uint8_t fileLength[2] = {};
    uint8_t tail[2] = {};
};
static_assert(sizeof(SRcvUpgradeProgramInfo) == 28);

// One planned receiving-card command.
struct SRcvUpgradeCmdSlot {
    static constexpr size_t kDataSize = 1536;
    uint8_t data[kDataSize] = {};
    uint16_t len = 0;      // bytes of data used
    uint32_t waitMs = 0;   // pacing interval of its frames
    uint16_t port = 0xFFFF;  // output port 0 to 79, 0xFFFF every port
    uint16_t reserved1 = 0xFFFF;
    uint32_t reserved2 = 0;
};

// The plan of one group, preset as the run presets it.
struct SRcvGetUpgradeCmdData {
    std::string filePath;  // the cabinet's upgrade file (".hex"), or empty
    uint32_t reserved = 0;
    bool bBroadcast = true;  // the group covers every card of each of its ports
    int32_t portCount = 0;
    int32_t addressed = -1;  // 0 when addressed as a broadcast or as one card
    int32_t portIndex = -1;
    int32_t rcvIndex = -1;
    int32_t rcvCount = 0;
    std::vector<SRcvUpgradeProgramInfo> programInfos;  // rcvCount entries
    std::vector<SRcvUpgradeCmdSlot> cmdSlots;          // the filled slots only
    int32_t cmdCount = 0;                              // slots to send, from the first
};

// Reprograms the receiving cards behind the output ports (event type 7):
// pauses detection, groups the target cards by type, plans each group, sends
// every planned command as receiving-card tunnel frames in one paced serial
// output frame, waits for the send and the detection, and reports each card's
// CRC flag as its result to the device model and the desktop application.
class CRcvCardMainUpgrade : public CRcvCardUpgradeBase {
public:
    using PortReceivers = std::map<int, std::vector<int>>;
    using Groups = std::map<tagSReceiverType, PortReceivers>;
    using CrcFlags = std::map<int, std::map<int, bool>>;

    static constexpr int kPortCount = 80;
    static constexpr size_t kMaxSlots = 8192;
    static constexpr int kPollMs = 100;
    static constexpr int kSendSlackMs = 10000;
    static constexpr int kDetectPolls = 500;
    static constexpr uint32_t kMinFrameMs = 3;

    CRcvCardMainUpgrade(std::vector<SPortRcvIndexs> ports, CEventCreator* creator);
    ~CRcvCardMainUpgrade() override = default;

    void upgrade() override;
    // Reports every target card's status to the device model and the
    // desktop application.
    void sendStatusMiravo() override;
    // Locks the front panel's keys.
    void lockIO(bool lock) override;
    bool isRcvCardUpgrading() override { return m_upgrading.load(); }
    using CRcvCardUpgradeBase::setUpgradeResult;
    // The result of every receiver of every port.
    virtual bool setUpgradeResult(uint8_t result, std::map<int, std::vector<int>>& ports);
    virtual bool setUpgradeResult(uint8_t result, int port, int receiver);

    void pauseDetectRcvCardThread(bool pause);
    // The known target cards by type, then by requested port.
    void ReceiverUpgradeTypeClassify(Groups& out);
    void getReceiverUpgradeInfo(const tagSReceiverType& key, PortReceivers& group, SRcvGetUpgradeCmdData& plan);
    void getReceiverUpgradeBroadcastInfo(PortReceivers& group, bool& bBroadcast, int& portCount, int& portIndex,
                                         int& rcvCount);
    // True when the device model knows the card.
    bool getOutputPortUpgradeInfo(int port, int receiver, SRcvUpgradeProgramInfo& info);
    void ResetReceiversCrcCheckResult();
    // Each entry of a known card takes its CRC flag.
    void getReceiversCrcCheckResult(CrcFlags& flags);
    void printfUpgradeInfo(SRcvGetUpgradeCmdData& plan);
    int getDevicePortCount() { return kPortCount; }

    // Appends the tunnel frames of the plan's slots and adds their pacing
    // (at least 3 ms a slot) to totalSendTime; the last slot's interval
    // becomes lastFramesWaitTime.
    static void appendSlotFrames(const SRcvGetUpgradeCmdData& plan,
                                 std::vector<std::shared_ptr<_stFrameWrapper>>& frames, int& totalSendTime,
                                 int& lastFramesWaitTime);

protected:
    // The receiving cards' programming commands of a planned group, in
    // sending order; no such command is defined yet, so there are none.
    virtual std::vector<SRcvUpgradeCmdSlot> planCmdSlots(const tagSReceiverType& key, const PortReceivers& group,
                                                         const SRcvGetUpgradeCmdData& plan);

private:
    // Polls until the send record reads 100 (plus the last frame's
    // interval), at most totalSendTime + 10 s.
    void waitForSend(CCompostieBaseFrame& record, int totalSendTime, int lastFramesWaitTime);
    // Polls until the detection has read the cards back, at most 500 polls.
    void waitForDetection();

    std::recursive_mutex m_deviceMutex;
    std::atomic<bool> m_upgrading{false};
    std::map<int, std::map<int, uint8_t>> m_rcvResults;
};
