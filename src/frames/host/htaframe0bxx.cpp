// Output-port commands 0x0bxx: the picture area, backup flag, receiving-card
// layout and prohibit byte of the net ports. Each stores the value in the
// hardware model and sends the FPGA frames that carry it when it changed;
// none answers.
#include <algorithm>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/OutputPortCommands.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoHelper.h"

#define BEXON_FAMILY_COMMAND(cls) BEXON_HOST_COMMAND(cls, CHostToArmFrame0b)
#define BEXON_FAMILY_EMPTY_COMMAND(cls) BEXON_HOST_EMPTY_COMMAND(cls, CHostToArmFrame0b)

// Commands accepted and ignored: no answer, no log line, no change.
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b0100)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b3200)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b3601)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b3602)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b3701)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0b3702)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0bce00)
BEXON_FAMILY_EMPTY_COMMAND(CHostToArmFrame0bed00)

BEXON_FAMILY_COMMAND(CHostToArmFrame0b3000)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3100)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3300)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3401)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3402)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3403)
BEXON_FAMILY_COMMAND(CHostToArmFrame0b3500)

#undef BEXON_FAMILY_COMMAND
#undef BEXON_FAMILY_EMPTY_COMMAND

namespace {

constexpr uint64_t kAreaGroup = 1ULL << 24;
constexpr uint64_t kLayoutGroup = 1ULL << 29;
constexpr uint8_t kAnyFrame = 0xFF;
constexpr uint8_t kFixedPairBoard = 135;
constexpr size_t kLayoutAt = 10;       // first card record of 0b3300
constexpr size_t kCardRecord = 10;
constexpr size_t kMaxAreaPorts = 80;   // records of 0b3500
constexpr size_t kAreaRecordsAt = 6;
constexpr size_t kAreaRecord = 18;
constexpr size_t kBitmapAt = 2;        // first bitmap byte of 0b3403
constexpr size_t kPortIndexes = 256;   // a device-wide port index is one byte

NetportBatchSender g_batchSender = &CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime;

// The present net port of a device-wide index; two-byte fields select by their low byte.
std::shared_ptr<COutputPortSimulator> netport(uint16_t portIdx)
{
    return CDeviceSimulator::getInstance()->getOutputPortSimulator(static_cast<uint8_t>(portIdx & 0xFF), 1);
}

tagSFobOrNobOutputPortArea portAreaAt(const SCommandData& data, size_t at)
{
    tagSFobOrNobOutputPortArea area;
    area.x = data.u32(at);
    area.y = data.u32(at + 4);
    area.width = data.u32(at + 8);
    area.height = data.u32(at + 12);
    area.flag = 0;
    return area;
}

// While dynamic colour-temperature adjust is on, new colour-space frames
// follow every area or layout change.
void colourSpaceFollowUp()
{
    CMiravoHelper* helper = dispatcherHelper();
    CDeviceBase* device = helper != nullptr ? helper->getDeviceBase() : nullptr;
    if (device != nullptr && device->IsDynaColorTempAdjust()) {
        CArmToFpgaFrame::setGamutConversionCoefficient();
        CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
    }
}

void areaPush()
{
    g_batchSender(kAreaGroup, 0, {}, kAnyFrame);
    colourSpaceFollowUp();
}

void layoutPush(uint16_t portIdx)
{
    g_batchSender(kLayoutGroup, portIdx, {portIdx}, kAnyFrame);
    colourSpaceFollowUp();
}

}  // namespace

NetportBatchSender setNetportBatchSender(NetportBatchSender sender)
{
    NetportBatchSender before = g_batchSender;
    g_batchSender = sender != nullptr ? sender : &CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime;
    return before;
}

// One port's area.
FrameList CHostToArmFrame0b3000::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 17, data)) {
        return {};
    }
    const uint16_t portIdx = data.u16(0);
    const tagSFobOrNobOutputPortArea area = portAreaAt(data, 2);
    spdlog::info("portIdx=0x{:02x}, x=0x{:02x}, y=0x{:02x}, width=0x{:02x}, height=0x{:02x}", portIdx,
                 uint32_t{area.x}, uint32_t{area.y}, uint32_t{area.width}, uint32_t{area.height});
    std::shared_ptr<COutputPortSimulator> port = netport(portIdx);
    if (port != nullptr && port->SetFobOrNobOutputPortArea(area) != 0) {
        areaPush();
    }
    return {};
}

