// Frame-frequency multiplication 0x0034, sub-commands 0x01 to 0x08: each
// stores one value and sends the FPGA frames that carry it when it changed.
#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "hardware/CDeviceSimulator.h"
#include "frames/host/StatusBlockModel.h"

BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003401)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003402)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003403)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003404)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003405)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003406)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003407)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003408)

namespace {
using statusblock::basicData;
constexpr uint64_t kFreqMultChange = 0x1000000;  // bit 24
constexpr uint8_t kAllFrames = 0xFF;

// The areas of one multiplied frame (0xFF: all) with the layout.
void sendFreqMultArea(uint8_t frame) { CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kFreqMultChange, 0, {}, frame); }

// The one-byte sub-commands: value line, setter, and on a change the
// parameters, with the areas of every frame when withAreas.
FrameList oneByteSetting(const CHostToArmBaseFrame& frame, const char* field, int (CBasicData::*setter)(uint8_t),
                         bool withAreas)
{
    SCommandData data;
    if (!acceptCommand(frame, 1, data)) {
        return {};
    }
    const uint8_t value = data.bytes[0];
    spdlog::info("{}={}", field, value);
    if ((basicData()->*setter)(value) != 0) {
        CArmToFpgaFrame::setFreqMultParam();
        if (withAreas) {
            sendFreqMultArea(kAllFrames);
        }
    }
    return {};
}
}  // namespace

FrameList CHostToArmFrame003401::localProcess()
{
    return oneByteSetting(*this, "enable", &CBasicData::EnableFreqMult, true);
}

FrameList CHostToArmFrame003402::localProcess()
{
    return oneByteSetting(*this, "mode", &CBasicData::SetFreqMultMode, false);
}

FrameList CHostToArmFrame003403::localProcess()
{
    return oneByteSetting(*this, "multiple", &CBasicData::SetFreqMultMultiple, false);
}

FrameList CHostToArmFrame003404::localProcess()
{
    return oneByteSetting(*this, "enable", &CBasicData::EnableFrameRemapping, true);
}

FrameList CHostToArmFrame003405::localProcess()
{
    return oneByteSetting(*this, "multiple", &CBasicData::SetFrameRemappingMultiple, false);
}

FrameList CHostToArmFrame003406::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 2, data)) {
        return {};
    }
    const uint8_t idx = data.bytes[0];
    const uint8_t content = data.bytes[1];
    spdlog::info("idx={},content={}", idx, content);
    if (basicData()->SetFreqMultContent(idx, content) != 0) {
        sendFreqMultArea(idx);
    }
    return {};
}

FrameList CHostToArmFrame003407::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 7, data)) {
        return {};
    }
    const uint8_t idx = data.bytes[0];
    tagSFreqMultRGB rgb;
    rgb.r = data.u16(1);
    rgb.g = data.u16(3);
    rgb.b = data.u16(5);
    spdlog::info("idx={},r={},g={},b={}", idx, uint16_t{rgb.r}, uint16_t{rgb.g}, uint16_t{rgb.b});
    if (basicData()->SetFreqMultRGB(idx, rgb) != 0) {
        sendFreqMultArea(idx);
    }
    return {};
}

FrameList CHostToArmFrame003408::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 9, data)) {
        return {};
    }
    const uint8_t idx = data.bytes[0];
    tagSFreqMultCoordinate coordinate;
    coordinate.x = data.u32(1);
    coordinate.y = data.u32(5);
    spdlog::info("idx={},x={},y={}", idx, uint32_t{coordinate.x}, uint32_t{coordinate.y});
    if (basicData()->SetFreqMultCoordinate(idx, coordinate) != 0) {
        sendFreqMultArea(idx);
    }
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe0034;
const int g_frameLink_htaframe0034 = 1;
