// Layout enable 0x0054, automatic brightness 0x0056, net-port groups 0x0057
// to 0x005A and the output bit width 0x005C.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/XLogger.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/StatusBlockModel.h"
#include "hardware/CDeviceSimulator.h"

// Stores host settings in the device's basic data and, when the store reports a change, has the
// FPGA frames that depend on them sent. Each handler first calls acceptCommand with the payload
// size it needs, so the fixed offsets read afterwards lie inside the data. The model's return
// value then decides: zero ends the command without a send. The FPGA calls are not given the
// host's value, so the store has to come before them. The group-name handler ends at the store.
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005400)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005600)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005700)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005800)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005900)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005a00)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame005c00)

namespace {
using statusblock::basicData;
// A group payload has a fixed size: two count bytes and then 16 entry slots, however many the
// count declares as used.
constexpr size_t kGroups = 16;
constexpr size_t kTextEntrySize = sizeof(tagSNetportGroupText);
constexpr size_t kBrightEntrySize = sizeof(tagSNetportGroupBright);
constexpr uint64_t kLayoutChange = 1ULL << 29;

bool dynamicColourTemperature()
{
    // With no device model the answer is false, so the layout command then skips its two colour
    // frames.
    CDeviceBase* device = statusblock::deviceModel();
    return device != nullptr && device->IsDynaColorTempAdjust();
}

// The group-count line and the entries it names, at most the 16 carried.
uint16_t logGroupCount(const SCommandData& data)
{
    const uint16_t count = data.u16(0);
    spdlog::info("groupCnt={}", count);
    return count;
}

// The size check covers 16 entries, so this bound keeps the log loops inside the payload: a count
// of 20 logs entries 0 to 15, and entry 15 ends exactly at the required size.
size_t entriesToLog(uint16_t count) { return std::min<size_t>(count, kGroups); }
}  // namespace

FrameList CHostToArmFrame005400::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 1, data)) {
        return {};
    }
    // Bit 0 alone decides: 0x03 enables, 0x02 disables.
    const uint8_t enable = data.bytes[0] & 0x01;
    spdlog::info("enable={}", enable);
    if (basicData()->EnableLayout(enable) == 0) {
        return {};
    }
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kLayoutChange, 0xFFFF, {}, 0xFF);
    if (dynamicColourTemperature()) {
        CArmToFpgaFrame::setGamutConversionCoefficient();
        CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
    }
    return {};
}

FrameList CHostToArmFrame005600::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2, data)) {
        return {};
    }
    spdlog::info("enable={},bright = {}", data.bytes[0], data.bytes[1]);
    // Both bytes go to the model as one 16-bit value, so a change of either the enable or the
    // brightness byte can trigger the send.
    if (basicData()->SetAutoBright(data.u16(0)) != 0) {
        CArmToFpgaFrame::setAutoBright();
    }
    return {};
}

FrameList CHostToArmFrame005700::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 1, data)) {
        return {};
    }
    spdlog::info("enable={}", data.bytes[0]);
    if (basicData()->EnableNetportGroup(data.bytes[0]) != 0) {
        CArmToFpgaFrame::setNetportBright();
    }
    return {};
}

FrameList CHostToArmFrame005800::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2 + kGroups * kTextEntrySize, data)) {
        return {};
    }
    const uint16_t count = logGroupCount(data);
    for (size_t i = 0; i < entriesToLog(count); ++i) {
        // Skips the count and i whole entries. An entry opens with its two-byte group index, which
        // is why the text starts at at + 2 and is two bytes shorter than the entry.
        const size_t at = 2 + i * kTextEntrySize;
        spdlog::info("groupIdx={},str={}", data.u16(at), printableField(data.bytes + at + 2, kTextEntrySize - 2));
    }
    // Names reach no FPGA.
    basicData()->SetNetportGroupName(count, data.bytes + 2);
    return {};
}

FrameList CHostToArmFrame005900::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2 + kGroups * kTextEntrySize, data)) {
        return {};
    }
    const uint16_t count = logGroupCount(data);
    spdlog::logger* logger = spdlog::default_logger_raw();
    for (size_t i = 0; i < entriesToLog(count); ++i) {
        const size_t at = 2 + i * kTextEntrySize;
        spdlog::info("groupIdx={}", data.u16(at));
        // Rows are formatted only when the debug level is on; default_logger_raw can return null,
        // hence the first test.
        if (logger != nullptr && logger->should_log(spdlog::level::debug)) {
            CXLogger::logRows(*logger, data.bytes + at + 2, kTextEntrySize - 2);
        }
    }
    if (basicData()->SetNetportGroupContent(count, data.bytes + 2) != 0) {
        CArmToFpgaFrame::setNetportBright();
    }
    return {};
}

FrameList CHostToArmFrame005a00::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2 + kGroups * kBrightEntrySize, data)) {
        return {};
    }
    const uint16_t count = logGroupCount(data);
    for (size_t i = 0; i < entriesToLog(count); ++i) {
        const size_t at = 2 + i * kBrightEntrySize;
        spdlog::info("groupIdx={},bright={}", data.u16(at), data.u16(at + 2));
    }
    if (basicData()->SetNetportGroupBright(count, data.bytes + 2) != 0) {
        CArmToFpgaFrame::setNetportBright();
    }
    return {};
}

FrameList CHostToArmFrame005c00::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 1, data)) {
        return {};
    }
    spdlog::info("bitWidth={}", data.bytes[0]);
    if (basicData()->SetOutputBitWidth(data.bytes[0]) != 0) {
        // The received width reaches the model only; the argument here is a constant 0.
        CArmToFpgaFrame::setOutputBitWidth(0);
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0054;
// A const at namespace scope has internal linkage in C++. The extern declaration before it is what
// makes the symbol visible to the registry.
const int g_frameLink_htaframe0054 = 1;