// One port's backup flag; the fixed pairs of a type-135 board stay.
FrameList CHostToArmFrame0b3100::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    const uint16_t portIdx = data.u16(0);
    const uint8_t flag = data.bytes[2];
    spdlog::info("CHostToArmFrame0b3100 portIdx=0x{:02x}, flag={}", portIdx, flag);
    std::shared_ptr<COutputPortSimulator> port = netport(portIdx);
    std::shared_ptr<COutputBoardSimulator> board =
        CDeviceSimulator::getInstance()->getOutputBoardSimulator(static_cast<uint8_t>(portIdx & 0xFF), 1);
    if (port == nullptr || board == nullptr || board->GetBoardType() == kFixedPairBoard) {
        return {};
    }
    tagSSFobOrNobOutputPortBackup backup;
    backup.backup = flag & 0x01;
    if (port->SetOutputPortBackup(backup) != 0) {
        CArmToFpgaFrame::setNetportBackup();
    }
    return {};
}

// One port's receiving-card layout, pushed whether or not it changed.
FrameList CHostToArmFrame0b3300::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 9, data)) {
        return {};
    }
    const uint16_t portIdx = data.u16(0);
    const uint16_t cardCnt = data.u16(5);
    spdlog::info("portIdx=0x{:02x}, flag={},recCardCnt={}", portIdx, data.bytes[2], cardCnt);
    const size_t recordBytes = size_t{cardCnt} * kCardRecord;
    if (!commandSizeAtLeast(getClassName(), data, recordBytes + kLayoutAt)) {
        return {};
    }
    std::shared_ptr<COutputPortSimulator> port = netport(portIdx);
    if (port == nullptr) {
        return {};
    }
    // A count above 128 is refused by the port, which keeps its layout.
    port->SetComplexLayout(cardCnt, data.bytes + kLayoutAt, static_cast<uint16_t>(std::min<size_t>(recordBytes, 0xFFFF)));
    layoutPush(portIdx);
    return {};
}

// The prohibit byte of every net port of every present output board.
FrameList CHostToArmFrame0b3401::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 0, data)) {
        return {};
    }
    const uint8_t disable = data.bytes[0];
    spdlog::info("disable={}", disable);
    bool changed = false;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        for (COutputPortSimulator* port : board->getNetportSimulators()) {
            if (port != nullptr) {
                changed = port->SetProhibit(disable) != 0 || changed;
            }
        }
    }
    if (changed) {
        CArmToFpgaFrame::setProhibitProcNetport();
    }
    return {};
}

// One port's prohibit byte.
FrameList CHostToArmFrame0b3402::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 2, data)) {
        return {};
    }
    const uint16_t portIdx = data.u16(0);
    const uint8_t disable = data.bytes[2];
    spdlog::info("netportIdx={},disable={}", portIdx, disable);
    std::shared_ptr<COutputPortSimulator> port = netport(portIdx);
    if (port != nullptr && port->SetProhibit(disable) != 0) {
        CArmToFpgaFrame::setProhibitProcNetport();
    }
    return {};
}

// The prohibit bytes of ports 0 .. count-1 from a bitmap, least significant
// bit first. The walk ends at the first missing port and at the payload's
// last bit.
FrameList CHostToArmFrame0b3403::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 11, data)) {
        return {};
    }
    const size_t count = data.u16(0);
    const size_t bits = (data.size - kBitmapAt) * 8;
    bool changed = false;
    for (size_t i = 0; i < count && i < bits && i < kPortIndexes; ++i) {
        std::shared_ptr<COutputPortSimulator> port = netport(static_cast<uint16_t>(i));
        if (port == nullptr) {
            break;
        }
        const auto bit = static_cast<uint8_t>((data.bytes[kBitmapAt + i / 8] >> (i % 8)) & 0x01);
        changed = port->SetProhibit(bit) != 0 || changed;
    }
    if (changed) {
        CArmToFpgaFrame::setProhibitProcNetport();
    }
    return {};
}

// The areas of ports 0 .. min(count, 80)-1, record i to port i.
FrameList CHostToArmFrame0b3500::localProcess()
{
    SCommandData data;
    if (!acceptOver(*this, 1445, data)) {
        return {};
    }
    const uint16_t netportCnt = data.u16(0);
    spdlog::info("netportCnt={}", netportCnt);
    const size_t count = std::min<size_t>(netportCnt, kMaxAreaPorts);
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<COutputPortSimulator> port = netport(static_cast<uint16_t>(i));
        if (port == nullptr) {
            break;
        }
        changed = port->SetFobOrNobOutputPortArea(portAreaAt(data, kAreaRecordsAt + kAreaRecord * i + 2)) != 0 || changed;
    }
    if (changed) {
        areaPush();
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0bxx;
const int g_frameLink_htaframe0bxx = 1;
