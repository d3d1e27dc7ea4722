#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/HardwareHooks.h"

namespace {
constexpr uint64_t kLayerScalerBit = 0x1ULL;           // layer scaler, input merge, background
constexpr uint64_t kVsyncBit = 0x10000000ULL;          // vsync settings
constexpr uint64_t kShutterSyncBit = 0x1000000000ULL;  // shutter-sync settings
constexpr int32_t kShutterSyncModeOff = 2;
// Added to the reported output frame interval before it is stored.
constexpr float kFrameRateOffset = 9e-6F;

// Colour conditions of one input as last seen.
struct tagSCSCCondition {
    uint8_t hdrColorSpace = 0;
    uint8_t sampling = 0;
};

CDeviceBase* deviceBase()
{
    return currentDevice();
}

void pushParams(uint64_t mask)
{
    hardware_hooks::setParamToFpga(mask, false);
}

bool signalPresent(const tagSVibEachSignalInfo& signal)
{
    return (signal.signal & 0x01) != 0;
}

// Bits 2 and 3 of the signal format.
uint8_t samplingCode(const tagSVibEachSignalInfo& signal)
{
    return static_cast<uint8_t>((signal.format >> 2) & 0x03);
}

tagSVsyncInfo zeroVsyncBlock()
{
    tagSVsyncInfo block;
    block.mode = 0;
    block.frameInterval = 0.0F;
    return block;
}
}  // namespace

void CDeviceSimulatorHelper::ModifyBoardHotplug(tagSBoardHotPlug& plug)
{
    spdlog::debug("CDeviceSimulatorHelper/ModifyBoardHotplug plug = {:#010x}", plug.value());
    if (plug.inputBoardPlugOut != 0) {
        for (const auto& group : m_outputGroups) {
            if (group) {
                group->ModifyOutputGroupLayerInfoHotplug();
            }
        }
    }
    if (plug.inputBoardChanged != 0) {
        for (const auto& group : m_outputGroups) {
            if (!group) {
                continue;
            }
            for (const tagSPresetSceneCntValid& entry : group->GetPresetSceneCnt().list) {
                group->SetPresetSceneCnt(entry.id, group->ModifyPresetSceneHotplug(entry.id) != 0 ? 2 : 3);
            }
        }
    }
}

void CDeviceSimulatorHelper::ModifyParamResetFactory(int unused)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (size_t i = 0; i < m_outputGroups.size(); ++i) {
        if (m_outputGroups[i]) {
            m_outputGroups[i]->outputGroupDataInit(static_cast<uint8_t>(i));
        }
    }
    for (const auto& board : model->getInputBoardSimulators(1)) {
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            if (port->getVideoSource() != nullptr) {
                port->getVideoSource()->Init(port->GetPortType());
            }
        }
    }
    for (const auto& board : model->getOutputBoardSimulators(1)) {
        for (COutputPortSimulator* port : board->getOutputPortSimulators()) {
            port->Init();
            for (COutputPortSimulator* next : port->getOutputPortSimulators()) {
                next->Init();
            }
        }
    }
    m_basicData.BasicDataInit(unused);
    m_rcvCardSimulator = CRcvCardSimulator();
    std::lock_guard<std::mutex> lock(m_colourMutex);
    m_device3DLUT = tagSDevice3DLUTParam();
    m_deviceColorMagic = tagSDeviceColorMagic();
    m_deviceColorCurve = tagSDeviceColorCurve();
    m_gamutConversion = tagSGamutConversion();
}

void CDeviceSimulatorHelper::DealOutputFrameIntervalChange()
{
    spdlog::debug("CDeviceSimulatorHelper/DealOutputFrameIntervalChange");
    static float lastInterval = 0.0F;
    float interval = m_basicData.GetVsyncInfo().outputFrameInterval;
    if (!(std::fabs(interval) > 1e-5F && std::fabs(interval - lastInterval) > 1e-4F)) {
        return;
    }
    interval += kFrameRateOffset;
    CDeviceBase* device = deviceBase();
    if (device != nullptr) {
        device->SetProcessorVsyncFrameRate(static_cast<double>(interval));
        hardware_hooks::vsyncNotice(static_cast<double>(interval));
    }
    if (device == nullptr || device->GetShuttersync().eMode != kShutterSyncModeOff) {
        spdlog::info("vsyncInfo.autualOutputFrameInterval = {},frameInterval= {}", interval, lastInterval);
        if (std::fabs(interval - lastInterval) > 0.001F) {
            pushParams(kShutterSyncBit);
        }
    }
    lastInterval = interval;
}

