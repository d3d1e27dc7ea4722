// What the hardware model does after each board report: hot plug, factory
// reset, frame interval, vsync and the input dynamics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/ChassisSupport.h"
#include "hardware/InputPortSupport.h"
#include "miravo/hardware/FpgaCalls.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"
#include "vprotocal/ProtocDecode.h"
#include "core/SimulatorModel.h"

namespace board_report_follow_up_test {

namespace {

using testmodel::model;
// The static helper is one object shared by the whole test process, so state changed through it
// outlives a test unless SetUp or the test itself undoes it.
CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
CMiravoHelper* requests() { return CMiravoBase::getInstance()->getHelper(); }
CDeviceBase* device() { return requests()->getDeviceBase(); }
// Nearly all cases work on the first output group. The checked at(0) throws when the helper has no
// group, so one has to exist before a test starts.
COutputGroup& group() { return *helper().m_outputGroups.at(0); }

tagSOGLayerInfoData layerOn(uint16_t slot, uint8_t port, uint8_t clipId = 0, uint8_t portType = 17)
{
    tagSOGLayerInfoData layer;
    layer.video.slot = slot;
    layer.video.boardType = 17;
    layer.video.boardIdx = 0;
    layer.video.videoType = portType;
    layer.video.videoIdx = port;
    layer.video.clipId = clipId;
    return layer;
}

// Replaces the group's layers instead of adding to them, numbering each by its place in the list.
// ASSERT_EQ needs a void function and on failure leaves only this helper, so the calling test runs
// on with the layers made so far.
void setLayers(const std::vector<tagSOGLayerInfoData>& layers)
{
    group().ClearLayerInfoVector();
    for (size_t i = 0; i < layers.size(); ++i) {
        ASSERT_EQ(group().createNewLayerInfoToLayerVector(layers[i], static_cast<int>(i)), 1);
    }
}

uint16_t validFlag(COutputGroup& g, uint16_t id)
{
    // The start value 0xFF is neither of the expected results 0 and 1, so a call that leaves the
    // flag untouched cannot pass for an answer.
    uint16_t flag = 0xFF;
    g.GetPresetSceneValidFlag(id, flag);
    return flag;
}

// Gives each case a model without input boards or layers and a hook set that records pushes. The
// tests then change inputs, call one follow-up step by hand and compare the recorded masks.
class BoardReportFollowUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        installHardwareHooksRecordingPushes();
        removeInputBoardsAndLayers();
        // The follow-ups remember the layers' signals and the inputs' colour
        // conditions: with no layer and no input they forget earlier cases'.
        helper().DealLayerInputStable();
        helper().DealInputSignalChange();
        // Comes last because the two follow-up calls above may themselves push, and a test must
        // start with an empty record.
        clearPushedMasks();
    }
    // Puts the ordinary hooks back so that tests outside this fixture do not run with the
    // recording ones.
    void TearDown() override
    {
        removeInputBoardsAndLayers();
        installHardwareHooks();
        clearPushedMasks();
    }
    static void removeInputBoardsAndLayers()
    {
        // Layers go before the boards, so no layer is left naming a board that is being deleted.
        group().ClearLayerInfoVector();
        for (const auto& board : model()->getInputBoardSimulators(0)) {
            model()->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                             static_cast<uint8_t>(board->GetBoardType() + 1));
        }
    }
};

