#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TimerThread.h"
#include "core/frameWrapper.h"
#include "hardware/RcvCardRecords.h"
#include "upgrade/FwUpgradeBase.h"

// One monitored field of a card's data block.
struct tagSCompare {
    uint16_t offset = 0;
    uint16_t count = 0;      // 1 to 4 bytes
    uint8_t mode = 0;        // 0: rise above the threshold; 1: any difference
    uint32_t threshold = 0;
    uint32_t byteOrder = 0;  // 0: first byte least significant
};

// Watches the receiving cards' data blocks (one per card, by output board
// and port) for changes in a few fields and sends the blocks of changed
// cards from byte 16 on, 100 ms after a change, or all of them on demand.
// The blocks handed over are copied.
class CUpateRcvCardDataWorker : public CTimerThread {
public:
    using CardData = std::map<tagSBoardKey, std::map<uint16_t, std::vector<const uint8_t*>>>;
    using CardLengths = std::map<tagSBoardKey, std::map<uint16_t, std::vector<uint16_t>>>;

    static constexpr int kChangeDelayMs = 100;
    static constexpr int kOvertimeMs = 120000;

    static CUpateRcvCardDataWorker* getInstance();
    CUpateRcvCardDataWorker();
    ~CUpateRcvCardDataWorker() override;

    void preTimerRun() override {}
    void timerEvent(int id) override;

    void SetAutoUpdateEnable(int enable);
    void SetAllRcvCardChange(int changed);
    void SetInterface(_eFrameChannelType channel, const tagSInterface& iface);
    // Compares the blocks with those of the previous call and keeps them.
    void SetRcvCardData(const CardData& data, const CardLengths& lengths);
    void DataChangeVectorResize(const CardData& data);
    static std::shared_ptr<_stFrameWrapper> GroupRcvCardFrame(_eFrameChannelType channel, const tagSInterface& iface,
                                                              const uint8_t* data, uint16_t length);
    void SendChangeData();
    void ReadRcvCardData(_eFrameChannelType channel, const tagSInterface& iface);

    std::vector<tagSCompare> monitorTable();

private:
    using Blocks = std::map<tagSBoardKey, std::map<uint16_t, std::vector<std::vector<uint8_t>>>>;
    using Marks = std::map<tagSBoardKey, std::map<uint16_t, std::vector<int>>>;

    void CreateMonitorParam();
    void resizeMarks(const CardData& data);
    bool sameShape(const CardData& data) const;
    void send(const std::vector<uint8_t>& block, _eFrameChannelType channel, const tagSInterface& iface);

    std::mutex m_dataMutex;
    Blocks m_blocks;
    int m_autoUpdate = 0;
    std::mutex m_monitorMutex;
    std::vector<tagSCompare> m_monitors;
    int m_allChanged = 0;
    int m_anyChanged = 0;
    std::mutex m_changeMutex;
    Marks m_marks;
    float m_firstFraction = 0.1f;
    float m_secondFraction = 0.1f;
    _eFrameChannelType m_channel = FrameChannelType_UNKNOW;
    tagSInterface m_interface;
    std::atomic<int> m_changeTimerId{0};
    std::atomic<int> m_overtimeTimerId{0};
};

// C-style callbacks: send what changed; send everything.
void ActivelyUpateData(void* worker);
void UpateDataOvertime(void* worker);