void CDeviceSimulatorHelper::DealVsyncChange()
{
    spdlog::debug("CDeviceSimulatorHelper/DealVsyncChange");
    static tagSVsyncInfo previous = zeroVsyncBlock();
    static int32_t lastInputFrequency = 0;
    const tagSVsyncInfo current = m_basicData.GetVsyncInfo();
    uint64_t mask = 0;
    switch (current.mode) {
    case 0: {
        std::shared_ptr<const CInputPortSimulator> port = CDeviceSimulator::getInstance()->getInputPortSimulator(
            current.curSource.slot, current.curSource.boardType, current.curSource.portIdx, 1);
        if (port == nullptr || port->getVideoSource() == nullptr) {
            return;
        }
        const float frequency = port->getVideoSource()->GetSignalInfo().frameRate;
        const bool moved = current.curSource.slot != previous.curSource.slot ||
                           current.curSource.boardType != previous.curSource.boardType ||
                           current.curSource.portIdx != previous.curSource.portIdx;
        const bool drifted = std::fabs(frequency - static_cast<float>(lastInputFrequency)) > 2.0F;
        lastInputFrequency = static_cast<int32_t>(frequency);
        if (moved || drifted) {
            mask = kVsyncBit;
        }
        break;
    }
    case 1:
        if (std::fabs(current.genlock.frameRate - previous.genlock.frameRate) > 0.001F) {
            mask = kVsyncBit | kShutterSyncBit;
        }
        break;
    case 2:
        if (std::fabs(current.curSource.frequency - previous.frameInterval) > 0.001F) {
            mask = kVsyncBit;
        }
        break;
    default:
        break;
    }
    if (mask != 0) {
        pushParams(mask);
    }
    previous = current;
}

void CDeviceSimulatorHelper::autoSetSubBoardScalerParam()
{
    spdlog::debug("CDeviceSimulatorHelper/autoSetSubBoardScalerParam");
    const std::shared_ptr<COutputGroup> group = currentOutputGroup();
    bool inLayer = false;
    for (const auto& base : getBoards(EBoardSet_VideoInputBoard)) {
        auto* board = dynamic_cast<CInputBoardSimulator*>(base.get());
        if (board == nullptr) {
            continue;
        }
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            CVideoSource* source = port->getVideoSource();
            if (source == nullptr) {
                continue;
            }
            const tagSVibVideoMultiClips clips = source->GetVideoMultiClipsAutoScale();
            const tagSVibEachSignalInfo signal = source->GetSignalInfo();
            for (const tagSVibVideoMultiClip& clip : clips.clips) {
                const bool fitted = clip.x == 0 && clip.y == 0 && clip.width == signal.width &&
                                    clip.height == signal.height;
                if (clip.enable != 0 || fitted || !signalPresent(signal)) {
                    continue;
                }
                tagSVibVideoMultiClip fit;
                fit.clipId = clip.clipId;
                fit.enable = 0;
                fit.width = signal.width;
                fit.height = signal.height;
                spdlog::info(
                    "{}: multiclip.x = {},multiclip.y = {}, multiclip.width = {},multiclip.height = {}",
                    "autoSetSubBoardScalerParam", uint16_t{fit.x}, uint16_t{fit.y}, uint16_t{fit.width},
                    uint16_t{fit.height});
                source->SetVibVideoMultiClipAutoInfo(fit);
                if (!group) {
                    continue;
                }
                tagSOGLayerVideo video;
                video.slot = board->GetSlot();
                video.boardType = board->GetBoardType();
                video.boardIdx = 0;
                video.videoType = port->GetPortType();
                video.videoIdx = port->GetPortIdx();
                video.clipId = clip.clipId;
                spdlog::info(
                    "{}: layerVideo.slot = {},layerVideo.boardType = {},layerVideo.boardIdx = {}, "
                    "layerVideo.videoType = {},layerVideo.videoIdx = {},layerVideo.clipId = {}",
                    "autoSetSubBoardScalerParam", uint16_t{video.slot}, video.boardType, video.boardIdx,
                    video.videoType, video.videoIdx, video.clipId);
                if (group->FindLayer(video) != 0) {
                    inLayer = true;
                }
                spdlog::info("{}: bInLayer = {}", "autoSetSubBoardScalerParam", static_cast<int>(inLayer));
            }
        }
    }
    if (inLayer) {
        pushParams(kLayerScalerBit);
    }
}

