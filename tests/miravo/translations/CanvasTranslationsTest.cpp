// Canvas and view translations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frames/fpga/FrameRecorder.h"
#include "frames/output/OutputFrames.h"
#include "miravo/TransWall.h"
#include "miravo/miravoToHost.h"
#include "miravo/hardware/FpgaCalls.h"
#include "platform/Platform.h"

namespace {

using namespace transwall;

// Calls the translator's canvas, HDR and view operations on a simulated device and checks them by
// three traces: the masks recorded by the push hook, the frames caught by a FrameRecorder, and the
// values left in m_group. The fixture installs the recording hook and fixes a starting canvas, so
// an unchanged request can be told from a real change. Two helpers look inside recorded frames and
// batches, whose payload starts at an offset that depends on the channel. A recorder counts what
// is sent while it exists, so it is created after the setup it should not see.
const char* const kTestCopy = "/data/local/videoProcess/logo/testMode/imageSrc.jpg";

class CanvasTranslations : public TransWall {
protected:
    void SetUp() override
    {
        TransWall::SetUp();
        // The hooks go in after the base SetUp, and the list is emptied so that the first recorded
        // mask belongs to the test.
        installHardwareHooksRecordingPushes();
        clearPushedMasks();
        device()->SetTestPatternType(0);
        // A default-constructed size is 3840 x 2160; the tests rely on it as the current size.
        tagSOGCanvasSize size;
        m_group->SetOGCanvasSize(size);
    }
    void TearDown() override
    {
        // The hooks and the file outlive the fixture object, so both are undone here before the
        // base class takes the rest down.
        installHardwareHooks();
        platform::RemoveBoardPath(kTestCopy);
        TransWall::TearDown();
    }
    static std::string hostCopy() { return platform::MapBoardPath(kTestCopy); }
    static void writeCopy()
    {
        std::filesystem::create_directories(std::filesystem::path(hostCopy()).parent_path());
        // The tests look at whether the file exists, not at its content. The temporary stream
        // closes at the end of the statement, so the file is on disk before the call under test.
        std::ofstream(hostCopy()) << "jpeg";
    }
};

// The payload of the first frame of that code inside a batch of that type.
std::vector<uint8_t> inBatch(const FrameRecorder& recorder, _eFrameCompositeType type, uint8_t code)
{
    for (const auto& frame : recorder.outputFrames()) {
        if (frame == nullptr || frame->getCpFrameType() != type) {
            continue;
        }
        for (const auto& w : frame->getFrameWrappers()) {
            // On ATF_SPI the payload starts at byte 0, on other channels after 32 bytes.
            const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
            // The size test must come before the read of the code. It also guarantees payload
            // bytes 0 to 28, so a caller may slice 24 to 27 without checking again.
            if (w->bufferSize > static_cast<int64_t>(at + 28) && w->data[at + 16] == code) {
                return std::vector<uint8_t>(w->data + at, w->data + w->bufferSize);
            }
        }
    }
    // An empty result means no match; callers assert on that before they slice.
    return {};
}

// The test-mode picture data frames queued, alone or inside a batch: code
// 0x65 with sub-code 3 or 6 (1 and 2 are the logo and subtitle).
size_t testPictureFrames(const FrameRecorder& recorder)
{
    std::vector<std::shared_ptr<_stFrameWrapper>> all = recorder.sent();
    for (const auto& frame : recorder.outputFrames()) {
        if (frame != nullptr) {
            const auto members = frame->getFrameWrappers();
            all.insert(all.end(), members.begin(), members.end());
        }
    }
    size_t n = 0;
    for (const auto& w : all) {
        const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        // Byte at + 17 is the last one read, so a wrapper needs at least 18 bytes on ATF_SPI and
        // 50 elsewhere.
        if (w->bufferSize > static_cast<int64_t>(at + 17) && w->data[at + 16] == 0x65 &&
            (w->data[at + 17] == 3 || w->data[at + 17] == 6)) {
            ++n;
        }
    }
    return n;
}

TEST_F(CanvasTranslations, TheCurrentSizeChangesNothing)
{
    writeCopy();
    FrameRecorder recorder;
    EXPECT_TRUE(trans()->SetCanvasSize(1, 3840, 2160));
    EXPECT_EQ(recorder.total(), 0u);
    EXPECT_TRUE(pushedMasks().empty());
    EXPECT_TRUE(std::filesystem::exists(hostCopy())) << "no file touched";

    // With group index 3 current, both setters answer false and m_group keeps its width. The index
    // is static state and goes back to 0 afterwards.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 3;
    EXPECT_FALSE(trans()->SetCanvasSize(1, 1920, 1080));
    EXPECT_FALSE(trans()->SetHDREnable(true));
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    EXPECT_EQ(m_group->GetOGCanvas().size.canvasWidth, 3840u);
}

TEST_F(CanvasTranslations, ANewSizeIsPushedAndThePresetsRechecked)
{
    writeCopy();
    m_group->SetPresetSceneCnt(4, 0);  // listed, without a scene
    tagUOGCanvasCalculation automatic;
    // Starts at 1 so that the check below can see an explicit size put the calculation method back
    // to 0.
    automatic.value = 1;
    m_group->SetOGCanvasCalculationMethod(automatic);
    {
        // A picture sent to the FPGAs leaves as data frames: 1000 x 2 at
        // 8 bits per colour in six.
        FrameRecorder recorder;
        const std::vector<uint8_t> picture(1000 * 2 * 3, 0x5A);
        uint8_t depth = 0;
        uint8_t mask = 0;
        CArmToFpgaFrame::sendTestModeImageData(picture.data(), static_cast<uint32_t>(picture.size()), nullptr, 0,
                                               1000, 2, depth, mask);
        // Proves that the counter recognises picture frames; without this the expected 0 below
        // could pass for the wrong reason.
        EXPECT_EQ(testPictureFrames(recorder), 6u);
    }
    {
        FrameRecorder recorder;
        EXPECT_TRUE(trans()->SetCanvasSize(0, 1920, 1080));
        EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x10000});
        EXPECT_EQ(testPictureFrames(recorder), 0u) << "pattern 0 sends no picture";
    }
    EXPECT_EQ(m_group->GetOGCanvas().calculation.value, 0);
    // 0xFF differs from the expected 0, so a getter that wrote nothing would fail the check.
    uint16_t valid = 0xFF;
    ASSERT_EQ(m_group->GetPresetSceneValidFlag(4, valid), 1);
    EXPECT_EQ(valid, 0) << "re-checked to state 3";
    EXPECT_FALSE(std::filesystem::exists(hostCopy())) << "the old scaled copy is gone";

    FrameRecorder recorder;
    EXPECT_TRUE(trans()->SetCanvasSize(0, 3840, 2160));
    const std::vector<uint8_t> background = inBatch(recorder, FrameCompositeType_LayerScale, 0x15);
    ASSERT_FALSE(background.empty());
    // Width and height are little-endian 16-bit values: 3840 is 0x0F00, sent as 00 0F, and 2160 is
    // 0x0870, sent as 70 08.
    EXPECT_EQ(std::vector<uint8_t>(background.begin() + 24, background.begin() + 28),
              (std::vector<uint8_t>{0x00, 0x0F, 0x70, 0x08}));
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 1u);
}

