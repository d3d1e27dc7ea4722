// Video network: bit depth, extra delay, genlock, phase offset, frame-rate
// multiplication and frame multiplexing with its pictures.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "calc/VipsPictureHandle.h"
#include "core/PublicFunction.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/CPushLog2Host.h"
#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::kAll;
using transshared::kAreaBit;
using transshared::helper;

// The two picture patterns of the test pattern.
constexpr int kPicturePatternA = 16;
constexpr int kPicturePatternB = 21;
// Frame type of a frame shown as a picture.
constexpr int32_t kPictureFrame = 2;
// Bits 24, 26, 27 and 44: 3D remapping needs the whole 3D push.
constexpr uint64_t k3DRemappingMask = 0x10000D000000ULL;
constexpr int kFrameCount = SFrameMultiplexing::kFrameCount;

void sendFreqMultArea()
{
    CArmToFpgaFrame::setFreqMultParam();
    CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreaBit, 0, {}, 0xFF);
}

}  // namespace

bool CMiravoTrans::SetVideoNetworkBitDepth(int depth)
{
    spdlog::info("bit_depth: {}", depth);
    CDeviceSimulatorHelper& model = helper();
    CBasicData* basic = model.getBasicData();
    if (m_pDeviceBase == nullptr || basic == nullptr) {
        return false;
    }
    const CMiravoTransDataConverter convert;
    if (basic->SetOutputBitWidth(static_cast<uint8_t>(convert.TransVideoNetworkBitDepth(depth))) == 0) {
        return false;
    }
    const std::vector<S3DLUTPoint> lut = m_pDeviceBase->Get3DLUTData();
    if (lut.size() >= kDevice3DLUTPoints) {
        model.SetDevice3DLUTTable(lut.data());
    } else {
        spdlog::error("SetVideoNetworkBitDepth 3D LUT of {} points dropped, {} expected", lut.size(),
                      kDevice3DLUTPoints);
    }

    const SFrameMultiplexing frames = m_pDeviceBase->GetFrameMultiplexing();
    std::vector<uint8_t> resend;
    for (int i = 0; i < kFrameCount; ++i) {
        if (m_pDeviceBase->GetFrameImageLength(i) != 0 && frames.items[static_cast<size_t>(i)].eFrameType == kPictureFrame) {
            resend.push_back(static_cast<uint8_t>(i));
        }
    }
    const int pattern = static_cast<int>(m_pDeviceBase->GetTestPatternType());
    const bool testPicture = pattern == kPicturePatternA || pattern == kPicturePatternB;
    uint8_t picture = 0;
    if (testPicture || !resend.empty()) {
        SetPicSendDoneFlag(false);
        ThreadSendHandlePicProgress();
        if (testPicture) {
            CArmToFpgaFrame::SendTestPicData(false);
            picture = 1;
        }
        for (uint8_t frame : resend) {
            spdlog::debug("SetVideoNetworkBitDepth frame picture {} resent", frame);
            CArmToFpgaFrame::SendFrameMappingPicData(frame, false);
        }
        SetPicSendDoneFlag(true);
    }
    CArmToFpgaFrame::setOutputBitWidth(picture);
    CArmToFpgaFrame::setShutterSync(1, {}, 1);
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kAll, 0, 0);
    CArmToFpgaFrame::setInput3DLUTParam(kAll, 0, 0);
    if (model.SetColorCurveEnable(m_pDeviceBase->GetColorCurvesOnOff())) {
        CArmToFpgaFrame::setInputColorCurveParam(kAll, 0, 0);
    }
    for (int32_t t = 0; t < 4; ++t) {
        const std::vector<uint32_t> curve =
            m_pDeviceBase->CalcCurveTable(static_cast<ECurvesType>(t), static_cast<ENetworkBitDepth>(depth));
        const std::vector<int32_t> table(curve.begin(), curve.end());
        const uint8_t channel = convert.TransColorCurvesType(t);
        if (model.SetColorCurveTable(channel, table)) {
            CArmToFpgaFrame::setInputColorCurveTable(kAll, 0, 0, channel);
        }
    }
    const bool moved = CalcFrameFreqMultCoordinate();
    if (moved) {
        sendFreqMultArea();
    }
    return moved;
}

bool CMiravoTrans::SetAdditionalVideoDelay(int frames)
{
    spdlog::info("delay frame:{}", frames);
    if (m_pDeviceBase == nullptr) {
        return false;
    }
    const bool supported = m_pDeviceBase->GetSupportInfos().bExtraDelay;
    CBasicData* basic = helper().getBasicData();
    if (supported && basic != nullptr && basic->setAddtionVideoDelay(static_cast<uint8_t>(frames))) {
        CArmToFpgaFrame::SetAdditionDelay();
    }
    return supported;
}