// Runs three summaries on the same layers and scenes: nothing set, a board plugged out, and a
// board changed. Plug-out trims the layers and leaves the scene flags alone; a change does the
// reverse.
TEST_F(BoardReportFollowUp, HotPlugSummaries)
{
    inputBoardWithPorts(3, 17, 1);
    setLayers({layerOn(3, 0), layerOn(9, 0)});  // nothing in slot 9
    for (uint16_t id : {1, 2, 3}) {
        group().InsertPresetScene(id);
    }
    group().getPresetSceneInfo(1, 1);  // an empty scene passes its check
    group().getPresetSceneInfo(2, 1);
    ASSERT_EQ(group().SavePresetScene(2), 1);  // shows slot 9: fails
    // id 3 has no scene
    auto markAll = [] {
        group().SetPresetSceneCnt(1, 3);
        group().SetPresetSceneCnt(2, 2);
        group().SetPresetSceneCnt(3, 2);
    };
    // After marking, scene 1 reads 0 and scene 2 reads 1, the opposite of what a real check gives
    // them. A summary that rechecks the scenes therefore flips both flags, and one that does not
    // leaves them as marked.
    markAll();

    tagSBoardHotPlug none;
    helper().ModifyBoardHotplug(none);
    EXPECT_EQ(group().GetOGLayersInfo().size(), 2u);
    EXPECT_EQ(validFlag(group(), 1), 0);

    tagSBoardHotPlug out;
    // Slot 3 has a board and slot 9 has none, so only the layer on slot 9 is dropped and the count
    // falls from 2 to 1.
    out.inputBoardPlugOut = 1;
    helper().ModifyBoardHotplug(out);
    EXPECT_EQ(group().GetOGLayersInfo().size(), 1u);
    EXPECT_EQ(validFlag(group(), 1), 0);
    EXPECT_EQ(validFlag(group(), 2), 1);

    // Brings back the layer that the plug-out removed. The count staying at 2 afterwards then
    // proves that the changed summary does not trim layers.
    setLayers({layerOn(3, 0), layerOn(9, 0)});
    tagSBoardHotPlug changed;
    changed.inputBoardChanged = 1;
    // A second group shows that the recheck covers every group and not just the first.
    helper().CreateOutputGroup();
    COutputGroup& second = *helper().m_outputGroups.back();
    second.InsertPresetScene(5);
    second.InsertPresetScene(6);
    helper().ModifyBoardHotplug(changed);
    EXPECT_EQ(group().GetOGLayersInfo().size(), 2u);
    // Each id by its own scene.
    EXPECT_EQ(validFlag(group(), 1), 1);
    EXPECT_EQ(validFlag(group(), 2), 0);
    EXPECT_EQ(validFlag(group(), 3), 0);
    // A group without scenes marks every listed id not valid.
    EXPECT_EQ(validFlag(second, 5), 0);
    EXPECT_EQ(validFlag(second, 6), 0);
    // Takes the extra group off again, since the group list belongs to the shared helper. The
    // reference second must not be used after this.
    helper().m_outputGroups.pop_back();
    group().ClearLayerInfoVector();
}

// Moves settings away from their defaults, resets, and checks that they return while the boards
// and output groups themselves stay in place.
TEST_F(BoardReportFollowUp, FactoryResetRestoresDefaultsAndSparesAbsentBoards)
{
    auto present = inputBoardWithPorts(3, 17, 1);
    auto absent = inputBoardWithPorts(4, 17, 1);
    sourceOf(present, 0)->SetVideoBright(5000);
    sourceOf(absent, 0)->SetVideoBright(5000);
    // The last argument 0 marks the board as not present but leaves it in the model. It still
    // counts in the board total, yet the reset must pass it by, so its brightness stays at 5000
    // while the present board's returns to 10000.
    absent->SetBoardKey(4, 17, EBoardSet_VideoInputBoard, 0);
    CBasicData* basic = helper().getBasicData();
    basic->SetOutputBitWidth(2);
    ASSERT_TRUE(helper().SetColorCurveEnable(true));
    ASSERT_TRUE(helper().SetDevice3DLUTStrength(600));
    ASSERT_TRUE(helper().SetColorHSV(3, 1, 1, 1));
    ASSERT_TRUE(helper().SetColorCurveTable(0, {1, 2}));
    tagSGamutConversion gamut;
    gamut.values[1] = 7;
    gamut.matrix[4] = 1.5F;
    helper().SetGamutConversion(gamut);
    // The default mode is 2, so starting from 0 makes the reset of the vsync mode visible.
    basic->SetVsync(0);
    const size_t boards = model()->getSubBoardSimulators(0).size();
    const size_t groups = helper().m_outputGroups.size();
    // The init counter keeps growing over the life of the group, so the test compares with the
    // value taken here and expects exactly one more.
    const uint32_t resets = group().initCount();

    helper().ModifyParamResetFactory(1);

    // The unary plus promotes narrow integers to int, so that a failed check prints a number and
    // not a character.
    EXPECT_EQ(+helper().GetDeviceColorCurve().bitWidth, 8);
    EXPECT_EQ(+helper().GetDeviceColorCurve().enable, 0);
    EXPECT_TRUE(helper().GetDeviceColorCurve().channels[0].table.empty());
    EXPECT_EQ(+helper().GetDevice3DLUTParam().strength, 1000u);
    EXPECT_EQ(+helper().GetDeviceColorMagic().hsv[3].hue, 0);
    EXPECT_EQ(+helper().GetDeviceColorMagic().saturationLimit, 250);
    EXPECT_EQ(+helper().GetGamutConversion().values[1], 0);
    EXPECT_EQ(+helper().GetGamutConversion().matrix[4], 0.0F);
    EXPECT_EQ(basic->GetVpMiscellaneous(), 0x0001);
    EXPECT_EQ(+basic->GetVsyncInfo().mode, 2);
    EXPECT_EQ(group().initCount(), resets + 1);
    EXPECT_EQ(sourceOf(present, 0)->getVideoBright().bright, 10000);
    EXPECT_EQ(sourceOf(absent, 0)->getVideoBright().bright, 5000);
    EXPECT_EQ(model()->getSubBoardSimulators(0).size(), boards);
    EXPECT_EQ(helper().m_outputGroups.size(), groups);
}

