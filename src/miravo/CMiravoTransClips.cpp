// Input clips and layer windows from a signal's viewport, and the frame
// multiplexing entries of the project.
#include <map>
#include <memory>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"

// Copies each viewport entry of the signal into two places: the show rectangle becomes a layer
// window of the output group in use, and the crop rectangle becomes the clip of the input's video
// source. True means at least one setter reported a change. False covers both an unchanged result
// and an absent device, group, input or source.
bool CMiravoTrans::CalcInputClipAndLayerInfo(SSignalMask mask, SUUID& /*layer*/)
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    std::map<int, SCropLayerInfo> viewport;
    m_pDeviceBase->GetViewportShowRect(mask, viewport);
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    const std::shared_ptr<CInputPortSimulator> input = CDeviceSimulator::getInstance()->getInputPortSimulator(
        static_cast<uint16_t>(mask.slotNum), static_cast<uint8_t>(mask.boardType),
        static_cast<uint8_t>(mask.sourceIndex), 1);
    // Everything is checked before the first write, so a failed call leaves neither windows nor
    // clips half updated. The source is dereferenced straight after this test.
    if (group == nullptr || input == nullptr || input->getVideoSource() == nullptr) {
        return false;
    }
    CVideoSource& source = *input->getVideoSource();
    spdlog::info("CalcInputClipAndLayerInfo list.size = {},slotNum = {},boardType = {}, eSignalType = {}, "
                 "sourceIndex = {}",
                 viewport.size(), mask.slotNum, mask.boardType, mask.eSignalType, mask.sourceIndex);
    bool changed = false;
    for (const auto& [index, crop] : viewport) {
        const SDRect& show = crop.showRect;
        tagSOGLayerInfo window;
        window.flag = 8;
        window.status = 0;
        window.x = static_cast<uint32_t>(show.x);
        window.y = static_cast<uint32_t>(show.y);
        window.width = static_cast<uint32_t>(show.width);
        window.height = static_cast<uint32_t>(show.height);
        // The map key doubles as the layer number and is narrowed to 8 bits, so keys stay distinct
        // only from 0 to 255.
        const auto layerIdx = static_cast<uint8_t>(index);
        // The setter stands to the left of the || so that it runs on every pass. With changed
        // written first, short-circuiting would skip all writes after the first change.
        changed = group->SetOGLayerInfo(layerIdx, window) != 0 || changed;
        // The restore record takes the same rectangle as the window, and its setter does not count
        // towards the returned change.
        tagSOGLayerInfoRestore restore{window.x, window.y, window.width, window.height};
        group->SetOGLayerInfoReStore(layerIdx, restore);
        spdlog::info("CalcInputClipAndLayerInfo iter->first = {},x = {}, y = {}, width = {}, height = {}", index,
                     show.x, show.y, show.width, show.height);

        // The crop switch belongs to the whole signal, not to one viewport entry, so each pass
        // reads the same setting.
        const bool enable = m_pDeviceBase->GetViewportCropEnable(mask);
        changed = source.EnableVibVideoClip(enable ? 1 : 0) != 0 || changed;
        tagSVibVideoMultiClip clip;
        clip.clipId = 0;
        clip.x = static_cast<uint16_t>(crop.cropRect.x);
        clip.y = static_cast<uint16_t>(crop.cropRect.y);
        clip.width = static_cast<uint16_t>(crop.cropRect.width);
        clip.height = static_cast<uint16_t>(crop.cropRect.height);
        changed = source.SetVibVideoMultiClipInfo(clip) != 0 || changed;
        spdlog::info("CalcInputClipAndLayerInfo bEnable = {},clip x = {}, y = {}, width = {}, height = {}", enable,
                     crop.cropRect.x, crop.cropRect.y, crop.cropRect.width, crop.cropRect.height);
    }
    return changed;
}

// Writes content code, colour and position of every frame entry to the basic data, and returns
// true if any of these setters reported a change. It sends no frame itself, so the caller has to
// act on the result.
bool CMiravoTrans::CalcFrameFreqMultCoordinate()
{
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    const CMiravoTransDataConverter convert;
    CDeviceSimulator::getInstance();
    CBasicData& basic = *CDeviceSimulator::m_helper.getBasicData();
    const SFrameMultiplexing frames = m_pDeviceBase->GetFrameMultiplexing();
    // Bits 8 to 15 hold the network bit-depth code. TransFrameMultiplexing knows 0, 1 and 2, and
    // gives colour 0 for other codes.
    const auto depth = static_cast<uint8_t>(basic.GetVpMiscellaneous() >> 8);
    bool changed = false;
    for (uint8_t i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
        const SFrameMultiplexingItem& entry = frames.items[i];
        changed = basic.SetFreqMultContent(i, convert.TransFreqMultContent(entry.eFrameType)) != 0 || changed;
        // Three 16-bit components share one 64-bit value, red lowest. With depth code 0, red 255,
        // green 128 and blue 0 give 0x08000FF0, which splits below into r 4080, g 2048 and b 0.
        const uint64_t packed = convert.TransFrameMultiplexing(entry, depth);
        tagSFreqMultRGB rgb;
        rgb.r = static_cast<uint16_t>(packed & 0xFFFF);
        rgb.g = static_cast<uint16_t>((packed >> 16) & 0xFFFF);
        rgb.b = static_cast<uint16_t>((packed >> 32) & 0xFFFF);
        changed = basic.SetFreqMultRGB(i, rgb) != 0 || changed;
        const tagSFreqMultCoordinate at{static_cast<uint32_t>(entry.iOffsetX), static_cast<uint32_t>(entry.iOffsetY)};
        changed = basic.SetFreqMultCoordinate(i, at) != 0 || changed;
    }
    return changed;
}
