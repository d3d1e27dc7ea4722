#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/baseFrame.h"

// Board-information report (0x0a), possibly cut into several packets.
class CFpgaToArmFrame0a : public CFpgaToArmBaseFrame {
public:
    static constexpr int64_t kMinPacketSize = 57;
    static constexpr int64_t kRecordsOffset = 24;
    static constexpr uint16_t kMaxRecordsLen = 1512;
    static constexpr uint16_t kMaxBoardLen = 1536;

    explicit CFpgaToArmFrame0a(std::string className) : CFpgaToArmBaseFrame(std::move(className)) {}

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) override;
    bool isComplete() override;
    FrameList process() override;

    // Whether the length field and the records agree (the packet is at
    // least as long as the header).
    static bool isFrameValid(const std::shared_ptr<_stFrameWrapper>& wrapper);
    // The size check and isFrameValid: whether a packet is kept.
    static bool isPacketAccepted(const std::shared_ptr<_stFrameWrapper>& wrapper);
    size_t packetCount() const { return m_packets.size(); }

    // True once the first complete report has started parameter initialisation.
    static bool paramInited();

private:
    std::vector<std::shared_ptr<_stFrameWrapper>> m_packets;
};
