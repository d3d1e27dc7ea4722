/*
 * Checks the commands that describe the layers of an output group to the FPGA boards: scaler,
 * input merge, background and input video, plus the serial frame that bundles them for a change
 * mask. A test puts layers into groups through the shared helper, calls a builder of
 * CArmToFpgaFrame and compares payload bytes at fixed offsets. The _ex builders hand their
 * commands back, while setScalerParam and sendScalerParamFramesOnceTime put theirs on the route.
 * Layers, sync source and 3D switches sit behind static accessors, so SetUp and TearDown empty
 * them, and a test that adds groups removes them again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputGroup.h"

namespace layer_batch_test {

namespace {

// The 64-bit operand is needed because the masks reach bit 51; n has to stay below 64.
constexpr uint64_t bit(int n) { return 1ULL << n; }
constexpr uint8_t k3In1 = 0x60;
constexpr uint8_t k3In1Slot = 0x32;

// The two six-port boards of InputPicture, a three-port 3-in-1 board on one
// chip in slot 0x32, four layers per group at most, group 0 without layers.
class LayerBatch : public InputPicture {
protected:
    void SetUp() override
    {
        InputPicture::SetUp();
        makeInputBoard(k3In1Slot, k3In1, {{0x10, 0}, {0x10, 0}, {0x10, 0}});
        // Input slots from 0x30: board-set indexes 0, 1 and 2.
        std::shared_ptr<CBackBoardSimulator> back = model()->getBackBoardSimulator(1);
        // The back board is created when the model has none yet. The cast is not checked at run
        // time, so it relies on EBoardSet_BackBoard producing a back board simulator.
        if (back == nullptr) {
            back = std::static_pointer_cast<CBackBoardSimulator>(
                model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        }
        tagSBoardCntAndSlot ranges;
        // Three input boards in slots 0x30 to 0x32; the end value is the slot after the last one,
        // 0x33.
        ranges.inputBoardCnt = 3;
        ranges.inputSlotStart = InputPicture::kSlots[0];
        ranges.inputSlotEnd = k3In1Slot + 1;
        back->SetBoardCntAndSlot(ranges);
        // This limit fixes the length of the scaler list: two commands for each of four layer
        // slots give the 8 expected per group, however few layers exist.
        model()->getMainBoardSimulator(0)->SetMaxLayerCnt(4);
        // Index 0xFF empties the whole layer vector instead of deleting one layer. Leftover layers
        // would change the counts in the commands, and a 3D group would take another background
        // size.
        for (auto& og : helper().m_outputGroups) {
            og->DeleteLayerInfoInLayerVector(0xFF);
            og->Enable3D(0);
        }
        helper().getBasicData()->Enable3DFrameRemapping(0);
        setFreq(60.0f);
    }
    void TearDown() override
    {
        // Layers and sync settings are reset here while the base fixture is still up; its own
        // TearDown follows last.
        for (auto& og : helper().m_outputGroups) {
            og->DeleteLayerInfoInLayerVector(0xFF);
        }
        helper().getBasicData()->SetCurVsyncSource({});
        helper().getBasicData()->SetGenlockInfo({});
        InputPicture::TearDown();
    }

    // Genlock as the current sync source at that rate.
    static void setFreq(float hz)
    {
        // Two settings have to agree: mode 1 makes genlock the source, and the genlock info holds
        // the rate. With another mode the rate given here would not be the one calCurSyncFreq
        // returns.
        tagSVsyncInfoCurVsyncSource source;
        source.mode = 1;
        helper().getBasicData()->SetCurVsyncSource(source);
        helper().getBasicData()->SetGenlockInfo({1, hz});
    }
    // Puts a layer showing one input at position i of a group. The defaults give a 1920 x 1080
    // window in group 0. The group has to exist, since at() throws for an index past the list.
    static void addLayer(uint8_t i, uint8_t slot, uint8_t type, uint8_t port, uint32_t w = 1920, uint32_t h = 1080,
                         uint8_t flag = 8, uint8_t group = 0)
    {
        tagSOGLayerInfoData layer;
        layer.video.slot = slot;
        layer.video.boardType = type;
        layer.video.boardIdx = 0;
        layer.video.videoType = port;
        layer.video.videoIdx = port;
        layer.info.flag = flag;
        layer.info.width = w;
        layer.info.height = h;
        helper().m_outputGroups.at(group)->createNewLayerInfoToLayerVector(layer, i);
    }
    // Width and height are stored for a disconnected input too, so a test can tell whether the
    // code looks at the connection flag or just at the size. The 50 Hz rate differs from the
    // fixture's 60 Hz and so shows which source was read.
    static void setSignal(uint8_t slot, uint8_t type, uint8_t port, bool connected, uint16_t w, uint16_t h)
    {
        tagSVibEachSignalInfo info;
        info.signal = connected ? 1 : 0;
        info.width = w;
        info.height = h;
        info.frameRate = 50.0f;
        model()->getInputPortSimulator(slot, type, port, 1)->getVideoSource()->SetSignalInfo(info);
    }
    static void setClip(uint8_t slot, uint8_t type, uint8_t port, uint16_t w, uint16_t h)
    {
        // The clip's position keeps its default, which is why the expected input areas start at 0,
        // 0.
        tagSVibVideoMultiClip clip;
        clip.width = w;
        clip.height = h;
        model()->getInputPortSimulator(slot, type, port, 1)->getVideoSource()->setVideoClip(clip);
    }
    static std::vector<Bytes> bytesOf(const Wrappers& ws)
    {
        std::vector<Bytes> out;
        for (const auto& w : ws) {
            out.push_back(payloadOf(w));
        }
        return out;
    }
    // The eight input picture builders for all inputs.
    static Wrappers inputPictureLists()
    {
        Wrappers all;
        // The braced list keeps the eight results alive until the loop ends, so binding them by
        // reference is valid. The commands are appended in call order.
        for (const Wrappers& list :
             {CArmToFpgaFrame::setBalance_ex(0xFFFF, 0, 0),
              CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp_ex(0xFFFF, 0, 0),
              CArmToFpgaFrame::setVideoPictureAdjust_ex(0xFFFF, 0, 0, 0),
              CArmToFpgaFrame::setGrayRangeExtend_ex(0xFFFF, 0, 0), CArmToFpgaFrame::setColorFormat_ex(0xFFFF, 0),
              CArmToFpgaFrame::setLowDelay_ex(), CArmToFpgaFrame::setVsync_ex(),
              CArmToFpgaFrame::setColorSpaceConversionCoefficient_ex(0xFFFF, 0, 0)}) {
            all.insert(all.end(), list.begin(), list.end());
        }
        return all;
    }
    // Both ends are included: at(p, 44, 51) gives eight bytes. The payload must be longer than the
    // upper index.
    static Bytes at(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to + 1); }
};

// The kind of source decides where the rate comes from: 0 reads the signal of the named input
// port, 1 the genlock rate, 2 the stored vsync interval. A missing board or another kind gives 0.
TEST_F(LayerBatch, SyncFrequencyBySource)
{
    // Port 2 here has to match the portIdx given to the source in the loop, or the first case
    // would read a port without this signal.
    setSignal(InputPicture::kSlots[0], kType, 2, true, 1920, 1080);
    struct Case {
        const char* what;
        uint8_t kind;
        uint16_t slot;
        uint8_t type;
        float expected;
    };
    // 48 Hz replaces the 60 Hz of SetUp, so the three sources with a fixed expectation differ: 50
    // for the signal, 48 for genlock and 0 for none.
    helper().getBasicData()->SetGenlockInfo({1, 48.0f});
    // Taken from the helper instead of written as a number, so the internal case holds for
    // whatever interval the helper currently stores.
    const float setRate = helper().getBasicData()->GetVsyncInfo().frameInterval;
    const Case cases[] = {
        {"input signal", 0, InputPicture::kSlots[0], kType, 50.0f},
        {"input board absent", 0, 0x3A, kType, 0.0f},
        {"genlock", 1, 0, 0, 48.0f},
        {"internal", 2, 0, 0, setRate},
        {"other kind", 3, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        tagSVsyncInfoCurVsyncSource source;
        source.mode = c.kind;
        source.slot = c.slot;
        source.boardType = c.type;
        source.portIdx = 2;
        helper().getBasicData()->SetCurVsyncSource(source);
        EXPECT_FLOAT_EQ(CArmToFpgaFrame::calCurSyncFreq(), c.expected) << c.what;
    }
}

// Follows layers on one 3-in-1 board through the scaler and merge builders. Both give pairs of
// commands, but in opposite order: the scaler pair starts with the one to all boards, the merge
// pair with the one to the board itself.
TEST_F(LayerBatch, TransceiverAndMergeOfThreeInOne)
{
    using Ports = std::vector<uint8_t>;
    struct Case {
        const char* what;
        Ports ports;       // input of each layer on the 3-in-1 board
        // Depends on the input alone: 1 for input 2, 0 for inputs 0 and 1, whatever place the
        // layer has in the list.
        Ports transceive;  // expected per layer
        // Layers shown from the same board. With inputs 1 and 2 in use both layers carry 2, not a
        // running number.
        Ports count;
        // Position among the board's layers, not the input: the same input shown twice still gives
        // 0 and then 1.
        Ports merge;
    };
    const Case cases[] = {
        {"input 2 alone", {2}, {1}, {1}, {0}},
        {"input 0 alone", {0}, {0}, {1}, {0}},
        {"input 1 alone", {1}, {0}, {1}, {0}},
        {"inputs 1 and 2", {1, 2}, {0, 1}, {2, 2}, {0, 1}},
        {"same input twice", {1, 1}, {0, 0}, {2, 2}, {0, 1}},
    };
    for (const Case& c : cases) {
        // Without this the two layers of an earlier case would stay in the list and raise the
        // counts of the next one.
        group().DeleteLayerInfoInLayerVector(0xFF);
        for (size_t i = 0; i < c.ports.size(); ++i) {
            addLayer(static_cast<uint8_t>(i), k3In1Slot, k3In1, c.ports[i]);
        }
        const std::vector<Bytes> scaler = bytesOf(CArmToFpgaFrame::setScalerParam_ex(0));
        const std::vector<Bytes> merge = bytesOf(CArmToFpgaFrame::setInputMerge_ex(0));
        ASSERT_EQ(scaler.size(), 8u) << c.what;  // two per layer slot
        // Merge commands exist for real layers only, so one layer gives 2 commands while the
        // scaler list keeps its 8.
        ASSERT_EQ(merge.size(), 2 * c.ports.size()) << c.what;
        for (size_t i = 0; i < c.ports.size(); ++i) {
            const Bytes& all = scaler[2 * i];
            const Bytes& board = scaler[2 * i + 1];
            EXPECT_EQ(all.at(37), c.transceive[i]) << c.what << " layer " << i;
            EXPECT_EQ(board.at(37), c.transceive[i]) << c.what << " layer " << i;
            // Byte 19 counts layers. The command to all boards carries the size of the group's
            // list, the board's own command the number on that board; they agree here because both
            // layers share a board.
            EXPECT_EQ(all.at(19), c.ports.size()) << c.what;
            EXPECT_EQ(board.at(19), c.count[i]) << c.what << " layer " << i;
            EXPECT_EQ(board.at(22), 1) << c.what;
            EXPECT_EQ(u16At(board, 1), k3In1Slot) << c.what;
            for (size_t copy = 0; copy < 2; ++copy) {
                const Bytes& m = merge[2 * i + copy];
                EXPECT_EQ(m.at(16), 0x1c);
                EXPECT_EQ(m.size(), 164u);
                EXPECT_EQ(m.at(27), c.merge[i]) << c.what << " layer " << i;
                EXPECT_EQ(m.at(37), c.ports[i]) << c.what;
                EXPECT_EQ(m.at(29), 1) << c.what;
            }
            EXPECT_EQ(u16At(merge[2 * i], 1), k3In1Slot);
            EXPECT_EQ(u16At(merge[2 * i + 1], 1), CArmToFpgaFrame::kAllSlot);
        }
        // Slots past the list clear their layer.
        for (size_t i = c.ports.size(); i < 4; ++i) {
            // An unused layer slot still gets its pair, with the valid byte 22 at 0. It has no
            // board to name, so the second command carries slot 0 and count 0.
            EXPECT_EQ(scaler[2 * i].at(22), 0) << c.what;
            EXPECT_EQ(u16At(scaler[2 * i + 1], 1), 0) << c.what;
            EXPECT_EQ(scaler[2 * i + 1].at(19), 0) << c.what;
        }
    }
}

// The input area is the clip limited to the connected signal, and the scaling bit tells whether
// that area differs from the window. The second half checks which size the background takes.
TEST_F(LayerBatch, ScalerAreasAndBackground)
{
    const uint8_t slot = InputPicture::kSlots[0];
    struct Case {
        const char* what;
        bool connected;
        uint16_t clipH;
        uint32_t windowW, windowH;
        // Little-endian pairs, with the width in bytes 46-47 and the height in 50-51: 0x80, 7 is
        // 1920, 0x38, 4 is 1080 and 0xB0, 4 is 1200.
        Bytes input;  // bytes 44-51
        uint8_t scaling;
    };
    // In the first case the clip height 1200 is cut to the signal's 1080, which equals the window,
    // so nothing scales. Without a signal 1200 stays and has to be scaled to 1080.
    const Case cases[] = {
        {"clip clamped to the signal", true, 1200, 1920, 1080, {0, 0, 0x80, 7, 0, 0, 0x38, 4}, 0},
        {"disconnected: clip kept", false, 1200, 1920, 1080, {0, 0, 0x80, 7, 0, 0, 0xB0, 4}, 1},
        {"window 3840 x 2160 scales", true, 1080, 3840, 2160, {0, 0, 0x80, 7, 0, 0, 0x38, 4}, 1},
    };
    for (const Case& c : cases) {
        group().DeleteLayerInfoInLayerVector(0xFF);
        setSignal(slot, kType, 1, c.connected, 1920, 1080);
        setClip(slot, kType, 1, 1920, c.clipH);
        addLayer(0, slot, kType, 1, c.windowW, c.windowH);
        const std::vector<Bytes> scaler = bytesOf(CArmToFpgaFrame::setScalerParam_ex(0));
        ASSERT_EQ(scaler.size(), 8u) << c.what;
        const Bytes& p = scaler[1];
        EXPECT_EQ(p.size(), 90u);
        EXPECT_EQ(p.at(16), 0x1a);
        EXPECT_EQ(p.at(22), 1) << c.what;
        EXPECT_EQ(p.at(40) & 1, c.scaling) << c.what;
        EXPECT_EQ(at(p, 44, 51), c.input) << c.what;
        EXPECT_EQ(u16At(p, 54), c.windowW) << c.what;
        EXPECT_EQ(u16At(p, 58), c.windowH) << c.what;
        EXPECT_EQ(u16At(p, 32), slot);
        EXPECT_EQ(p.at(34), kType);
        // The command to all boards is the board's command with the address bytes replaced: slot
        // 0xF1, board type 0xF1 and chip 0. The rest must match byte for byte; byte 19 is 1 for
        // the single layer.
        EXPECT_EQ(scaler[0], [&] { Bytes all = p; all[1] = 0xF1; all[2] = 0; all[6] = 0xF1; all[7] = 0; all[8] = 0;
                                   all[19] = 1; return all; }()) << c.what;
    }

    tagSOGCanvasSize canvas;
    canvas.canvasWidth = 3840;
    canvas.canvasHeight = 2160;
    group().SetOGCanvasSize(canvas);
    // 1000 x 500 differs from the canvas in both directions, so the bytes show which size was
    // used: 0xE8, 0x03 is 1000, while 0x00, 0x0F is 3840.
    group().SetOG3DBackground({1000, 500});
    struct BackgroundCase {
        const char* what;
        uint8_t enable3D, remapping;
        Bytes size;
    };
    // The 3D background needs both switches, 3D on the group and frame remapping on the basic
    // data. With 3D alone the canvas size stays.
    const BackgroundCase backgrounds[] = {
        {"canvas", 0, 0, {0x00, 0x0F, 0x70, 0x08}},
        {"3D without frame remapping", 1, 0, {0x00, 0x0F, 0x70, 0x08}},
        {"3D background", 1, 1, {0xE8, 0x03, 0xF4, 0x01}},
    };
    for (const BackgroundCase& c : backgrounds) {
        group().Enable3D(c.enable3D);
        helper().getBasicData()->Enable3DFrameRemapping(c.remapping);
        const std::vector<Bytes> bg = bytesOf(CArmToFpgaFrame::setBackground_ex(0));
        ASSERT_EQ(bg.size(), 1u) << c.what;
        EXPECT_EQ(bg[0].size(), 32u);
        EXPECT_EQ(bg[0].at(16), 0x15);
        EXPECT_EQ(at(bg[0], 24, 27), c.size) << c.what;
    }
    group().Enable3D(0);
    helper().getBasicData()->Enable3DFrameRemapping(0);
    // A group index past the list gives an empty result instead of a command.
    EXPECT_TRUE(CArmToFpgaFrame::setBackground_ex(200).empty());
}

// Unlike the _ex form, setScalerParam skips unused layer slots, yet it has to tell the boards once
// that a layer is gone. What it sent before therefore affects the next call: valid pair, clearing
// pair, then nothing.
TEST_F(LayerBatch, PlainScalerClearsARemovedLayerOnce)
{
    const uint8_t slot = InputPicture::kSlots[0];
    addLayer(0, slot, kType, 0);
    CArmToFpgaFrame::setScalerParam(0);
    std::vector<Bytes> sent = payloads();
    ASSERT_EQ(sent.size(), 2u);  // only the valid slot
    EXPECT_EQ(sent[0].at(22), 1);
    // The route collects commands across calls, so it is emptied before each further step;
    // otherwise the first pair would be counted again.
    clearSent();
    group().DeleteLayerInfoInLayerVector(0xFF);
    CArmToFpgaFrame::setScalerParam(0);
    sent = payloads();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at(22), 0);
    EXPECT_EQ(sent[1].at(22), 0);
    EXPECT_EQ(u16At(sent[0], 20), 0);
    clearSent();
    CArmToFpgaFrame::setScalerParam(0);
    EXPECT_TRUE(payloads().empty());
}

// Six ports are split over two chips with three entries each, so port 3 is entry 0 of chip 1. Two
// commands are expected in total, because boards without a shown input get none.
TEST_F(LayerBatch, InputVideoPerChip)
{
    struct Case {
        const char* what;
        uint8_t shown;  // ports 0 to shown - 1 of the first board
        // An entry takes four bytes and its first one says whether the port is shown. Four shown
        // ports fill the three entries of chip 0 and the first of chip 1.
        Bytes flags[2];  // entries 0-2 of each chip's command
    };
    const Case cases[] = {
        {"ports 0-3: chip 0 all three, chip 1 its first", 4,
         {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"every port", 6, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}},
    };
    // Four layers per group: ports 4 and 5 are shown by a second group.
    const size_t groups = helper().m_outputGroups.size();
    if (groups < 2) {
        helper().CreateOutputGroup();
    }
    for (const Case& c : cases) {
        for (auto& og : helper().m_outputGroups) {
            og->DeleteLayerInfoInLayerVector(0xFF);
        }
        for (uint8_t p = 0; p < c.shown; ++p) {
            // Port 5 becomes layer 5 % 4 = 1 of group 5 / 4 = 1, which respects the limit of four
            // layers per group.
            addLayer(p % 4, InputPicture::kSlots[0], kType, p, 1920, 1080, 8, p / 4);
        }
        const std::vector<Bytes> cmds = bytesOf(CArmToFpgaFrame::setInputVideo_ex());
        ASSERT_EQ(cmds.size(), 2u) << c.what;
        for (size_t chip = 0; chip < 2; ++chip) {
            const Bytes& p = cmds[chip];
            EXPECT_EQ(p.size(), 46u);
            EXPECT_EQ(p.at(16), 0x32);
            EXPECT_EQ(u16At(p, 1), InputPicture::kSlots[0]);
            EXPECT_EQ(p.at(8), chip);
            EXPECT_EQ(p.at(20), 3);
            EXPECT_EQ(at(p, 22, 33), c.flags[chip]) << c.what << " chip " << chip;
        }
    }
    // Takes away the group this test may have added, so the helper has its former number of groups
    // again. Its layers are removed before it is dropped.
    while (helper().m_outputGroups.size() > groups) {
        helper().m_outputGroups.back()->DeleteLayerInfoInLayerVector(0xFF);
        helper().m_outputGroups.pop_back();
    }
}

// Runs the whole batch for single mask bits. Bits 0, 16, 17 and 44 give a list framed by start and
// end markers, with input video added for 17 and 44; bit 51 alone gives the input picture commands
// without markers.
TEST_F(LayerBatch, BatchByMask)
{
    const uint8_t slot = InputPicture::kSlots[0];
    addLayer(0, slot, kType, 0);
    addLayer(1, k3In1Slot, k3In1, 1);
    const size_t groups = helper().m_outputGroups.size();
    struct Case {
        const char* what;
        uint64_t mask;
        float hz;
        bool markers;
        bool inputVideo;
        bool picture;
        uint32_t endInterval;
    };
    // The end intervals fit five sync periods in milliseconds, cut to whole numbers: 5000 / 60 =
    // 83 and 5000 / 50 = 100. A rate of 0 gives 0.
    const Case cases[] = {
        {"bit 16", bit(16), 60.0f, true, false, false, 83},
        {"bit 17 adds input video", bit(17), 60.0f, true, true, false, 83},
        {"bit 0 at 50 Hz", bit(0), 50.0f, true, false, false, 100},
        {"bit 44 at 0 Hz", bit(44), 0.0f, true, true, false, 0},
        {"bit 51 alone", bit(51), 60.0f, false, false, true, 0},
    };
    for (const Case& c : cases) {
        clearSent();
        setFreq(c.hz);
        // A new capture per case, so a line logged by an earlier case cannot satisfy the checks.
        LogCapture log;
        auto serial = CArmToFpgaFrame::sendScalerParamFramesOnceTime(c.mask);
        ASSERT_NE(serial, nullptr) << c.what;
        ASSERT_EQ(m_route.frames().size(), 1u) << c.what;
        EXPECT_EQ(m_route.frames()[0], serial);
        EXPECT_NE(serial->getCpFrame(), nullptr) << c.what;
        EXPECT_TRUE(log.count("sendScalerParamFramesOnceTime end") > 0) << c.what;
        // The parallel frames send in rounds per board: compare code counts.
        const Wrappers members = serial->getFrameWrappers();
        std::map<uint8_t, size_t> codes;
        for (const auto& w : members) {
            ++codes[payloadOf(w).at(16)];
        }
        std::map<uint8_t, size_t> expected;
        if (c.markers) {
            // Every group gives 8 scaler commands and a background. The merge pair comes from the
            // layer on the 3-in-1 board; the layer on the six-port board adds none.
            expected = {{0x48, 1}, {0x49, 1}, {0x1a, 8 * groups}, {0x1c, 2}, {0x15, groups}};
            if (c.inputVideo) {
                expected[0x32] = 3;  // both chips of the six-port board, the 3-in-1 board's chip
            }
            // To all boards, in list order: per group its scaler, merge and background commands.
            std::vector<uint8_t> toAll;
            std::vector<uint8_t> order;
            // Starts after the first marker and stops before the last. Writing i + 1 on the left
            // avoids the wrap of size() - 1 on an empty list.
            for (size_t i = 1; i + 1 < members.size(); ++i) {
                if (members[i]->slot == CArmToFpgaFrame::kAllSlot) {
                    toAll.push_back(payloadOf(members[i]).at(16));
                }
            }
            for (size_t g = 0; g < groups; ++g) {
                order.insert(order.end(), 4, 0x1a);
                if (g == 0) {
                    order.push_back(0x1c);
                }
                order.push_back(0x15);
            }
            EXPECT_EQ(toAll, order) << c.what;
        } else {
            // The expected counts come from the builders themselves, so the check is that the
            // batch holds the same commands, whatever number each builder gives.
            for (const auto& w : inputPictureLists()) {
                ++expected[payloadOf(w).at(16)];
            }
            EXPECT_EQ(expected.size(), 8u);
        }
        EXPECT_EQ(codes, expected) << c.what;
        if (c.markers) {
            const Bytes start = payloadOf(members.front());
            const Bytes end = payloadOf(members.back());
            EXPECT_EQ(start.at(18), BatchParamType_LayerScale);
            EXPECT_EQ(end.at(18), BatchParamType_LayerScale);
            EXPECT_EQ(members.front()->interval, 0u);
            EXPECT_EQ(members.back()->interval, c.endInterval) << c.what;
            EXPECT_TRUE(log.count("setBatchEnd_ex cmdBuf.frameInterval = " + std::to_string(c.endInterval)) > 0)
                << c.what;
            EXPECT_EQ(serial->frameCount(), 3u) << c.what;
        } else {
            EXPECT_EQ(serial->frameCount(), 1u) << c.what;
        }
    }
}

// The end marker's interval depends on the kind of batch: about five sync periods for layers and
// three for net ports, so 60 Hz gives 83 and 3000 / 60 = 50. At 0 Hz both are 0.
TEST_F(LayerBatch, BatchEndPacing)
{
    struct Case {
        float hz;
        uint32_t layer, netport;
    };
    for (const Case& c : {Case{60.0f, 83, 50}, Case{50.0f, 100, 60}, Case{0.0f, 0, 0}}) {
        setFreq(c.hz);
        EXPECT_EQ(CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_LayerScale)->interval, c.layer) << c.hz;
        EXPECT_EQ(CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_NetportAreaAndLayout)->interval, c.netport) << c.hz;
        EXPECT_EQ(CArmToFpgaFrame::setNetPortAreaAndLayputEnd_ex()->interval, c.netport) << c.hz;
    }
}

// Bits beside the ones in use must not start a batch: the result is null, the route stays empty
// and the closing log line is missing.
TEST_F(LayerBatch, NothingForOtherMasks)
{
    LogCapture log;
    EXPECT_EQ(CArmToFpgaFrame::sendScalerParamFramesOnceTime(bit(1) | bit(15) | bit(50)), nullptr);
    EXPECT_TRUE(m_route.frames().empty());
    EXPECT_FALSE(log.count("sendScalerParamFramesOnceTime end") > 0);
}

TEST_F(LayerBatch, NoGroupsGiveTheTwoMarkers)
{
    // The group list is copied, emptied for one call and put back before the first ASSERT, because
    // a failing ASSERT leaves the function and would keep the helper without groups.
    auto saved = helper().m_outputGroups;
    helper().m_outputGroups.clear();
    auto serial = CArmToFpgaFrame::sendScalerParamFramesOnceTime(bit(0));
    helper().m_outputGroups = saved;
    ASSERT_NE(serial, nullptr);
    const Wrappers members = serial->getFrameWrappers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(payloadOf(members[0]).at(16), 0x48);
    EXPECT_EQ(payloadOf(members[1]).at(16), 0x49);
}

} // namespace

}  // namespace layer_batch_test
