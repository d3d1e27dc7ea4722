// Output-group commands 0x102x to 0x10ax: layers, colour space and HDR,
// name, EDID and canvas, 3D, output ports and 0-delay. Masks are read from
// the push hook; the mask is 0 after every push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/Packed.h"
#include "core/TestHome.h"
#include "core/htaBaseFrame.h"
#include "frames/host/GroupCommandTestUtil.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "frames/host/StatusBlock.h"
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/HardwareHooks.h"
#include "miravo/hardware/FpgaCalls.h"

namespace output_group_commands_test {

using hosttest::Bytes;
using settingtest::handle;
using settingtest::SentFrames;

namespace {

// The constant is 64 bits wide because the masks below reach bit 51, and shifting a 32-bit int
// that far is undefined.
constexpr uint64_t bit(int n) { return 1ULL << n; }

CDeviceSimulatorHelper& model() { return CDeviceSimulator::m_helper; }
// The list is looked up at every call, so the reference belongs to the group that is first at that
// moment; at() throws on an empty list.
COutputGroup& group0() { return *model().m_outputGroups.at(0); }

// Builds the group byte followed by the raw bytes of each float, so 8 values give 33 bytes and 12
// give 49. Copying with memcpy keeps the exact bit pattern, which the -0.0 check depends on.
Bytes floats(uint8_t group, const std::vector<float>& values)
{
    Bytes out{group};
    for (float v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

std::vector<uint8_t> codes(const SentFrames& sent) { return sent.codes(); }

size_t count(const std::vector<uint8_t>& all, uint8_t code)
{
    return static_cast<size_t>(std::count(all.begin(), all.end(), code));
}

// Compares whole lines, so a longer line that merely contains the text does not count as a match.
bool logged(const LogCapture& log, const std::string& line)
{
    for (const auto& l : settingtest::handlerLines(log.lines())) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

// The status read-back's answer for one block (request data: the code at 6,
// parameters from 0x12): the frame header, the block header, the records.
Bytes statusAnswer(uint8_t code, const Bytes& params)
{
    // The request is 0x16 = 22 bytes and the parameters start at 0x12, which leaves room for four
    // of them. The callers pass two or three.
    Bytes request(0x16, 0);
    request[6] = code;
    std::copy(params.begin(), params.end(), request.begin() + 0x12);
    // The ready flag is raised just for this one request and lowered again, so the commands that
    // follow run with it at 0.
    model().SetDeviceParamReady(1);
    const FrameList answers = hosttest::run(hosttest::frame(0x0001, 0, request));
    model().SetDeviceParamReady(0);
    // ASSERT_EQ cannot be used in a function that returns a value. An empty result makes the
    // caller's own size assertion stop the test before any iterator is formed.
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Bytes{} : hosttest::bytesOf(*answers[0]);
}

// Where the first record of a block starts in the answer.
constexpr size_t kFirstRecord = 8 + SStatusBlockCall::kHeaderSize;

// The device model, the pending mask and the hooks are static and outlive a test, so the fixture
// builds group 0 anew before each test and undoes the changes afterwards.
class OutputGroupCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        grouptest::freshGroupZero();
    }
    void TearDown() override
    {
        // The list is cut back to one group first, because some tests append a group 1. Group 0 is
        // then reset in place.
        model().m_outputGroups.resize(1);
        group0().outputGroupDataInit(0);
        group0().ClearLayerInfoVector();
        model().getBasicData()->Enable3DFrameRemapping(0);
        CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
        // Empty hooks replace whatever the test installed. One test installs a lambda that refers
        // to a local variable, which must not be called once that test has returned.
        setHardwareHooks(SHardwareHooks{});
        for (uint8_t slot : {9, 10, 11}) {
            CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(slot, 0xFF);
        }
    }
    static uint64_t pending() { return CHostToArmBaseFrame::m_sendParamFlagToFpga; }
};

// Payload of 0x1020: byte 0 is the group, byte 1 the layer and byte 4 the board type. The other
// bytes are fixed, so cases differ in layer and type alone.
Bytes layerSource(uint8_t layer, uint8_t boardType)
{
    return {0, layer, 1, 0, boardType, 0, 0, 2, 0};
}

// Layer commands set bits in the mask and stop there: no frame is sent and no push happens. The
// bits wait for the next command that pushes.
TEST_F(OutputGroupCommands, LayerCommandsLeaveTheirBitsPending)
{
    // Addresses layer 1 of group 0 and ends with 64 and 32 as 32-bit values, low byte first. The
    // case that uses it creates just layer 0 beforehand, so the window command itself adds the
    // second layer.
    const Bytes window{0, 1, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 32, 0, 0, 0};
    // In 0x1024 the operation fills bytes 2 and 3, low byte first: {1, 1} is 0x101. Reading the
    // low byte alone would turn that refused operation into 1. The refused cases expect mask 0 and
    // an unchanged layer count.
    const struct {
        const char* what;
        std::function<void()> before;
        uint16_t command;
        Bytes data;
        uint64_t mask;
        size_t layersAfter;
    } cases[] = {
        {"source of board type 0x60 on a group without layers", [] {}, 0x1020, layerSource(0, 0x60),
         bit(17) | bit(51), 1},
        {"layer 2 on a one-layer group", [] { handle(0x1020, 0, layerSource(0, 0x10)); }, 0x1020,
         layerSource(2, 0x10), 0, 1},
        {"window with 0-delay and the 3D condition",
         [] {
             handle(0x1020, 0, layerSource(0, 0x10));
             // 0-delay, 3D and frame remapping are all switched on for this case, whose mask has
             // bits 12 and 27 beside bit 17.
             group0().SetOG0DelayStaute(1);
             group0().Enable3D(1);
             model().getBasicData()->Enable3DFrameRemapping(1);
         },
         0x1021, window, bit(12) | bit(17) | bit(27), 2},
        {"restore window of a new layer 0", [] {}, 0x1022, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, 0, 1},
        {"delete 0xFF on an empty group", [] {}, 0x1023, {0, 0xFF}, bit(17) | bit(51), 0},
        {"move of the last layer with operation 3",
         [] {
             // Two layers are made so that layer 1, the one being moved, is the last.
             handle(0x1020, 0, layerSource(0, 0x10));
             handle(0x1020, 0, layerSource(1, 0x11));
         },
         0x1024, {0, 1, 3, 0, 0, 0}, bit(17) | bit(51), 2},
        {"move with operation 7", [] { handle(0x1020, 0, layerSource(0, 0x10)); }, 0x1024, {0, 0, 7, 0, 0, 0}, 0, 1},
        {"move with operation 0x101", [] { handle(0x1020, 0, layerSource(0, 0x10)); }, 0x1024,
         {0, 0, 1, 1, 0, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        // Runs the fixture's setup again for every case, because the layer counts are absolute and
        // layers of an earlier case would add to them.
        SetUp();
        c.before();
        // The preparing commands leave bits of their own, for example bit 17 from a layer source.
        // Without this reset they would appear in the mask of the command under test.
        CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
        SentFrames sent;
        handle(c.command, 0, c.data);
        EXPECT_EQ(pending(), c.mask) << c.what;
        EXPECT_EQ(group0().GetOGLayersInfo().size(), c.layersAfter) << c.what;
        EXPECT_EQ(sent.total(), 0u) << c.what;
        EXPECT_TRUE(pushedMasks().empty()) << c.what;
    }
}

TEST_F(OutputGroupCommands, ColourSpaceBlocksCompareByteForByte)
{
    // Eight floats, 32 bytes, make a complete block; with the group byte the payload is 33 bytes.
    std::vector<float> block{0.64F, 0.33F, 0.0F, 0.6F, 0.15F, 0.06F, 0.3127F, 0.329F};
    {
        LogCapture log;
        Bytes shortData = floats(0, block);
        // One byte less, 32 instead of 33, is enough for the command to be refused with a log line
        // and no push.
        shortData.pop_back();
        handle(0x105d, 0, shortData);
        EXPECT_TRUE(logged(log, "CHostToArmFrame105d00 bufferSize is over"));
        EXPECT_TRUE(pushedMasks().empty());
    }
    handle(0x105d, 0, floats(0, block));
    // 0x2000000 is bit 25, the bit the colour commands in this test push.
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x2000000});
    handle(0x105d, 0, floats(0, block));
    EXPECT_EQ(pushedMasks().size(), 1u) << "the same block pushes nothing";
    // As floats, -0.0 and 0.0 are equal; their bytes differ in the sign bit. A second push
    // therefore shows that bytes are compared and not values.
    block[2] = -0.0F;
    handle(0x105d, 0, floats(0, block));
    EXPECT_EQ(pushedMasks().size(), 2u) << "-0.0 differs from 0.0";
    EXPECT_EQ(pending(), 0u);

    // Bits a layer command left pending go out with the push.
    clearPushedMasks();
    handle(0x1020, 0, layerSource(0, 0x60));
    handle(0x105c, 0, {0, 1});
    // The mask is bit 51 + bit 25 + bit 17: 0x8000000000000 and 0x20000 come from the layer source
    // of type 0x60, 0x2000000 from the colour command itself.
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x8000002020000ULL});
    EXPECT_EQ(pending(), 0u);

