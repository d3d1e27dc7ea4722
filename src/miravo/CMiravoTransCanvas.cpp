// The canvas of the output group in use, its HDR mode, and the view
// settings that only the project keeps.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "calc/VipsPictureHandle.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/TransParamPush.h"
#include "platform/Platform.h"
#include "miravo/CMiravoTransShared.h"

namespace {
using transshared::groupInUse;

constexpr uint64_t kCanvasBit = 1ULL << 16;
constexpr uint64_t kGamutBits = (1ULL << 25) | (1ULL << 55);
constexpr int kPictureFrameType = 2;
constexpr EPatternType kPicturePatterns[] = {16, 21};
const char* const kTestPicture = "/data/local/videoProcess/logo/testMode/imageSrc";

bool boardFileExists(const std::string& boardPath)
{
    std::error_code error;
    return std::filesystem::exists(platform::MapBoardPath(boardPath), error);
}

// The source scaled to the canvas into "<source>.jpg", which is replaced.
void scalePicture(CVipsPictureHandle& handle, const std::string& source, int width, int height)
{
    const std::string copy = source + ".jpg";
    handle.ScaleProcess(platform::MapBoardPath(source), platform::MapBoardPath(copy), width, height);
    handle.ReleasePicImage();
}

}  // namespace

bool CMiravoTrans::SetCanvasSize(int selectItem, int width, int height)
{
    spdlog::info("select_item: {},width: {},height: {}", selectItem, width, height);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    group->SetOGCanvasCalculationMethod(tagUOGCanvasCalculation{});
    tagSOGCanvasSize size;
    size.canvasWidth = static_cast<uint32_t>(width);
    size.canvasHeight = static_cast<uint32_t>(height);
    if (group->SetOGCanvasSize(size) == 0) {
        return true;
    }
    pushParamGroups(kCanvasBit);
    tagSBoardHotPlug plug;
    plug.inputBoardChanged = 1;
    CDeviceSimulator::m_helper.ModifyBoardHotplug(plug);

    const EPatternType pattern = m_pDeviceBase->GetTestPatternType();
    const SFrameMultiplexing frames = m_pDeviceBase->GetFrameMultiplexing();
    std::vector<uint8_t> redo;
    for (uint8_t i = 0; i < SFrameMultiplexing::kFrameCount; ++i) {
        if (m_pDeviceBase->GetFrameImageLength(i) != 0 && frames.items[i].eFrameType == kPictureFrameType) {
            redo.push_back(i);
        }
    }
    CVipsPictureHandle handle;
    // Formatted, not concatenated: GCC 12 misreads the inlined concatenation
    // of a string temporary as a copy out of its bounds (-Warray-bounds).
    const std::string testCopy = fmt::format("{}.jpg", kTestPicture);
    if (boardFileExists(testCopy)) {
        platform::RemoveBoardPath(testCopy);
    }
    if (boardFileExists(kTestPicture)) {
        scalePicture(handle, kTestPicture, width, height);
    }
    const bool picturePattern = pattern == kPicturePatterns[0] || pattern == kPicturePatterns[1];
    if (!picturePattern && redo.empty()) {
        return true;
    }
    m_bPictureSendDone = false;
    ThreadSendHandlePicProgress();
    if (picturePattern) {
        CArmToFpgaFrame::SendTestPicData(true);
    }
    const std::string folder = CConfigure::getFramePictureDir();
    for (uint8_t n : redo) {
        const std::string source = folder + "framePic" + std::to_string(n);
        if (!boardFileExists(source + ".jpg")) {
            continue;
        }
        platform::RemoveBoardPath(source + ".jpg");
        scalePicture(handle, source, width, height);
        CArmToFpgaFrame::SendFrameMappingPicData(n, true);
    }
    m_bPictureSendDone = true;
    return true;
}

bool CMiravoTrans::SetHDREnable(bool enable)
{
    spdlog::info("is_enable: {}", enable);
    const auto group = groupInUse();
    if (group == nullptr) {
        return false;
    }
    // On: HDR whenever the input shown on layer 0 is HDR.
    if (group->SetOGHDRMode(enable ? 1 : 0) != 0) {
        pushParamGroups(kGamutBits);
    }
    return true;
}

bool CMiravoTrans::SetBackgroundConfig(bool, int, int, int) { return true; }
bool CMiravoTrans::ImportBackground(const char*, int) { return true; }
bool CMiravoTrans::ClearBackground() { return true; }
bool CMiravoTrans::SetGridInfo(int, int, int, int, int) { return true; }
bool CMiravoTrans::SetCanvasEditEnable(bool) { return true; }
bool CMiravoTrans::SetShowGroupName(bool) { return true; }
bool CMiravoTrans::SetViewScalingOffset(int, int, int) { return true; }
