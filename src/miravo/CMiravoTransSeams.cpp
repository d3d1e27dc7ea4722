// Seam correction: the trimming factors of the receiving cards and the
// trimming record (switch, screen colour, crosshair) of the output group in
// use.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "device/CPrcBasicData.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/OutputFrames.h"
#include "frames/output/ReadTrimmingFactor.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAll;
using transshared::kConvert;
using transshared::groupInUse;

constexpr int kScreenShowOff = 7;
constexpr uint16_t kTypeOneBit = 1u << 9;
constexpr uint16_t kTypeTwoBit = 1u << 10;

uint16_t devicePort(int port) { return TransFlatPortIdx(static_cast<uint16_t>(port)); }

// The screen colour of a show-info type as the record's colour bytes.
void setScreenColour(tagSTrimmingData& trimming, int type)
{
    const uint32_t rgb = kConvert.TransSreenShowInfo(type);
    trimming.backColor[0] = static_cast<uint8_t>(rgb & 0xFF);
    trimming.backColor[1] = static_cast<uint8_t>((rgb >> 8) & 0xFF);
    trimming.backColor[2] = static_cast<uint8_t>((rgb >> 16) & 0xFF);
}

void setCanvas(tagSTrimmingData& trimming, const COutputGroup& group)
{
    const tagSOGCanvas canvas = group.GetOGCanvas();
    trimming.width = static_cast<uint16_t>(canvas.size.canvasWidth & 0xFFFF);
    trimming.height = static_cast<uint16_t>(canvas.size.canvasHeight & 0xFFFF);
}

// Two bytes per point, high first: the delta's low 8 bits and its sign in
// bit 8; type 1 sets bit 9, type 2 bit 10, type 0 neither, other types keep
// the bits of the point before.
std::vector<uint8_t> seamPointWords(const std::vector<SRKSeamPointData>& points)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(points.size() * 2);
    uint16_t typeBits = 0;
    for (const SRKSeamPointData& point : points) {
        if (point.iType == 0) {
            typeBits = 0;
        } else if (point.iType == 1) {
            typeBits = kTypeOneBit;
        } else if (point.iType == 2) {
            typeBits = kTypeTwoBit;
        }
        const auto word = static_cast<uint16_t>(typeBits | (point.iDelta < 0 ? 0x100 : 0) |
                                                (static_cast<uint32_t>(point.iDelta) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    return bytes;
}

// Batch start, the entries' frames, the interval command and batch end as
// one serial frame that holds back the cards' automatic detection.
void sendTrimmingBatch(CArmToRcvCardFrame::Wrappers entries, uint32_t interval)
{
    CArmToRcvCardFrame::Wrappers list;
    list.push_back(CArmToRcvCardFrame::setBatchStart_ex());
    list.insert(list.end(), entries.begin(), entries.end());
    const CArmToRcvCardFrame::Wrappers pace = CArmToRcvCardFrame::writeTrimingDeltaInterval(interval);
    list.insert(list.end(), pace.begin(), pace.end());
    list.push_back(CArmToRcvCardFrame::setBatchEnd_ex());
    auto frame = std::make_shared<COutputSerialFrame>(list);
    frame->setCpFrame(std::make_shared<CRcvCardTrimmingDeltaCPFrame>());
    CArmToFpgaFrame::sendOutputFrame(frame);
}

}  // namespace

bool CMiravoTrans::SetOSCMStatus(bool enter, bool saveAndQuit)
{
    if (saveAndQuit && !enter) {
        CArmToRcvCardFrame::sendTrimmingSolidCmd();
    } else if (!saveAndQuit) {
        CArmToRcvCardFrame::reloadTrimmingFactor();
    }
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    tagSTrimmingData trimming = group->GetOGRealTimeParam().trimming;
    trimming.enable = enter ? 1 : 0;
    setScreenColour(trimming, m_pDeviceBase != nullptr ? static_cast<int>(m_pDeviceBase->GetScreenShowMode()) : 0);
    if (group->EnableTrimming(trimming) != 0) {
        CArmToFpgaFrame::setTrimming();
    }
    return true;
}

bool CMiravoTrans::SetGlobalCalibration(uint8_t type)
{
    spdlog::info("SetGlobalCalibration iType = {}", type);
    CArmToRcvCardFrame::setCaliSwitch(kAll, kAll, type);
    CArmToRcvCardFrame::setThermalEffectRemoval(kAll, kAll);
    return true;
}

bool CMiravoTrans::SetScreenShowInfo(int type)
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    spdlog::info("SetScreenShowInfo type = {}", type);
    tagSTrimmingData trimming = group->GetOGRealTimeParam().trimming;
    if (type == kScreenShowOff) {
        trimming.enable = 0;
    } else {
        trimming.enable = m_pDeviceBase != nullptr && m_pDeviceBase->IsEnterOSCM() ? 1 : 0;
        setScreenColour(trimming, type);
    }
    setCanvas(trimming, *group);
    const bool changed = group->EnableTrimming(trimming) != 0;
    if (changed) {
        CArmToFpgaFrame::setTrimming();
    }
    return changed;
}