TEST_F(CanvasTranslations, PicturePatternsStartTheProgressReporter)
{
    // A separate translator keeps the sink and the thread starter off the shared one that other
    // tests use.
    CMiravoTrans local(device());
    int starts = 0;
    local.setProgressSink([](const SPrcProgressInfo&) {});
    // Counts the start and still runs the body on a real thread, so the reporter behaves as usual.
    local.setThreadStarter([&starts](std::function<void()> body) {
        ++starts;
        return std::thread(std::move(body));
    });
    device()->SetTestPatternType(16);
    EXPECT_TRUE(local.SetCanvasSize(0, 3840, 2160));
    EXPECT_EQ(starts, 0) << "the current size starts no reporter";
    EXPECT_TRUE(local.SetCanvasSize(0, 1280, 720));
    EXPECT_EQ(starts, 1);
    device()->SetTestPatternType(0);
    EXPECT_TRUE(local.SetCanvasSize(0, 1920, 1080));
    EXPECT_EQ(starts, 1) << "pattern 0 and no frame picture: no reporter";
}

TEST_F(CanvasTranslations, HdrEnable)
{
    const struct {
        bool enable;
        uint8_t mode;
        // The running total, as the list is not cleared between cases: the repeated enable adds no
        // push, and the disable brings it to 2.
        size_t pushes;
    } cases[] = {{true, 1, 1}, {true, 1, 1}, {false, 0, 2}};
    for (const auto& c : cases) {
        EXPECT_TRUE(trans()->SetHDREnable(c.enable));
        // The mode is compared in the low byte alone; the rest of the value is masked off.
        EXPECT_EQ(m_group->GetOGHdr() & 0xFF, c.mode);
        EXPECT_EQ(pushedMasks().size(), c.pushes);
    }
    EXPECT_EQ(pushedMasks().front(), (1ULL << 25) | (1ULL << 55));
}

TEST_F(CanvasTranslations, ViewOperationsOnlyAnswer)
{
    FrameRecorder recorder;
    EXPECT_TRUE(trans()->SetBackgroundConfig(true, 1, 2, 3));
    EXPECT_TRUE(trans()->ImportBackground("x", 1));
    EXPECT_TRUE(trans()->ClearBackground());
    EXPECT_TRUE(trans()->SetGridInfo(1, 2, 3, 4, 5));
    EXPECT_TRUE(trans()->SetCanvasEditEnable(false));
    EXPECT_TRUE(trans()->SetShowGroupName(true));
    EXPECT_TRUE(trans()->SetViewScalingOffset(1, -2, 3));
    // One recorder spans the seven calls, so a single frame from one of them would show here.
    EXPECT_EQ(recorder.total(), 0u);
    EXPECT_TRUE(pushedMasks().empty());
}

}  // namespace
