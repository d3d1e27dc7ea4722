#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "miravo/MiravoTypes.h"
#include "upgrade/UpgradeBase.h"

// Base of the receiving-card upgrade jobs: the target ports with their
// receivers, percent and result, and a time budget from which task-progress
// notices (task type 4) to the desktop application are derived.
class CRcvCardUpgradeBase : public CUpgradeBase, public CJobSleep {
public:
    static constexpr int kTaskType = 4;

    // Event type 2; a job sets its own afterwards.
    CRcvCardUpgradeBase(std::vector<SPortRcvIndexs> ports, CEventCreator* creator);
    ~CRcvCardUpgradeBase() override = default;

    void upgrade() override {}
    bool isFrontPanelUpgrading() override { return false; }
    // Keeps the low 16 bits.
    bool setUpgradePercent(unsigned int percent) override;
    bool setUpgradeResult(unsigned char result) override;
    // The log line of the first target port's first receiver.
    void sendStatusMiravo() override;
    // The budget is kept by updateUpgradeTime(int).
    void updateUpgradeTime(unsigned int /*length*/) override {}
    void lockIO(bool /*lock*/) override {}
    virtual bool isRcvCardUpgrading() { return false; }
    // A new budget of totalMs; nothing counted yet.
    virtual void updateUpgradeTime(int totalMs);
    // Card status of a whole percent and a result: 2 upgrading, 3 upgraded,
    // 4 failed.
    virtual int TranUpgradeResult(uint8_t wholePercent, uint8_t result);

    uint8_t getUpgradeResult() const;
    uint16_t getUpgradePercent() const;
    // Counts ms of the budget; pushes progress 0 to 99 when its whole value
    // changes, and at least every 2000 counted ms.
    void addProgress(int ms);
    void sendStatusMiravo(int port, int receiver, int percent, uint8_t result);

protected:
    std::vector<SPortRcvIndexs> m_portRcvs;
    int32_t m_elapsedMs = 0;
    int32_t m_totalMs = 0;
    mutable std::mutex m_mutex;
    uint8_t m_result = 0;
    uint16_t m_percent = 0;
};