// Follows one interval change through its effects: the stored rate, the message to the host, the
// log line and the pushed mask. Then it shows which changes are too small to count and what
// shutter sync mode 2 holds back.
TEST_F(BoardReportFollowUp, OutputFrameIntervalStoredNotifiedOnce)
{
    ASSERT_NE(device(), nullptr);
    CActivePushToHostThread push;
    push.SetExit();
    requests()->SetPushThread(&push);
    LogCapture log;
    CBasicData* basic = helper().getBasicData();

    basic->SetOutputFrameInterval(60.0F);
    helper().DealOutputFrameIntervalChange();
    // Floats near 60 lie about 3.81e-6 apart, so adding 9e-6 lands two steps up, at about
    // 60.0000076. The sum must be made in float, as here, for the exact comparison to hold.
    const float stored = 60.0F + 9e-6F;
    EXPECT_EQ(device()->GetProcessorVsyncFrameRate(), static_cast<double>(stored));
    EXPECT_NEAR(device()->GetProcessorVsyncFrameRate(), 60.0000076, 1e-7);
    std::vector<SPushToHostFrame> frames = push.getPushFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(+frames[0].id, 0x010207u);
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    const std::filesystem::path dir = TestHome::path() / ("vsync-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto [text, status] = vprotocal_test::decode("ResponseFrame.CPrcVsyncFrameRate", "ResponseFrame.proto",
                                                       std::string(frames[0].data.begin(), frames[0].data.end()), dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << text;
    // The message carries the rate times 1000 as a whole number, so the tiny addition in the
    // stored rate does not show.
    EXPECT_EQ(text, "vsync_frame_rate: 60000\n");
    // Shutter sync not off: logged, and the big step pushes its settings.
    EXPECT_EQ(log.count("vsyncInfo.autualOutputFrameInterval = "), 1u);
    EXPECT_EQ(pushedMasks(), (std::vector<uint64_t>{0x1000000000ULL}));

    // Neither an unchanged interval nor one about 0.00004 off the stored rate counts as a change.
    // getPushFrames hands out each frame once, so the list is now empty, while the recorded masks
    // stay and their count remains 1.
    helper().DealOutputFrameIntervalChange();
    basic->SetOutputFrameInterval(60.00005F);
    helper().DealOutputFrameIntervalChange();
    EXPECT_TRUE(push.getPushFrames().empty());
    EXPECT_EQ(pushedMasks().size(), 1u);

    // Shutter sync off (mode 2): stored and notified, neither logged nor pushed.
    SShuttersync off = device()->GetShuttersync();
    off.eMode = 2;
    device()->SetShuttersync(off);
    // From 60 to 50 is a far larger step than those ignored above, so the missing log line and
    // mask come from the mode and not from the size of the change.
    basic->SetOutputFrameInterval(50.0F);
    helper().DealOutputFrameIntervalChange();
    EXPECT_EQ(push.getPushFrames().size(), 1u);
    EXPECT_EQ(log.count("vsyncInfo.autualOutputFrameInterval = "), 1u);
    EXPECT_EQ(pushedMasks().size(), 1u);
    // The push object is local to this test, so the helper has to let go of its pointer before the
    // test returns.
    requests()->SetPushThread(nullptr);
}

// Each vsync mode watches something different: mode 0 the signal of the source port, mode 1 the
// genlock frequency, mode 2 the frequency given with the source. Mode 3 reacts to none of the
// changes made here.
TEST_F(BoardReportFollowUp, VsyncSourceChangesByMode)
{
    auto board = inputBoardWithPorts(4, 17, 1);
    CVideoSource* source = sourceOf(board, 0);
    CBasicData* basic = helper().getBasicData();
    basic->SetFrameInterval(60.0, ECalWay_None);
    auto rate = [&](float hz) { source->SetSignalInfo(signalRecord(true, 1920, 1080, hz)); };
    auto current = [&](uint16_t slot, float frequency) {
        tagSVsyncInfoCurVsyncSource cur;
        cur.slot = slot;
        cur.boardType = 17;
        cur.portIdx = 0;
        cur.frequency = frequency;
        basic->SetCurVsyncSource(cur);
    };
    struct Step {
        const char* what;
        float signal;
        uint64_t pushed;  // 0: nothing
    };
    basic->SetVsync(0);
    current(4, 0.0F);
    // The steps depend on their order, as each is judged against the reading before it. A jump
    // from 60 to 62.5 pushes, but going from 62.5 to 68.5 in steps of 1.5 never does, although the
    // total is 6 Hz. Comparing with the last pushed rate would fail the creeping steps.
    const Step mode0[] = {
        {"new source", 60.0F, 0x10000000},
        {"1.5 Hz up, last becomes 61", 61.5F, 0},
        {"back to 60", 60.0F, 0},
        {"2.5 Hz over 60", 62.5F, 0x10000000},
        {"creeping", 64.0F, 0},
        {"creeping", 65.5F, 0},
        {"creeping", 67.0F, 0},
        {"creeping", 68.5F, 0},
    };
    for (const Step& s : mode0) {
        // Cleared for each step, so the comparison below demands exactly one push or none from
        // this step alone.
        clearPushedMasks();
        rate(s.signal);
        helper().DealVsyncChange();
        EXPECT_EQ(pushedMasks(), s.pushed ? std::vector<uint64_t>{s.pushed} : std::vector<uint64_t>{}) << s.what;
    }
    // A missing source port changes nothing that is remembered.
    clearPushedMasks();
    current(99, 0.0F);
    helper().DealVsyncChange();
    // Had the empty slot 99 replaced the remembered source, returning to slot 4 would count as a
    // new source and push, as the first step of the table did.
    current(4, 0.0F);
    helper().DealVsyncChange();
    EXPECT_TRUE(pushedMasks().empty());

    basic->SetVsync(1);
    struct Genlock {
        float frequency;
        uint64_t pushed;
    };
    // The mask joins two bits, 0x1000000000 and 0x10000000. The tolerance is much finer than in
    // mode 0: 0.0005 Hz is ignored, while about 0.01 Hz already pushes.
    const Genlock mode1[] = {{50.0F, 0x1010000000ULL}, {50.0005F, 0}, {50.01F, 0x1010000000ULL}};
    for (const Genlock& g : mode1) {
        clearPushedMasks();
        basic->SetGenlockInfo({1, g.frequency});
        helper().DealVsyncChange();
        EXPECT_EQ(pushedMasks(), g.pushed ? std::vector<uint64_t>{g.pushed} : std::vector<uint64_t>{}) << g.frequency;
    }

    // Mode 2 compares the source frequency with the previous block's frame interval.
    basic->SetVsync(2);
    // Here a change of 0.5 Hz pushes only 0x10000000, without the second bit that mode 1 adds.
    const Genlock mode2[] = {{60.0F, 0}, {60.0005F, 0}, {60.5F, 0x10000000}};
    for (const Genlock& g : mode2) {
        clearPushedMasks();
        current(4, g.frequency);
        helper().DealVsyncChange();
        EXPECT_EQ(pushedMasks(), g.pushed ? std::vector<uint64_t>{g.pushed} : std::vector<uint64_t>{}) << g.frequency;
    }
    clearPushedMasks();
    basic->SetVsync(3);
    // 10 Hz is far from every earlier frequency, so a mode that still followed the source would
    // have to push.
    current(4, 10.0F);
    helper().DealVsyncChange();
    EXPECT_TRUE(pushedMasks().empty());
}

// A clip that is not enabled takes the size of the incoming signal, whether or not a layer shows
// it. The push to the hardware happens only for an input that is in a layer.
TEST_F(BoardReportFollowUp, AutoScaledClipsFollowTheInput)
{
    LogCapture log;
    auto board = inputBoardWithPorts(5, 17, 2);
    CVideoSource* shown = sourceOf(board, 1);
    CVideoSource* hidden = sourceOf(board, 0);
    setLayers({layerOn(5, 1)});
    // The lambda returns the clip by value, so a clip read before a call keeps its old numbers for
    // comparison afterwards.
    auto autoClip = [](CVideoSource* s) { return s->GetVideoMultiClipsAutoScale().clips.at(0); };
    const tagSVibVideoMultiClip before = autoClip(hidden);

    helper().autoSetSubBoardScalerParam();  // no signal anywhere
    EXPECT_EQ(autoClip(hidden).width, before.width);
    EXPECT_TRUE(pushedMasks().empty());

    hidden->SetSignalInfo(signalRecord(true, 1920, 1080));
    helper().autoSetSubBoardScalerParam();
    tagSVibVideoMultiClip fitted = autoClip(hidden);
    EXPECT_EQ(+fitted.x, 0);
    EXPECT_EQ(+fitted.y, 0);
    EXPECT_EQ(+fitted.width, 1920);
    EXPECT_EQ(+fitted.height, 1080);
    EXPECT_TRUE(pushedMasks().empty());  // no layer shows it
    EXPECT_EQ(log.count("autoSetSubBoardScalerParam: multiclip.x = 0,multiclip.y = 0, multiclip.width = 1920"), 1u);
    // The clip already fits the signal, so a second call neither changes nor logs anything. The
    // shorter search text would catch a new fit of any size.
    helper().autoSetSubBoardScalerParam();
    EXPECT_EQ(log.count("autoSetSubBoardScalerParam: multiclip.x"), 1u);

    // An enabled clip is never re-fitted.
    ASSERT_EQ(shown->EnableVibVideoMultiClip(0, 1), 1);
    const tagSVibVideoMultiClip enabled = autoClip(shown);
    shown->SetSignalInfo(signalRecord(true, 1280, 720));
    helper().autoSetSubBoardScalerParam();
    EXPECT_EQ(autoClip(shown).width, enabled.width);
    EXPECT_EQ(autoClip(shown).height, enabled.height);
    EXPECT_TRUE(pushedMasks().empty());

    // Disabling the clip is enough to have it fitted to the 1280 by 720 signal that has been
    // waiting. This input is in a layer, so mask 0x1 is pushed as well.
    ASSERT_EQ(shown->EnableVibVideoMultiClip(0, 0), 1);
    helper().autoSetSubBoardScalerParam();
    EXPECT_EQ(+autoClip(shown).width, 1280);
    EXPECT_EQ(+autoClip(shown).height, 720);
    EXPECT_EQ(pushedMasks(), (std::vector<uint64_t>{0x1}));
    EXPECT_EQ(log.count("autoSetSubBoardScalerParam: bInLayer = 1"), 1u);
    group().ClearLayerInfoVector();
}

// A signal that comes or goes gives bit 0x10000000; a new size gives bit 0x1, but only where the
// layer's clip is enabled.
TEST_F(BoardReportFollowUp, LayerInputsPushPresenceAndSize)
{
    LogCapture log;
    auto board = inputBoardWithPorts(6, 17, 3);
    CVideoSource* plain = sourceOf(board, 0);   // disabled clip
    CVideoSource* clipped = sourceOf(board, 1);  // enabled clip
    CVideoSource* noClip = sourceOf(board, 2);   // the layer names clip 7, which it lacks
    ASSERT_EQ(clipped->EnableVibVideoMultiClip(0, 1), 1);
    for (CVideoSource* s : {plain, clipped}) {
        s->SetSignalInfo(signalRecord(true, 1920, 1080));
    }
    setLayers({layerOn(6, 0), layerOn(6, 1)});
    struct Step {
        const char* what;
        CVideoSource* source;
        tagSVibEachSignalInfo signal;
        uint64_t pushed;
    };
    // The first step has no source because both signals were set before the layers. Its two inputs
    // share one push of 0x10000001, presence and size together. The same growth to 3840 by 2160
    // then pushes for the enabled clip and not for the disabled one.
    const Step steps[] = {
        {"both appear", nullptr, {}, 0x10000001},
        {"nothing new", nullptr, {}, 0},
        {"enabled clip grows", clipped, signalRecord(true, 3840, 2160), 0x1},
        {"disabled clip grows", plain, signalRecord(true, 3840, 2160), 0},
        {"signal lost", plain, signalRecord(false, 3840, 2160), 0x10000000},
    };
    for (const Step& s : steps) {
        clearPushedMasks();
        if (s.source != nullptr) {
            s.source->SetSignalInfo(s.signal);
        }
        helper().DealLayerInputStable();
        EXPECT_EQ(pushedMasks(), s.pushed ? std::vector<uint64_t>{s.pushed} : std::vector<uint64_t>{}) << s.what;
    }
    // The line is logged by the two steps whose mask has bit 0x1: both appearing and the enabled
    // clip growing.
    EXPECT_EQ(log.count("DealLayerInputStable bOver = TRUE"), 2u);

    // A clip id the input lacks counts as a disabled clip.
    setLayers({layerOn(6, 2, 7)});
    noClip->SetSignalInfo(signalRecord(false));
    helper().DealLayerInputStable();  // the count changed: memory rebuilt, no signal
    clearPushedMasks();
    // The masks of the next two calls are gathered together. The signal appearing gives 0x10000000
    // without the size bit, and the change to 640 by 480 adds nothing, just as for a disabled
    // clip.
    noClip->SetSignalInfo(signalRecord(true, 1280, 720));
    helper().DealLayerInputStable();
    noClip->SetSignalInfo(signalRecord(true, 640, 480));
    helper().DealLayerInputStable();
    EXPECT_EQ(pushedMasks(), (std::vector<uint64_t>{0x10000000}));
    group().ClearLayerInfoVector();
}

// The same dynamics fed by board records, as reports bring them.
TEST_F(BoardReportFollowUp, ReportSequencesDriveLayerAndColourPushes)
{
    ASSERT_NE(device(), nullptr);
    LogCapture log;
    // Port 0 of an HDMI board in slot 8: signal flag, period of 60 Hz, height, width, format.
    auto record = [](bool signal, uint16_t width, uint16_t height, uint8_t format) {
        RecordBuilder r(440, 8, 17);
        // The port's own data starts at offset 40, and the fields are written relative to it. A
        // period of 2083333 at 60 Hz means about 125 million ticks per second.
        r.u8(32, 1).port(0, 17, 0, signal ? 0x01 | (1 << 1) : 0).u32(40 + 3, 2083333);
        r.u16(40 + 11, height).u16(40 + 13, width).u8(40 + 15, format);
        return r;
    };
    struct Step {
        const char* what;
        bool signal;
        uint16_t width;
        uint16_t height;
        uint8_t format;
        uint64_t pushed;
        size_t colourSpaceCalls;
        size_t greyRangeCalls;
    };
    // The last two steps show that the two follow-ups remember differently. When the signal is
    // lost and returns alike, the layer side pushes presence and size again, while the colour side
    // still knows the input and sends nothing.
    const Step steps[] = {
        {"no signal yet", false, 0, 0, 0x00, 0, 0, 0},
        {"signal comes up", true, 1920, 1080, 0x00, 0x10000001, 1, 0},
        {"enabled clip grows", true, 3840, 2160, 0x00, 0x1, 0, 0},
        {"same again", true, 3840, 2160, 0x00, 0, 0, 0},
        {"sampling changes", true, 3840, 2160, 0x04, 0, 0, 1},
        {"signal lost", false, 3840, 2160, 0x04, 0x10000000, 0, 0},
        {"back alike", true, 3840, 2160, 0x04, 0x10000001, 0, 0},
    };
    QueuedCommands queued;
    bool first = true;
    for (const Step& s : steps) {
        RecordBuilder r = record(s.signal, s.width, s.height, s.format);
        applyBoardRecord(r);
        // SetUp removed the input boards, so the port in slot 8 can be looked up only after the
        // first record has been applied. The clip and layer setup therefore waits until then.
        if (first) {
            CVideoSource* source = model()->getInputPortSimulator(8, 17, 0, 1)->getVideoSource();
            ASSERT_EQ(source->EnableVibVideoMultiClip(0, 1), 1);
            setLayers({layerOn(8, 0)});
            first = false;
        }
        // Clearing comes after the record and the setup, so only what the two follow-up calls send
        // is counted.
        clearPushedMasks();
        queued.clear();
        helper().DealLayerInputStable();
        helper().DealInputSignalChange();
        EXPECT_EQ(pushedMasks(), s.pushed ? std::vector<uint64_t>{s.pushed} : std::vector<uint64_t>{}) << s.what;
        // Two colour-space frames per port; one grey-range frame for the board's one chip.
        EXPECT_EQ(queued.colourSpace().size(), 2 * s.colourSpaceCalls) << s.what;
        EXPECT_EQ(queued.greyRange().size(), s.greyRangeCalls) << s.what;
    }
    EXPECT_EQ(log.count("DealLayerInputStable bOver = TRUE"), 3u);
    group().ClearLayerInfoVector();
}

// Checks which input conditions cause the colour conversion or the grey range to be sent again,
// and when an input's remembered conditions are kept or dropped.
TEST_F(BoardReportFollowUp, InputColourConditionsResendConversion)
{
    ASSERT_NE(device(), nullptr);
    auto board = inputBoardWithPorts(7, 17, 2);
    CVideoSource* a = sourceOf(board, 0);
    CVideoSource* b = sourceOf(board, 1);
    tagSVibVideoHDRInfo hdr;
    hdr.colorSpace = 3;
    for (CVideoSource* s : {a, b}) {
        s->SetSignalInfo(signalRecord(true));
        s->SetHdrInfo(hdr);
    }
    using Keys = std::vector<std::string>;
    QueuedCommands queued;
    auto run = [&queued] {
        // Emptying the queue first means that each check sees only the commands of the latest run.
        queued.clear();
        CDeviceSimulator::m_helper.DealInputSignalChange();
    };
    LogCapture log;
    run();
    // The parts of a key are slot, board type, port and which of the port's two frames it is, so
    // two new ports give four keys.
    EXPECT_EQ(queued.colourSpace(), (Keys{"7/17/0/0", "7/17/0/1", "7/17/1/0", "7/17/1/1"}));
    EXPECT_EQ(log.count("DealInputSignalChange: slotNum: 7, signalIdx: 0, bInputChange: 1, bGamutChange: 0"), 1u);
    run();
    EXPECT_TRUE(queued.colourSpace().empty());
    EXPECT_TRUE(queued.greyRange().empty());

    // A new HDR colour space counts while the info frame decides it.
    hdr.colorSpace = 4;
    a->SetHdrInfo(hdr);
    run();
    EXPECT_EQ(queued.colourSpace(), (Keys{"7/17/0/0", "7/17/0/1"}));
    SInputColorSpace space = device()->GetDynaColorSpace();
    // The flag stays false for the rest of the test. With it off, the step from colour space 4 to
    // 5 is not seen as a change.
    space.bHDMInfoframe = false;
    device()->SetDynaColorSpace(space);
    hdr.colorSpace = 5;
    a->SetHdrInfo(hdr);
    run();
    EXPECT_TRUE(queued.colourSpace().empty());

    // Sampling changes on both ports: one grey-range send for the board (its one chip).
    a->SetSignalInfo(signalRecord(true, 1920, 1080, 60.0F, 0x04));
    b->SetSignalInfo(signalRecord(true, 1920, 1080, 60.0F, 0x08));
    run();
    // The key has no port part: the command goes to the board as a whole, so two changed ports
    // still give a single entry.
    EXPECT_EQ(queued.greyRange(), (Keys{"7/17"}));
    EXPECT_TRUE(queued.colourSpace().empty());

    // A lost signal keeps its entry: coming back alike sends nothing.
    b->SetSignalInfo(signalRecord(false));
    run();
    b->SetSignalInfo(signalRecord(true, 1920, 1080, 60.0F, 0x08));
    run();
    EXPECT_TRUE(queued.colourSpace().empty());
    EXPECT_TRUE(queued.greyRange().empty());

    // A board taken out drops its entries; back again, each input is new.
    board->SetBoardKey(7, 17, EBoardSet_VideoInputBoard, 0);
    // This run is what drops the entries, because it finds the board absent. Without it, the board
    // would come back with its old entries and nothing would be sent, as with the lost signal
    // above.
    run();
    board->SetBoardKey(7, 17, EBoardSet_VideoInputBoard, 1);
    run();
    EXPECT_EQ(queued.colourSpace().size(), 4u);
}

}  // namespace

}  // namespace board_report_follow_up_test