    for (uint16_t command : {0x105f, 0x1064}) {
        clearPushedMasks();
        // Twelve floats and the group byte make 49 bytes. Both commands get the same values and
        // each must push once, so what 0x105f stored does not hold 0x1064 back.
        Bytes lxy = floats(0, std::vector<float>(12, 1.5F));
        // A new capture for each command keeps the count at one, for the payload that is a byte
        // short.
        LogCapture log;
        handle(command, 0, Bytes(lxy.begin(), lxy.end() - 1));
        EXPECT_TRUE(pushedMasks().empty()) << command;
        handle(command, 0, lxy);
        EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x2000000}) << command;
        EXPECT_EQ(log.count("bufferSize is over"), 1u) << command;
    }
}

TEST_F(OutputGroupCommands, BrightnessHdrAndOtherGroups)
{
    // The value follows the group byte, low byte first: 0xE8, 0x03 is 0x03E8 = 1000, and 0xB0,
    // 0x04 below is 0x04B0 = 1200.
    handle(0x1062, 0, {0, 0xE8, 0x03});
    EXPECT_TRUE(pushedMasks().empty()) << "1000 is the factory value";
    handle(0x1062, 0, {0, 0xB0, 0x04});
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x2000000});
    {
        LogCapture log;
        handle(0x1067, 0, {0, 2});
        EXPECT_TRUE(logged(log, "groupIdx=0,,mode=2"));
        EXPECT_EQ(group0().GetOGHdr() & 0xFF, 2);
    }
    // A command for group 1 stores there and pushes; the push computes the
    // coefficients of the group in use, 0, which has no layer 0 (group 1 has).
    model().m_outputGroups.push_back(std::make_shared<COutputGroup>());
    // The list holds shared pointers, so this reference stays good even if the vector moves its
    // elements, as long as the group stays in the list.
    COutputGroup& group1 = *model().m_outputGroups[1];
    ASSERT_EQ(handle(0x1020, 0, {1, 0, 1, 0, 0x10, 0, 0, 2, 0}).size(), 0u);
    ASSERT_EQ(group1.GetOGLayersInfo().size(), 1u);
    {
        LogCapture log;
        handle(0x105c, 0, {1, 7});
        EXPECT_GE(log.count("GetOGLayerInfo find layer 0 fail!"), 1u) << "the push read group 0";
    }
    EXPECT_EQ(group1.GetOGpreciseColorManagement().outputColorSpace, 7);
    // EXPECT_EQ takes its arguments by reference; the copy avoids binding one to a field of a
    // packed struct.
    EXPECT_EQ(copyOf(group0().GetOGpreciseColorManagement().outputColorSpace), 0);
    // The three pushes are brightness 1200, HDR mode 2 and group 1's colour space 7. The layer
    // command for group 1 added none.
    EXPECT_EQ(pushedMasks().size(), 3u);
    EXPECT_EQ(pending(), 0u);
    {
        // With group 1 in use the same push finds its layer 0.
        model().m_curOutputGroupIdx = 1;
        LogCapture log;
        // The value is 8 this time, since sending 7 again would be no change and would not reach
        // the push.
        handle(0x105c, 0, {1, 8});
        model().m_curOutputGroupIdx = 0;
        EXPECT_EQ(log.count("GetOGLayerInfo find layer 0 fail!"), 0u);
        EXPECT_EQ(pushedMasks().size(), 4u);
    }
    // A group index past the list stores nothing, pushes nothing.
    clearPushedMasks();
    // Two groups exist here, so index 5 lies past the end of the list.
    handle(0x105c, 0, {5, 3});
    EXPECT_TRUE(pushedMasks().empty());
}

