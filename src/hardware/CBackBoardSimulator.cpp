#include "hardware/CBackBoardSimulator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "upgrade/CKestinFwUnpack.h"

namespace {
constexpr uint8_t kBackBoardType = 241;
constexpr size_t kCountsEnd = 44;
constexpr size_t kLayerCntAt = 44;
constexpr size_t kLaneCountsEnd = 72;
constexpr size_t kInputLanesAt = 72;
constexpr size_t kInputBoardStride = 72;
constexpr size_t kLaneSize = 9;
constexpr uint16_t kMaxInputBoards = 6;
constexpr uint8_t kInputLanes = 8;
constexpr uint8_t kOutputLanes = 4;
// Transmit flags and issued-packet counters towards the first two output boards.
constexpr size_t kOutputTxAt[2] = {504, 521};
constexpr size_t kStatesEnd = 622;
constexpr double kTickHz = 125000000.0;
}  // namespace

CBackBoardSimulator::CBackBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_className = "CBackBoardSimulator";
    spdlog::info("CBackBoardSimulator constructed");
    SetBoardKey(slot, boardType, boardSet, present);
    addChip(tagSBoardAndSlotChip{0, 0, 1, 0, 0});
}

bool CBackBoardSimulator::isValidFirmwarePack(const tagSFirmwarePack* pack, SRkUpgradeProcessor target)
{
    return checkUpgradeTarget(pack, target, LengthRule::EveryKind, m_className);
}

tagSBoardCntAndSlot CBackBoardSimulator::getBoardCntAndSlot() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_boardCntAndSlot;
}

void CBackBoardSimulator::SetBoardCntAndSlot(const tagSBoardCntAndSlot& record)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_boardCntAndSlot = record;
}

tagSTemperatureEnv CBackBoardSimulator::GetTemperatureEnv() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (m_sensor1.valid != 0 && m_sensor2.valid != 0) {
        return std::abs(m_sensor1.temperature) > std::abs(m_sensor2.temperature) ? m_sensor1 : m_sensor2;
    }
    if (m_sensor1.valid != 0) {
        return m_sensor1;
    }
    if (m_sensor2.valid != 0) {
        return m_sensor2;
    }
    return tagSTemperatureEnv{};
}

float CBackBoardSimulator::frequencyOfTicks(uint32_t ticks)
{
    return ticks == 0 ? 0.0f : static_cast<float>(kTickHz / ticks + 0.000009);
}

tagSTemperatureEnv CBackBoardSimulator::sensorFromBytes(uint8_t whole, uint8_t fraction)
{
    if (whole == 127 && fraction == 255) {
        return tagSTemperatureEnv{};
    }
    const int degrees = static_cast<int8_t>(whole);
    const auto magnitude = static_cast<int>(std::trunc(std::abs(degrees) + fraction * 0.0625));
    return tagSTemperatureEnv{1, static_cast<int16_t>(degrees > 0 ? magnitude * 100 : magnitude * -100)};
}

uint32_t CBackBoardSimulator::supportFlagsFromBytes(uint8_t b604, uint8_t b605, uint8_t b606)
{
    struct Move {
        uint8_t byte;  // 0: byte 604, 1: 605, 2: 606
        uint8_t from;
        uint8_t to;
    };
    static constexpr Move kMoves[] = {
        {0, 0, 7},  {0, 1, 6},  {0, 2, 5},  {0, 3, 4},  {0, 5, 2},  {0, 6, 1},  {0, 7, 0},
        {1, 0, 15}, {1, 1, 14}, {1, 2, 13}, {1, 3, 12}, {1, 4, 9},  {1, 5, 10}, {1, 6, 11},
        {1, 7, 8},  {2, 1, 22}, {2, 4, 19}, {2, 5, 18}, {2, 6, 17}, {2, 7, 16},
    };
    const uint8_t bytes[3] = {b604, b605, b606};
    uint32_t word = 1u << 3;
    for (const Move& m : kMoves) {
        word |= static_cast<uint32_t>((bytes[m.byte] >> m.from) & 0x01) << m.to;
    }
    return word;
}

