#include "miravo/CMiravoTrans.h"

#include <algorithm>
#include <vector>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTransDataConverter.h"

namespace {
const CMiravoTransDataConverter kConvert;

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
        group.SetTestMode(static_cast<uint8_t>(kConvert.TransTestMode(m_pDeviceBase->GetTestPatternType())), 0);
    } else {
        group.SetTestMode(0, 0);
    }
    SColor color = m_pDeviceBase->GetCustomColor();
    group.SetTestModeRGB(static_cast<uint16_t>(color.red), static_cast<uint16_t>(color.green),
                         static_cast<uint16_t>(color.blue));

    // Brightness.
    int brightness = m_pDeviceBase->GetBrightness();
    uint32_t maximum = CalcUsedCabinetMaxBrightness();
    uint16_t ratio = kConvert.TransGlobalBrightness(brightness, static_cast<int>(maximum),
                                           m_pDeviceBase->GetBrightnessAdjustType());
    group.SetOGBright(ratio);
    group.SetOGBrightNits(static_cast<uint16_t>(brightness));
    group.SetOGMaxBright(static_cast<uint16_t>(maximum));

    // HDR, freeze and blackout.
    group.SetOGHDRMode(static_cast<uint8_t>(kConvert.TransHDRFormat(m_pDeviceBase->GetGlobalHDRInfo().eHDRFormat)));
    group.FreezeScreen(m_pDeviceBase->GetFreezeOnOff() ? 1 : 0);
    group.EnableScreen(m_pDeviceBase->GetBlackoutOnOff() ? 1 : 0);
}

void CMiravoTrans::pushDeviceWide()
{
    CDeviceSimulator::getInstance();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();

    basic->SetOutputBitWidth(static_cast<uint8_t>(kConvert.TransVideoNetworkBitDepth(m_pDeviceBase->GetVideoNetworkBitDepth())));

    SGenlockSource genlock = m_pDeviceBase->GetGenlockSource();
    basic->SetVsync(static_cast<uint8_t>(kConvert.TransGenlockSource(genlock.source)));
    tagSVsyncInfoVsyncSource source;
    source.slot = static_cast<uint16_t>(genlock.signal.slotNum);
    source.boardType = static_cast<uint8_t>(genlock.signal.boardType);
    source.reserved = 0;
    source.signalType = kConvert.TransSignalType(source.boardType, genlock.signal.eSignalType);
    source.portIdx = static_cast<uint8_t>(genlock.signal.sourceIndex);
    basic->SetVsyncSource(source);
    basic->SetFrameInterval(genlock.frameRate + static_cast<double>(kFrameIntervalOffset), ECalWay_None);
}
