#include "frames/fpga/FpgaToArmFrame0a.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/BaseEvent.h"
#include "core/CenterManager.h"
#include "core/WorkerManager.h"
#include "core/frameFactory.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"

namespace {
std::atomic<bool> g_paramInited{false};

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool CFpgaToArmFrame0a::paramInited() { return g_paramInited.load(); }

bool CFpgaToArmFrame0a::isFrameValid(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    const uint8_t* data = wrapper->data;
    uint16_t len = readU16(data + 22);
    if (len < 1 || len > kMaxRecordsLen) {
        spdlog::error("Fpga Frame len over, len = {}\n", len);
        return false;
    }
    if (24 + static_cast<int64_t>(len) > wrapper->bufferSize) {
        spdlog::error("Fpga Frame records run past the packet, len = {}, size = {}\n", len, wrapper->bufferSize);
        return false;
    }
    uint32_t count = 0;
    while (count != len) {
        uint16_t boardLen = readU16(data + 24 + count);
        if (boardLen > kMaxBoardLen) {
            spdlog::error("Fpga Frame each board len over, len = {}\n", boardLen);
            return false;
        }
        if (boardLen == 0 || boardLen > len - count) {
            spdlog::error("Fpga Frame each board len error, len = {}\n", boardLen);
            return false;
        }
        count += boardLen;
    }
    return true;
}

void CFpgaToArmFrame0a::setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper)
{
    if (!wrapper || wrapper->data == nullptr || wrapper->bufferSize < kMinPacketSize) {
        spdlog::error("bufferSize error, fw->bufferSize = {}\n", wrapper ? wrapper->bufferSize : 0);
        return;
    }
    if (!isFrameValid(wrapper)) {
        return;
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
    tagSBoardHotPlug plug;
    for (const auto& packet : m_packets) {
        CFpgaBoardInfoProcessor::updateDeviceSimulator(packet, plug);
    }
    m_packets.clear();
    bool expected = false;
    if (g_paramInited.compare_exchange_strong(expected, true)) {
        auto event = std::make_shared<CBaseEvent>(AppEventType_ParamInit, nullptr);
        CCenterManager::getInstance()->getWorkerManager()->run(event);
    }
    return {};
}

BEXON_REGISTER_FRAME(CFpgaToArmFrame0a)

// Keeps the FPGA report classes linked in with the frame registry.
extern const int g_frameLink_fpgaToArmFrame08;
[[gnu::used]] static const int* const g_frame08Link = &g_frameLink_fpgaToArmFrame08;
extern const int g_frameLink_fpgaToArmFrame0a;
const int g_frameLink_fpgaToArmFrame0a = 1;