bool CMiravoTrans::SeamsReadbackTargetData(int port, int card, int x, int y, int width, int height,
                                           std::vector<std::vector<uint8_t>>& data)
{
    data = CReadTrimmingFactorStdAysnc::getInstance()->read(
        devicePort(port), static_cast<uint16_t>(card), static_cast<uint16_t>(x), static_cast<uint16_t>(y),
        static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    return true;
}

bool CMiravoTrans::SeamsSendTargetData(int port, int card, int x, int y, int width, int height, const char* data,
                                       int length)
{
    // The builder reads no more than the length it is given.
    const auto bytes = static_cast<uint16_t>(data == nullptr ? 0 : std::clamp(length, 0, 0xFFFF));
    CArmToRcvCardFrame::sendTrimmingFactor(devicePort(port), static_cast<uint16_t>(card), static_cast<uint16_t>(x),
                                           static_cast<uint16_t>(y), static_cast<uint16_t>(width),
                                           static_cast<uint16_t>(height), reinterpret_cast<const uint8_t*>(data),
                                           bytes);
    return true;
}

bool CMiravoTrans::SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                                     int colStart, int colEnd)
{
    const std::shared_ptr<COutputGroup> group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    tagSTrimmingData trimming = group->GetOGRealTimeParam().trimming;
    setCanvas(trimming, *group);
    trimming.yValid = rowValid ? 1 : 0;
    trimming.x = static_cast<uint16_t>(rowPos);
    trimming.yStart = static_cast<uint16_t>(rowStart);
    trimming.yEnd = static_cast<uint16_t>(rowEnd);
    trimming.xValid = colValid ? 1 : 0;
    trimming.y = static_cast<uint16_t>(colPos);
    trimming.xStart = static_cast<uint16_t>(colStart);
    trimming.xEnd = static_cast<uint16_t>(colEnd);
    spdlog::info(
        "width = {},height= {},enable = {},xValid = {},x = {},xStart = {},xEnd = {},yValid = {},y = {},"
        "yStart = {},yEnd = {}",
        uint16_t{trimming.width}, uint16_t{trimming.height}, trimming.enable, trimming.xValid,
        uint16_t{trimming.x}, uint16_t{trimming.xStart}, uint16_t{trimming.xEnd}, trimming.yValid,
        uint16_t{trimming.y}, uint16_t{trimming.yStart}, uint16_t{trimming.yEnd});
    group->SetTrimmingCrosshair(trimming);
    group->EnableTrimming(trimming);
    CArmToFpgaFrame::setTrimming();
    return true;
}

bool CMiravoTrans::SetSeamEnable(bool enable)
{
    CArmToRcvCardFrame::setTrimmingSwitch(kAll, kAll, enable ? 1 : 0);
    return false;
}

bool CMiravoTrans::seamsResetData(int port, int card)
{
    CArmToRcvCardFrame::resetTrimmingFactor(devicePort(port), static_cast<uint16_t>(card));
    return true;
}

bool CMiravoTrans::SendSeamsDeltaData(int port, int card, int moduleWidth, int moduleHeight, int x, int y, int width,
                                      int height, bool vertical, const std::vector<SRKSeamPointData>& points)
{
    CArmToRcvCardFrame::writeTrimmingDelta(devicePort(port), card, moduleWidth, moduleHeight, x, y, width, height,
                                           vertical, seamPointWords(points));
    return true;
}

bool CMiravoTrans::MultiSeamsSendDeltaData(SRKMultiSeamData seams)
{
    spdlog::info("MultiSeamsSendDeltaData points.Delay_Time = {},size = {}", seams.iDelayTime, seams.vecSeams.size());
    CArmToRcvCardFrame::Wrappers entries;
    for (const SRKSeamData& seam : seams.vecSeams) {
        const CArmToRcvCardFrame::Wrappers frames = CArmToRcvCardFrame::writeTrimmingDelta_ex(
            devicePort(seam.iRcvInPort), seam.iRcvIndex, seam.iModuleWidth, seam.iModuleHeight, seam.iAreaX,
            seam.iAreaY, seam.iAreaWidth, seam.iAreaHeight, seam.bVertical, seamPointWords(seam.vecPoints),
            static_cast<uint32_t>(seam.iDelayTime));
        entries.insert(entries.end(), frames.begin(), frames.end());
    }
    sendTrimmingBatch(std::move(entries), static_cast<uint32_t>(seams.iDelayTime));
    return true;
}

bool CMiravoTrans::MultiSeamsSendRealData(SRKMultiSeamRealData seams)
{
    CArmToRcvCardFrame::Wrappers entries;
    for (const SRKSeamRealData& seam : seams.vecSeams) {
        const std::vector<uint8_t> factors(seam.vecValues.begin(), seam.vecValues.end());
        const CArmToRcvCardFrame::Wrappers frames = CArmToRcvCardFrame::sendTrimmingFactor_ex(
            devicePort(seam.iRcvInPort), static_cast<uint16_t>(seam.iRcvIndex), static_cast<uint16_t>(seam.iAreaX),
            static_cast<uint16_t>(seam.iAreaY), static_cast<uint16_t>(seam.iAreaWidth),
            static_cast<uint16_t>(seam.iAreaHeight), factors, seam.iDelayTime);
        entries.insert(entries.end(), frames.begin(), frames.end());
    }
    sendTrimmingBatch(std::move(entries), static_cast<uint32_t>(seams.iDelayTime));
    return true;
}

bool CMiravoTrans::ColorAdjustReadbackData() { return true; }

bool CMiravoTrans::ColorAdjustSetTargetData() { return true; }

int CMiravoTrans::GetPrcType() { return PROCESSOR::ProcType_Kestin; }
