// The test pattern's adjustment and colour, and the custom test picture on
// the processor's file system. The scaler settings are accepted and do
// nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

#include "calc/VipsPictureHandle.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/COutputGroup.h"
#include "miravo/CMiravoTrans.h"
#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "storage/CZipImplement.h"

namespace {

// SetAdjustment and SetCustomColor both end here after a change, so a change of speed alone also
// sends the colour frame, and a change of colour also sends the mode frame.
void sendTestMode()
{
    CArmToFpgaFrame::setTestMode();
    CArmToFpgaFrame::setTestModeRgb();
}

// Removes the board file when it is there, with a log line.
void removeIfPresent(const std::string& boardPath)
{
    // FileExist needs the mapped path, while RemoveBoardPath takes the board path as it is; mixing
    // the two would test one file and remove another.
    if (CZipImplement::FileExist(platform::MapBoardPath(boardPath))) {
        spdlog::info("file exist {}", boardPath);
        platform::RemoveBoardPath(boardPath);
    }
}

// The bytes under the temporary name, then renamed over the picture: a
// failure leaves the old picture as it was.
bool storePicture(const char* data, size_t length)
{
    // A failed create has its own log text and returns at once. A failed write leaves the switch
    // and ends in the general error below, as would a result that has no case here.
    switch (platform::ReplaceBoardFile(CMiravoTrans::kTestPicture, data, length)) {
    case platform::EReplaceResult::Replaced:
        return true;
    case platform::EReplaceResult::CreateFailed:
        spdlog::error("md5 create open failed");
        return false;
    case platform::EReplaceResult::WriteFailed:
        break;
    }
    spdlog::error("ImportPicture: the picture could not be stored, the old one is kept");
    return false;
}

}  // namespace

// True means that a setter reported a change and the frames were sent. False covers both a missing
// output group and values that changed nothing.
bool CMiravoTrans::SetAdjustment(int32_t speed, int32_t spacing, int32_t stretch)
{
    spdlog::info("speed: {}   spacing: {}  stretch:{}", speed, spacing, stretch);
    const std::shared_ptr<COutputGroup> group = firstOutputGroup();
    if (group == nullptr) {
        return false;
    }
    bool changed = group->SetTestModeSpeed(static_cast<uint8_t>(speed)) != 0;
    // The setter stands left of the || so that it runs even when changed is already true. With the
    // operands swapped, a new speed would short-circuit the call and the new spacing would be
    // lost.
    changed = group->SetTestModeSpacing(static_cast<uint16_t>(spacing)) != 0 || changed;
    changed = group->SetTestModeStretch(static_cast<uint8_t>(stretch)) != 0 || changed;
    if (changed) {
        sendTestMode();
    }
    return changed;
}

bool CMiravoTrans::SetCustomColor(int32_t red, int32_t green, int32_t blue)
{
    spdlog::info("r: {}   g: {}  b:{}", red, green, blue);
    const std::shared_ptr<COutputGroup> group = firstOutputGroup();
    // The null test comes first, so the setter is not called without a group. A colour that
    // changes nothing also gives false, and no frame is sent.
    if (group == nullptr || group->SetTestModeRGB(static_cast<uint16_t>(red), static_cast<uint16_t>(green),
                                                  static_cast<uint16_t>(blue)) == 0) {
        return false;
    }
    sendTestMode();
    return true;
}

bool CMiravoTrans::ImportPicture(const char* data, int32_t length, bool last)
{
    const SSize canvas = m_pDeviceBase != nullptr ? m_pDeviceBase->GetCanvasSize() : SSize{};
    spdlog::info("length:{}, width:{}, height:{}", length, canvas.width, canvas.height);
    if (canvas.width < 1 || canvas.height < 1) {
        spdlog::error("canvas is invalid!");
        return false;
    }
    // Negative lengths must stop here, because the cast to size_t below would turn -1 into a huge
    // size. Length 0 passes, even with null data.
    if (length < 0 || (length > 0 && data == nullptr)) {
        spdlog::error("ImportPicture: a picture of length {} refused", length);
        return false;
    }
    // Calls before the last one only have their canvas and length checked. The stored picture is
    // made from the data and length of the last call alone.
    if (!last) {
        return true;
    }
    CConfigure::getTestModeImagePath();
    // On failure nothing has been removed yet, so the old picture keeps its own scaled copy and
    // mask.
    if (!storePicture(data, static_cast<size_t>(length))) {
        return false;
    }
    // The old scaled picture and mask belong to the picture replaced.
    removeIfPresent(kTestPictureScaled);
    removeIfPresent(kTestPictureMask);
    // Flushes the replaced picture and the removals to storage before the scaling starts.
    platform::RunShellCommand("sync");

    // Lowered before the progress call, so a true left by an earlier import is not taken for this
    // one. No return may be added between here and the store of true, or the flag would stay down.
    m_bPictureSendDone.store(false);
    ThreadSendHandlePicProgress();
    const auto handle = std::make_shared<CVipsPictureHandle>();
    const std::string scaled = platform::MapBoardPath(kTestPictureScaled);
    if (CZipImplement::FileExist(scaled)) {
        platform::RemoveBoardPath(kTestPictureScaled);
    }
    int width = canvas.width;
    int height = canvas.height;
    handle->ScaleProcess(platform::MapBoardPath(kTestPicture), scaled, width, height);
    handle->ReleasePicImage();
    CArmToFpgaFrame::SendTestPicData(true);
    m_bPictureSendDone.store(true);
    // Counts completed imports: the refusals and the failed store above return before this line.
    ++m_pictureCount;
    return true;
}

// Succeeds as well when none of the three files exists, and leaves m_pictureCount as it was.
bool CMiravoTrans::ClearCustomPicture()
{
    removeIfPresent(kTestPictureScaled);
    removeIfPresent(kTestPicture);
    removeIfPresent(kTestPictureMask);
    platform::RunShellCommand("sync");
    return true;
}

bool CMiravoTrans::SetScalerEnable(bool /*enable*/) { return true; }

bool CMiravoTrans::SetViewportRect(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/)
{
    return true;
}

bool CMiravoTrans::SetViewportScalerMode(int32_t /*mode*/) { return true; }

bool CMiravoTrans::SetActiveAreaAspectRatio(int32_t /*ratio*/) { return true; }

bool CMiravoTrans::SetActiveAreaRect(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/)
{
    return true;
}

bool CMiravoTrans::SetTestpatternFormat(int32_t /*format*/, bool /*on*/) { return true; }

bool CMiravoTrans::CaptureSignalAsPic(char* /*data*/, int32_t& /*length*/) { return true; }
