#include "miravo/CMiravoTrans.h"

#include <algorithm>
#include <vector>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"

namespace {
// Hardware test mode of a pattern type 0..21; 0 for any other.
int TransTestMode(EPatternType type)
{
    static const int kModes[22] = {1, 2, 3, 22, 23, 24, 14, 4, 29, 30, 27, 28, 20, 35, 13, 34, 25, 21, 0, 0, 15, 26};
    auto index = static_cast<uint32_t>(type);
    return index < 22 ? kModes[index] : 0;
}

// Output-group brightness ratio in 1/10000 of the maximum.
uint16_t TransGlobalBrightness(int value, int maximum, const SBrightAdjustType& adjust)
{
    float divisor = (maximum == 0 || maximum == 65535) ? 4000.0f : static_cast<float>(maximum);
    auto ratio = static_cast<uint32_t>(static_cast<float>(value) / divisor * 10000.0f);
    if (adjust.eType == 0) {
        return static_cast<uint16_t>(std::min<uint32_t>(ratio, 10000));
    }
    if (adjust.eType == 2) {
        float share = static_cast<float>(adjust.iOverridePercent) / 100.0f *
                      static_cast<float>(std::min<uint32_t>(ratio, 10000));
        return static_cast<uint16_t>(static_cast<uint32_t>(share));
    }
    return static_cast<uint16_t>(std::min<uint32_t>(ratio, 39999));
}

int TransHDRFormat(int32_t format)
{
    switch (format) {
    case 2:
        return 2;
    case 3:
        return 5;
    default:
        return 0;
    }
}

int TransVideoNetworkBitDepth(ENetworkBitDepth depth)
{
    return (depth == 1 || depth == 2) ? depth : 0;
}

int TransGenlockSource(int32_t source)
{
    switch (source) {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

// Hardware video-port type of an input of a board type and signal type.
uint8_t TransSignalType(uint8_t boardType, int32_t signalType)
{
    auto type = static_cast<uint32_t>(signalType);
    if (type > 3) {
        return 17;
    }
    switch (boardType) {
    case 17:
    case 27:
    case 46: {
        static const uint8_t kTypes[4] = {32, 32, 17, 17};
        return kTypes[type];
    }
    case 19:
    case 28:
        return type == 0 ? 34 : 17;
    case 21:
    case 23:
    case 47:
        return type <= 2 ? 33 : 17;
    case 22:
        return type == 0 ? 18 : 17;
    case 45:
        return 36;
    case 96: {
        static const uint8_t kTypes[4] = {34, 35, 33, 17};
        return kTypes[type];
    }
    default:
        return 17;
    }
}

// The output group in use; null when its index has no group.
COutputGroup* outputGroupInUse()
{
    CDeviceSimulator::getInstance();
    CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
    if (helper.m_curOutputGroupIdx >= helper.m_outputGroups.size()) {
        return nullptr;
    }
    return helper.m_outputGroups[helper.m_curOutputGroupIdx].get();
}

// Added to the genlock frame rate before it is stored.
constexpr float kFrameIntervalOffset = 0.000009f;
}  // namespace

CMiravoTrans::CMiravoTrans(CDeviceBase* device) : m_pDeviceBase(device) {}

uint32_t CMiravoTrans::CalcUsedCabinetMaxBrightness()
{
    if (m_pDeviceBase == nullptr) {
        return 0;
    }
    std::vector<SCabinetParam> params;
    m_pDeviceBase->GetUsedParamInfo(params);
    uint32_t maximum = 0;
    for (const auto& param : params) {
        maximum = std::max(maximum, static_cast<uint32_t>(param.max_luminance));
    }
    return maximum;
}

void CMiravoTrans::SetParamInfoToProcessor()
{
    if (m_pDeviceBase == nullptr) {
        return;
    }
    if (COutputGroup* group = outputGroupInUse()) {
        pushOutputGroup(*group);
    }
    pushDeviceWide();
}

void CMiravoTrans::pushOutputGroup(COutputGroup& group)
{
    // Test pattern.
    if (m_pDeviceBase->GetTestPatternOnOff()) {
        group.SetTestMode(static_cast<uint8_t>(TransTestMode(m_pDeviceBase->GetTestPatternType())), 0);
    } else {
        group.SetTestMode(0, 0);
    }
    SColor color = m_pDeviceBase->GetCustomColor();
    group.SetTestModeRGB(static_cast<uint16_t>(color.red), static_cast<uint16_t>(color.green),
                         static_cast<uint16_t>(color.blue));

    // Brightness.
    int brightness = m_pDeviceBase->GetBrightness();
    uint32_t maximum = CalcUsedCabinetMaxBrightness();
    uint16_t ratio = TransGlobalBrightness(brightness, static_cast<int>(maximum),
                                           m_pDeviceBase->GetBrightnessAdjustType());
    group.SetOGBright(ratio);
    group.SetOGBrightNits(static_cast<uint16_t>(brightness));
    group.SetOGMaxBright(static_cast<uint16_t>(maximum));

    // HDR, freeze and blackout.
    group.SetOGHDRMode(static_cast<uint8_t>(TransHDRFormat(m_pDeviceBase->GetGlobalHDRInfo().eHDRFormat)));
    group.FreezeScreen(m_pDeviceBase->GetFreezeOnOff() ? 1 : 0);
    group.EnableScreen(m_pDeviceBase->GetBlackoutOnOff() ? 1 : 0);
}

void CMiravoTrans::pushDeviceWide()
{
    CDeviceSimulator::getInstance();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();

    basic->SetOutputBitWidth(static_cast<uint8_t>(TransVideoNetworkBitDepth(m_pDeviceBase->GetVideoNetworkBitDepth())));

    SGenlockSource genlock = m_pDeviceBase->GetGenlockSource();
    basic->SetVsync(static_cast<uint8_t>(TransGenlockSource(genlock.source)));
    tagSVsyncInfoVsyncSource source;
    source.slot = static_cast<uint16_t>(genlock.signal.slotNum);
    source.boardType = static_cast<uint8_t>(genlock.signal.boardType);
    source.reserved = 0;
    source.signalType = TransSignalType(source.boardType, genlock.signal.eSignalType);
    source.portIdx = static_cast<uint8_t>(genlock.signal.sourceIndex);
    basic->SetVsyncSource(source);
    basic->SetFrameInterval(genlock.frameRate + static_cast<double>(kFrameIntervalOffset), ECalWay_None);
}