TEST_F(OutputGroupCommands, NameEdidAndCanvas)
{
    // The payload is the group byte and 64 name bytes padded with zeros, 65 in all. The zeros also
    // end the string that is read back below.
    Bytes name{0, 'A', 'B', 'C', 'D'};
    name.resize(65, 0);
    {
        LogCapture log;
        handle(0x1070, 0, name);
        EXPECT_TRUE(logged(log, "groupIdx=0,,name=ABCD"));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(group0().GetOGName().name)), "ABCD");
    // Setting the name the group already has returns 0, the result for no change.
    EXPECT_EQ(group0().SetOGName(group0().GetOGName()), 0);

    // EDID: 268 bytes refused; 269 with a new record: timing per output board type, then two clock frames.
    Bytes edid(269, 0);
    // Bytes 3 and 4, low byte first, give 0x1770 = 6000, which is 60.00 Hz. Width 0x0500 and
    // height 0x02D0 are stored the same way.
    edid[3] = 0x70;  // 6000 -> 6000 + 0x70 in 1/100 Hz
    edid[4] = 0x17;
    edid[5] = 0x00;
    edid[6] = 0x05;  // width 1280
    edid[7] = 0xD0;
    edid[8] = 0x02;  // height 720
    {
        LogCapture log;
        SentFrames sent;
        handle(0x1071, 0, Bytes(edid.begin(), edid.end() - 1));
        EXPECT_TRUE(logged(log, "CHostToArmFrame107100 bufferSize is over"));
        EXPECT_EQ(sent.total(), 0u);
    }
    // Boards of two output types, two of type 135.
    for (const auto& [slot, type] : {std::pair<uint8_t, uint8_t>{10, 131}, {11, 135}}) {
        // The cast is unchecked; it relies on the output-board set passed here to yield an output
        // board.
        auto board = std::static_pointer_cast<COutputBoardSimulator>(
            CDeviceSimulator::getInstance()->createSubBoardSimulator(slot, type, EBoardSet_VideoOutputBoard, 1));
        board->createOutputPortSimulator(130, 0, 0, 0);
    }
    SentFrames sent;
    handle(0x1071, 0, edid);
    const auto sentCodes = codes(sent);
    EXPECT_EQ(count(sentCodes, 0x68), 2u) << "once per output board type";
    ASSERT_EQ(count(sentCodes, 0x6a), 2u);
    // Both 0x6a frames must come last, after the 0x68 frames, and the total below leaves no room
    // for other codes.
    EXPECT_EQ(sentCodes.back(), 0x6a);
    EXPECT_EQ(sentCodes[sentCodes.size() - 2], 0x6a);
    EXPECT_EQ(sentCodes.size(), count(sentCodes, 0x68) + 2);
    const tagSOGEDID stored = group0().GetOGEDID();
    EXPECT_EQ(std::memcmp(&stored, edid.data() + 3, sizeof(stored)), 0);
    {
        // Block 0x39 of group 0: the record's bytes 3 on hold the 266 bytes.
        const Bytes answer = statusAnswer(0x39, {1, 0});
        // A record is 3 leading bytes and the 266 EDID bytes, 269 together. The size is asserted
        // first because the iterators below run up to the end.
        ASSERT_EQ(answer.size(), kFirstRecord + 269);
        EXPECT_EQ(Bytes(answer.begin() + kFirstRecord + 3, answer.end()), Bytes(edid.begin() + 3, edid.end()));
    }
    // The same recorder goes on listening, so it is emptied before the EDID is sent again.
    sent.clear();
    handle(0x1071, 0, edid);
    EXPECT_EQ(sent.total(), 0u) << "resent, nothing";

    // Canvas: bit 16 pushed before the preset scenes are checked again (a
    // listed scene without data turns invalid); the same size again pushes nothing.
    group0().SetPresetSceneCnt(5, 0);
    // Each entry pairs a pushed mask with the flag scene 5 had at that moment. This is how the
    // order of push and check becomes visible.
    std::vector<std::pair<uint64_t, uint16_t>> seen;
    SHardwareHooks hooks;
    hooks.setParamToFpga = [&seen](uint64_t mask, bool) {
        // Starts at 0xFF, which is neither valid nor invalid, so a lookup that fails to fill it
        // cannot pass for a result.
        uint16_t valid = 0xFF;
        group0().GetPresetSceneValidFlag(5, valid);
        seen.emplace_back(mask, valid);
    };
    setHardwareHooks(hooks);
    // Width and height are 32-bit values, low byte first: 0x0780 = 1920 and 0x0438 = 1080.
    const Bytes canvas{0, 0x80, 0x07, 0, 0, 0x38, 0x04, 0, 0};
    handle(0x1073, 0, canvas);
    // Scene 5 was still valid (1) when bit 16 went out. The read after the command gives 0, so the
    // check ran after the push.
    EXPECT_EQ(seen, (std::vector<std::pair<uint64_t, uint16_t>>{{0x10000, 1}}));
    uint16_t valid = 0xFF;
    ASSERT_EQ(group0().GetPresetSceneValidFlag(5, valid), 1);
    EXPECT_EQ(valid, 0) << "re-checked after the push";
    group0().DeleteAllPresetSceneCnt();
    // Pushes go to the common recorder again. With the local hook still in place, the check that
    // nothing was pushed could not fail.
    installHardwareHooksRecordingPushes();
    EXPECT_EQ(copyOf(group0().GetOGCanvas().size.canvasWidth), 1920u);
    EXPECT_EQ(copyOf(group0().GetOGCanvas().size.canvasHeight), 1080u);
    handle(0x1073, 0, canvas);
    EXPECT_TRUE(pushedMasks().empty());
    EXPECT_EQ(pending(), 0u);
    {
        // Block 0x37 of group 0: bytes 1 to 8 are width and height.
        const Bytes answer = statusAnswer(0x37, {1, 0});
        ASSERT_EQ(answer.size(), kFirstRecord + 32);
        EXPECT_EQ(Bytes(answer.begin() + kFirstRecord + 1, answer.begin() + kFirstRecord + 9),
                  (Bytes{0x80, 0x07, 0, 0, 0x38, 0x04, 0, 0}));
    }

    LogCapture log;
    handle(0x1073, 1, {0, 3});
    // The log line shows 1 for the value 3, while the group keeps the 3 as it was sent.
    EXPECT_TRUE(logged(log, "groupIdx=0,autoCalculation=1"));
    EXPECT_EQ(copyOf(group0().GetOGCanvas().calculation.value), 3);
}