bool CMiravoTrans::SetGenlockSource()
{
    // The genlock state before this call, process-wide.
    static tagSVsyncInfoVsyncSource lastvysncSource{};
    static int32_t lastVysnc = 0;
    CBasicData* basic = helper().getBasicData();
    if (m_pDeviceBase == nullptr || basic == nullptr) {
        return false;
    }
    const SGenlockSource src = m_pDeviceBase->GetGenlockSource();
    const CMiravoTransDataConverter convert;
    const int mode = convert.TransGenlockSource(src.source);
    bool changed = basic->SetVsync(static_cast<uint8_t>(mode)) != 0;
    tagSVsyncInfoVsyncSource source{};
    if (mode == 2) {
        changed = basic->SetFrameInterval(src.frameRate, ECalWay_None) != 0 || changed;
    } else if (mode == 0) {
        source.slot = static_cast<uint16_t>(src.signal.slotNum);
        source.boardType = static_cast<uint8_t>(src.signal.boardType);
        source.reserved = 0;
        source.signalType = convert.TransSignalType(source.boardType, src.signal.eSignalType);
        source.portIdx = static_cast<uint8_t>(src.signal.sourceIndex);
        changed = basic->SetVsyncSource(source) != 0 || changed;
    }
    CPushLog2Host relay;
    if (lastVysnc == 0 &&
        CDeviceSimulator::getInstance()->getInputBoardSimulator(lastvysncSource.slot, lastvysncSource.boardType, 1) !=
            nullptr) {
        relay.PushGenlockChangedLog(lastvysncSource, static_cast<tagEVsync>(lastVysnc), 0);
    }
    if (changed) {
        relay.PushGenlockChangedLog(source, static_cast<tagEVsync>(mode), 1);
        CArmToFpgaFrame::setVsync();
    }
    lastvysncSource = source;
    lastVysnc = mode;
    return changed;
}

bool CMiravoTrans::SetPhaseOffset()
{
    CArmToFpgaFrame::setVsync();
    return true;
}

bool CMiravoTrans::SetFramerateMulti(int mode, int frequencyMulti, int framerateMulti)
{
    spdlog::info("framemulti_mode: {},frequency_multi :{},framerate_multi:{}", mode, frequencyMulti, framerateMulti);
    CBasicData* basic = helper().getBasicData();
    if (basic == nullptr) {
        return false;
    }
    const CMiravoTransDataConverter convert;
    bool changed = false;
    bool remapping3D = false;
    auto apply = [&changed](int result) { changed = result != 0 || changed; };
    switch (mode) {
    case 0:
        apply(basic->EnableFreqMult(0));
        apply(basic->EnableFrameRemapping(0));
        remapping3D = basic->Enable3DFrameRemapping(0) != 0;
        break;
    case 1:
    case 2:
        apply(basic->SetFreqMultMode(convert.TransFrameMultiWay(mode)));
        apply(basic->EnableFreqMult(1));
        apply(basic->SetFreqMultMultiple(convert.TransFramerateMulti(static_cast<uint8_t>(frequencyMulti))));
        apply(basic->EnableFrameRemapping(0));
        remapping3D = basic->Enable3DFrameRemapping(0) != 0;
        break;
    case 3:
        apply(basic->EnableFreqMult(0));
        apply(basic->EnableFrameRemapping(1));
        apply(basic->SetFrameRemappingMultiple(convert.TransFramerateMulti(static_cast<uint8_t>(framerateMulti))));
        remapping3D = basic->Enable3DFrameRemapping(0) != 0;
        break;
    case 4:
        apply(basic->EnableFreqMult(0));
        apply(basic->EnableFrameRemapping(0));
        remapping3D = basic->Enable3DFrameRemapping(1) != 0;
        break;
    default:
        break;
    }
    if (changed || remapping3D) {
        if (remapping3D) {
            uint64_t mask = k3DRemappingMask;
            CArmToFpgaFrame::SetParamToFpga(mask, false);
        } else {
            sendFreqMultArea();
        }
    }
    return changed;
}

bool CMiravoTrans::SetFrameMultiplexing(const std::vector<SRkFrameMultiplexing>& /*frames*/)
{
    const bool moved = CalcFrameFreqMultCoordinate();
    if (moved) {
        sendFreqMultArea();
    }
    return moved;
}

bool CMiravoTrans::SetFrameMultiplexingImage(int frame, const char* data, int length, bool replace)
{
    if (frame < 0 || frame >= kFrameCount || length < 0) {
        spdlog::error("SetFrameMultiplexingImage frame {} with {} bytes refused: frames are 0 to {}", frame, length,
                      kFrameCount - 1);
        return false;
    }
    const std::string folder = CConfigure::getFramePictureDir();
    const std::string name = "framePic" + std::to_string(frame);
    if (data == nullptr || length == 0) {
        const std::string host = platform::MapBoardPath(folder);
        if (host.empty()) {
            return true;
        }
        for (const std::string& file : CPublicFunction::FindFilesInDir(host, {name})) {
            platform::RemoveBoardPath(folder + std::filesystem::path(file).filename().string());
        }
        return true;
    }
    const SSize canvas = m_pDeviceBase != nullptr ? m_pDeviceBase->GetCanvasSize() : SSize{};
    SetPicSendDoneFlag(false);
    ThreadSendHandlePicProgress();
    const std::string raw = folder + name;
    const std::string jpg = raw + ".jpg";
    if (replace) {
        platform::RemoveBoardPath(raw);
        platform::RemoveBoardPath(jpg);
    }
    CVipsPictureHandle handle;
    if (platform::ReplaceBoardFile(raw, data, static_cast<size_t>(length)) != platform::EReplaceResult::Replaced) {
        spdlog::error("md5 create open failed");
        // The transfer is over: the reporter runs to its end.
        SetPicSendDoneFlag(true);
        return false;
    }
    handle.ScaleProcess(raw, jpg, canvas.width, canvas.height);
    handle.ReleasePicImage();
    platform::RunShellCommand("sync");
    auto index = static_cast<uint8_t>(frame);
    CArmToFpgaFrame::SendFrameMappingPicData(index, true);
    SetPicSendDoneFlag(true);
    return true;
}
