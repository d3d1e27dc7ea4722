// Calibration screen 0x001f and the vsync commands 0x0030 to 0x0033/01.
#include <cstring>

#include <spdlog/spdlog.h>

#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/host/HostCommandData.h"
#include "hardware/CDeviceSimulator.h"
#include "frames/host/StatusBlockModel.h"

BEXON_HOST_SETTING_COMMAND(CHostToArmFrame001f00)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003000)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003100)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003200)
BEXON_HOST_SETTING_COMMAND(CHostToArmFrame003301)

namespace {
using statusblock::basicData;
}  // namespace

FrameList CHostToArmFrame001f00::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 1, data)) {
        return {};
    }
    spdlog::info("enable={}", data.bytes[0]);
    if (basicData()->EnableCaliScreen(data.bytes[0]) != 0) {
        CArmToFpgaFrame::setShutterSync(1, {}, 1);
    }
    return {};
}

// The vsync commands send the whole vsync state whether or not the value changed.
FrameList CHostToArmFrame003000::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 1, data)) {
        return {};
    }
    spdlog::info("vsync={}", data.bytes[0]);
    basicData()->SetVsync(data.bytes[0]);
    CArmToFpgaFrame::setVsync();
    return {};
}

FrameList CHostToArmFrame003100::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, sizeof(tagSVsyncInfoVsyncSource), data)) {
        return {};
    }
    tagSVsyncInfoVsyncSource source;
    std::memcpy(&source, data.bytes, sizeof(source));
    spdlog::info("slot={},boardType={},boardIdx={},videoType={},videoIdx={}", uint16_t{source.slot}, source.boardType,
                 source.reserved, source.signalType, source.portIdx);
    basicData()->SetVsyncSource(source);
    CArmToFpgaFrame::setVsync();
    return {};
}

FrameList CHostToArmFrame003200::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 4, data)) {
        return {};
    }
    const uint32_t interval = data.u32(0);
    spdlog::info("frameInterval={}", interval);
    basicData()->SetFrameInterval(static_cast<double>(interval), ECalWay_100);
    CArmToFpgaFrame::setVsync();
    return {};
}

FrameList CHostToArmFrame003301::localProcess()
{
    SCommandData data;
    if (!acceptCommand(*this, 4, data)) {
        return {};
    }
    const uint32_t phase = data.u32(0);
    spdlog::info("phase={}", phase);
    basicData()->SetVsyncPhase(phase);
    CArmToFpgaFrame::setVsync();
    return {};
}

// Referenced from the frame registry so this file is always linked in.
extern const int g_frameLink_htaframe001f;
const int g_frameLink_htaframe001f = 1;