TEST_F(OutputGroupCommands, ThreeDPushes)
{
    // The payload is group, count and entries of 10 bytes, so 22 bytes hold two entries. The board
    // type is at offset 2 of an entry: byte 4 for the first, byte 14 for the second.
    Bytes one3In1(22, 0);
    one3In1[1] = 1;
    one3In1[2 + 2] = 96;
    Bytes two(22, 0);
    two[1] = 2;
    two[2 + 2] = 17;
    two[12 + 2] = 16;
    Bytes past(22, 0);
    // Three entries would need 2 + 3 * 10 = 32 bytes, so this count does not fit the 22 bytes
    // sent.
    past[1] = 3;
    const struct {
        const char* what;
        uint8_t sub;
        Bytes data;
        std::vector<uint64_t> masks;
    } cases[] = {
        {"enable on", 1, {0, 1}, {0x8100000000000ULL}},
        {"enable 5 after 1", 1, {0, 5}, {}},
        {"a new delay alone", 2, {0, 0, 9, 0, 0, 0}, {0x4000000}},
        {"a mode", 3, {0, 2, 1, 0, 0, 0}, {0x8000000}},
        {"21 bytes of right-eye inputs", 4, Bytes(21, 0), {}},
        {"one entry of board type 96", 4, one3In1, {0x8000008000000ULL}},
        {"types 17 and 16", 4, two, {0x8000000}},
        {"types 17 and 16 again", 4, two, {}},
        {"a count of 3 in 22 bytes", 4, past, {}},
    };
    // The cases run in order on one group, without a reset, since several depend on the one
    // before: enable 5 follows 1 and is no change, and types 17 and 16 push once and not again.
    // Type 96, which is 0x60, adds bit 51 to bit 27.
    for (const auto& c : cases) {
        clearPushedMasks();
        handle(0x1080, c.sub, c.data);
        EXPECT_EQ(pushedMasks(), c.masks) << c.what;
        EXPECT_EQ(pending(), 0u) << c.what;
    }
    // The two entries of types 17 and 16 are still stored; the count of 3 sent after them was
    // refused and changed nothing.
    EXPECT_EQ(group0().GetOG3DInfo().single.rightEyeInputs.size(), 2u);

    // A mode list of two equal records becomes one.
    tagSOG3DModeList list;
    tagSOG3DMode mode;
    // Copies sizeof(mode) bytes from a five-byte list, the same five bytes that follow the group
    // byte in the command below.
    std::memcpy(&mode, Bytes{4, 1, 0, 2, 0}.data(), sizeof(mode));
    list.modes = {mode, mode};
    group0().Set3DModeList(list);
    clearPushedMasks();
    handle(0x1080, 3, {0, 4, 1, 0, 2, 0});
    // The mode is already in the list, yet the command pushes, because replacing two equal records
    // with one changes the list.
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x8000000});
    EXPECT_EQ(group0().GetOG3DInfo().single.modes.size(), 1u);

    LogCapture log;
    handle(0x1080, 4, Bytes(21, 0));
    handle(0x1080, 4, past);
    EXPECT_EQ(log.count("CHostToArmFrame108004 bufferSize is over"), 2u);
}