uint8_t CBackBoardSimulator::vsyncModeFromBits(uint8_t bits)
{
    switch (bits & 0x03) {
    case 1:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
}

void CBackBoardSimulator::updateVideoInfo(const tagSBoardInfo* info)
{
    assert(info != nullptr && "info != nullptr");
    if (info == nullptr) {
        return;
    }
    if (info->boardType() != kBackBoardType || info->chipIdx() != 0) {
        return;
    }
    if (!recordFits(info, kCountsEnd, "board counts")) {
        return;
    }
    tagSBoardCntAndSlot ranges;
    ranges.inputBoardCnt = info->u16(32);
    ranges.inputSlotStart = info->u16(34);
    ranges.inputSlotEnd = info->u16(36);
    ranges.outputBoardCnt = info->u16(38);
    ranges.outputSlotStart = info->u16(40);
    ranges.outputSlotEnd = info->u16(42);
    SetBoardCntAndSlot(ranges);

    if (!recordFits(info, kLayerCntAt + 2, "layer count")) {
        return;
    }
    const auto layers = static_cast<uint8_t>(std::min<uint16_t>(info->u16(kLayerCntAt), 4));
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    if (std::shared_ptr<CMainBoardSimulator> main = model->getMainBoardSimulator(1)) {
        main->SetMaxLayerCnt(layers);
        main->SetOutputType(0);
    }
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    helper.getBasicData()->setMaxLayerCnt(layers);

    if (!recordFits(info, kLaneCountsEnd, "lane counts")) {
        return;
    }
    updateSerdes(info, ranges);
    updateVsyncAndFlags(info);
}

void CBackBoardSimulator::updateSerdes(const tagSBoardInfo* info, const tagSBoardCntAndSlot& ranges)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    const uint8_t inputLanes = std::min<uint8_t>(info->u8(70), kInputLanes);
    const uint16_t inputBoards = std::min<uint16_t>(ranges.inputBoardCnt, kMaxInputBoards);
    for (uint16_t i = 0; i < inputBoards; ++i) {
        tagSBoardErrorRateEachSerdesInfo lanes[kInputLanes] = {};
        for (uint8_t j = 0; j < inputLanes; ++j) {
            const size_t at = kInputLanesAt + kInputBoardStride * i + kLaneSize * j;
            if (!recordFits(info, at + kLaneSize, "input lane")) {
                continue;
            }
            lanes[j].statue = info->u8(at) & 0x01;
            lanes[j].rxPackCnt = info->u32(at + 1);
            lanes[j].FEErrorPackCnt = info->u16(at + 5);
            lanes[j].checkAndErroPackCnt = info->u16(at + 7);
        }
        const auto slot = static_cast<uint16_t>(ranges.inputSlotStart + i);
        if (std::shared_ptr<CInputBoardSimulator> board = model->getInputBoardSimulator(slot, 0xFF, 1)) {
            board->SetBoardErrorRateSerdesInfo(lanes, inputLanes, 1);
        }
    }
    const uint8_t outputLanes = std::min<uint8_t>(info->u8(71), kOutputLanes);
    for (uint16_t k = 0; k < 2; ++k) {
        const size_t at = kOutputTxAt[k];
        if (!recordFits(info, at + 1 + 4 * static_cast<size_t>(outputLanes), "output lanes")) {
            continue;
        }
        tagSBoardErrorRateEachSerdesInfo lanes[kOutputLanes] = {};
        for (uint8_t j = 0; j < outputLanes; ++j) {
            lanes[j].bTx_pll = info->u8(at) & 0x01;
            lanes[j].iIssuedPack = info->u32(at + 1 + 4 * j);
        }
        const auto slot = static_cast<uint16_t>(ranges.outputSlotStart + k);
        if (std::shared_ptr<COutputBoardSimulator> board = model->getOutputBoardSimulator(slot, 0xFF, 1)) {
            board->SetBoardErrorRateSerdesInfo(lanes, outputLanes, 0);
        }
    }
}

void CBackBoardSimulator::updateVsyncAndFlags(const tagSBoardInfo* info)
{
    if (!recordFits(info, kStatesEnd, "vsync and support states")) {
        return;
    }
    tagSVsyncInfoGenlockInfo genlock;
    genlock.present = info->u8(65);
    genlock.frameRate = frequencyOfTicks(info->u32(66));

    tagSVsyncInfoCurVsyncSource current;
    current.mode = vsyncModeFromBits(info->u8(49));
    current.slot = info->u16(50);
    current.boardType = 255;
    current.portIdx = info->u8(52);
    if (std::shared_ptr<CInputBoardSimulator> board = CDeviceSimulator::getInstance()->getInputBoardSimulator(current.slot, 0xFF, 1)) {
        current.boardType = board->GetBoardType();
        if (CInputPortSimulator* port = board->getInputPortSimulator(current.portIdx)) {
            current.portType = port->GetPortType();
        }
    }
    current.frequency = frequencyOfTicks(info->u32(53));
    const float outputRate = frequencyOfTicks(info->u32(618));

    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    const std::shared_ptr<COutputGroup> group = helper.currentOutputGroup();
    if (group == nullptr) {
        return;
    }
    CBasicData* basic = helper.getBasicData();
    basic->SetGenlockInfo(genlock);
    basic->SetCurVsyncSource(current);
    const uint8_t delays = info->u8(48);
    basic->Set0DelayAndLowDealyFlag(delays & 0x01, (delays >> 1) & 0x01);
    basic->SetOutputFrameInterval(outputRate);
    group->SetOG0DelayEthCntEachLayer0Delay(info->u8(46));

    const tagSTemperatureEnv sensor1 = sensorFromBytes(info->u8(584), info->u8(585));
    const tagSTemperatureEnv sensor2 = sensorFromBytes(info->u8(586), info->u8(587));
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_sensor1 = sensor1;
        m_sensor2 = sensor2;
    }
    basic->setUDlSupport(supportFlagsFromBytes(info->u8(604), info->u8(605), info->u8(606)));
}