void CDeviceSimulatorHelper::DealLayerInputStable()
{
    spdlog::debug("CDeviceSimulatorHelper/DealLayerInputStable");
    static std::vector<tagSVibEachSignalInfo> lastLayerInputSignalVec;
    const std::vector<tagSOGLayerInfoData> layers = GetLayerInfosToFpga(m_curOutputGroupIdx);
    const bool countChanged = layers.size() != lastLayerInputSignalVec.size();
    if (countChanged) {
        lastLayerInputSignalVec.clear();
    }
    bool presenceChanged = false;
    bool sizeChanged = false;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (size_t i = 0; i < layers.size(); ++i) {
        const tagSOGLayerVideo& video = layers[i].video;
        std::shared_ptr<const CInputPortSimulator> port = model->getInputPortSimulator(video.slot, video.boardType, video.videoIdx, 1);
        if (port == nullptr || port->getVideoSource() == nullptr) {
            continue;
        }
        if (countChanged && lastLayerInputSignalVec.size() <= i) {
            lastLayerInputSignalVec.emplace_back();
        }
        const CVideoSource* source = port->getVideoSource();
        tagSVibVideoMultiClip clip;
        const bool hasClip = source->GetVideoMultiClipAutoScaleByClipId(video.clipId, clip) != 0;
        const tagSVibEachSignalInfo signal = source->GetSignalInfo();
        if (i >= lastLayerInputSignalVec.size()) {
            continue;
        }
        tagSVibEachSignalInfo& seen = lastLayerInputSignalVec[i];
        const bool present = signalPresent(signal);
        const bool presenceDiffers = present != signalPresent(seen);
        if (presenceDiffers) {
            hardware_hooks::signalChangedLog(video.slot, video.boardType, video.videoType, video.videoIdx);
            presenceChanged = true;
        }
        if (hasClip && clip.enable == 1 && present &&
            (signal.width != seen.width || signal.height != seen.height || presenceDiffers)) {
            sizeChanged = true;
        }
        seen = signal;
    }
    if (!presenceChanged && !sizeChanged) {
        return;
    }
    uint64_t mask = 0;
    if (sizeChanged) {
        spdlog::info("DealLayerInputStable bOver = TRUE");
        mask |= kLayerScalerBit;
    }
    if (presenceChanged) {
        mask |= kVsyncBit;
    }
    pushParams(mask);
}

void CDeviceSimulatorHelper::DealInputSignalChange()
{
    spdlog::debug("CDeviceSimulatorHelper/DealInputSignalChange");
    static std::map<SSignalMask, tagSCSCCondition> lastInputColorInfoVec;
    CDeviceBase* device = deviceBase();
    if (device == nullptr) {
        return;
    }
    const bool fromInfoFrame = device->GetDynaColorSpace().bHDMInfoframe;
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (auto it = lastInputColorInfoVec.begin(); it != lastInputColorInfoVec.end();) {
        const SSignalMask& key = it->first;
        if (model->getInputPortSimulator(static_cast<uint16_t>(key.slotNum), static_cast<uint8_t>(key.boardType),
                                         static_cast<uint8_t>(key.sourceIndex), 1) == nullptr) {
            it = lastInputColorInfoVec.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& board : model->getInputBoardSimulators(1)) {
        bool samplingChanged = false;
        for (CInputPortSimulator* port : board->getInputPortSimulators()) {
            const CVideoSource* source = port->getVideoSource();
            if (source == nullptr) {
                continue;
            }
            const tagSVibEachSignalInfo signal = source->GetSignalInfo();
            if (!signalPresent(signal)) {
                continue;
            }
            const tagSCSCCondition now{source->GetHdrInfo().colorSpace, samplingCode(signal)};
            SSignalMask key;
            key.slotNum = board->GetSlot();
            key.boardType = board->GetBoardType();
            key.sameBoardIndex = 0;
            key.sourceIndex = port->GetPortIdx();
            key.eSignalType = -1;
            bool inputChanged = false;
            bool gamutChanged = false;
            auto found = lastInputColorInfoVec.find(key);
            if (found == lastInputColorInfoVec.end()) {
                inputChanged = true;
            } else {
                if (found->second.sampling != now.sampling) {
                    samplingChanged = true;
                }
                if (fromInfoFrame && found->second.hdrColorSpace != now.hdrColorSpace) {
                    gamutChanged = true;
                }
            }
            lastInputColorInfoVec[key] = now;
            if (inputChanged || gamutChanged) {
                spdlog::info("DealInputSignalChange: slotNum: {}, signalIdx: {}, bInputChange: {}, bGamutChange: {}",
                             board->GetSlot(), port->GetPortIdx(), static_cast<int>(inputChanged),
                             static_cast<int>(gamutChanged));
                hardware_hooks::setColorSpaceConversionCoefficient(board->GetSlot(), board->GetBoardType(),
                                                                   port->GetPortIdx());
            }
        }
        if (samplingChanged) {
            hardware_hooks::setGrayRangeExtend(board->GetSlot(), board->GetBoardType(), 0);
        }
    }
}