TEST_F(OutputGroupCommands, OutputPortsAndZeroDelay)
{
    // The payload is group, port and 64 name bytes. The joint goes out before the name, because a
    // joint command empties the port names.
    Bytes portName{0, 0, 'P', '1'};
    portName.resize(66, 0);
    handle(0x10a0, 0, {0, 2, 1, 1, 2});
    handle(0x10a1, 0, portName);
    tagSOGOutputPortName stored;
    ASSERT_EQ(group0().GetOutputPortName(0, stored), 1);
    EXPECT_EQ(stored.name[0], 'P');
    clearPushedMasks();
    handle(0x10a0, 0, {0, 2, 1, 1, 2});
    EXPECT_TRUE(pushedMasks().empty()) << "a resent joint pushes nothing";
    ASSERT_EQ(group0().GetOutputPortName(0, stored), 1);
    EXPECT_EQ(stored.name[0], 0) << "yet the port names are empty again";
    {
        // Block 0x30 of group 0, ports 0 and 1: the names read back empty.
        const Bytes answer = statusAnswer(0x30, {0, 0, 2});
        // Each port takes 68 bytes, of which the last 66 hold the name, so two ports take 136.
        ASSERT_EQ(answer.size(), kFirstRecord + 2 * 68);
        EXPECT_EQ(Bytes(answer.begin() + kFirstRecord + 2, answer.begin() + kFirstRecord + 68), Bytes(66, 0));
    }

    // 0x10a2 to port 3 after a two-port joint does nothing.
    handle(0x10a2, 0, {0, 3, 1, 0, 0x20, 0, 0, 1});
    EXPECT_TRUE(pushedMasks().empty());
    handle(0x10a2, 0, {0, 1, 1, 0, 0x20, 0, 0, 1});
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x1000});

    // Ten ports: the per-port commands reach 0 to 7.
    handle(0x10a0, 0, {0, 10, 1, 2, 5});
    // Ports 7 and 8 sit on either side of the limit: 7 is the last that pushes, although the joint
    // has ten ports.
    for (uint8_t port : {7, 8}) {
        clearPushedMasks();
        handle(0x10a2, 0, {0, port, 1, 0, 0x20, 0, 0, 1});
        EXPECT_EQ(pushedMasks().size(), port < 8 ? 1u : 0u) << int(port);
    }

    clearPushedMasks();
    {
        LogCapture log;
        // The position is signed: 0xFB, 0xFF, 0xFF, 0xFF is -5 in 32 bits, low byte first.
        handle(0x10a3, 0, {0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 64, 0, 0, 0, 32, 0, 0, 0});
        EXPECT_TRUE(logged(log, "groupIdx=0,outputPortIdx=0, x=-5,y=0,width=64,height=32"));
    }
    // 0x11000 is bit 12, pushed for a port source above, and bit 16, pushed for a new canvas.
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x11000});

    // A new backup runs the backup builder (without output boards it names the missing board); the same again does not.
    {
        LogCapture log;
        handle(0x10a4, 0, {0, 0, 1, 2});
        EXPECT_EQ(log.count("cant find OutputBoard"), 1u);
        tagSOGOutputPortBackUp backup;
        ASSERT_EQ(group0().GetOGOutputPortBackUp(0, backup), 1);
        EXPECT_EQ(backup.flag, 1);
        EXPECT_EQ(backup.fromVideoIdx, 2);
        handle(0x10a4, 0, {0, 0, 1, 2});
        EXPECT_EQ(log.count("cant find OutputBoard"), 1u);
    }
    {
        // The backup pairs sent are those of the group the command names:
        // group 0's port 0 is on the board in slot 9, group 1's names no board.
        handle(0x10a0, 0, {0, 2, 1, 1, 2});
        handle(0x10a2, 0, {0, 0, 9, 0, 135, 0, 0x20, 0});
        model().m_outputGroups.push_back(std::make_shared<COutputGroup>());
        handle(0x10a0, 0, {1, 2, 1, 1, 2});
        SentFrames sent;
        LogCapture log;
        // Group 1 has ports but no board behind them, so no 0x22 frame may appear. One would mean
        // that group 0's pairs had been sent instead.
        handle(0x10a4, 0, {1, 0, 1, 2});
        EXPECT_EQ(count(codes(sent), 0x22), 0u);
        EXPECT_EQ(log.count("cant find OutputBoard"), 1u);
        // Group 0 was given this backup earlier, but a new joint and a new port source came in
        // between, so the builder runs again.
        handle(0x10a4, 0, {0, 0, 1, 2});
        EXPECT_EQ(count(codes(sent), 0x22), 1u);
        model().m_outputGroups.resize(1);
    }

    // The rows build on each other. Switching on pushes bits 45 and 12, switching off adds bit 28.
    // Here 2 after 1 is a change, unlike the 3D enable, and only the repeated 2 pushes nothing.
    const struct {
        uint8_t enable;
        std::vector<uint64_t> masks;
    } zeroDelay[] = {{1, {0x200000001000ULL}}, {0, {0x200010001000ULL}}, {1, {0x200000001000ULL}},
                     {2, {0x200000001000ULL}}, {2, {}}};
    for (const auto& c : zeroDelay) {
        clearPushedMasks();
        handle(0x10a5, 0, {0, c.enable});
        EXPECT_EQ(pushedMasks(), c.masks) << int(c.enable);
    }
    EXPECT_EQ(pending(), 0u);
}

}  // namespace

}  // namespace output_group_commands_test
