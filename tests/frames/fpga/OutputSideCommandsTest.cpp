/*
 * Runs the output-side command builders through one table and compares the bytes that reach the
 * desktop FPGA link with a sparse description of each frame. For each row the stored settings and
 * the boards go back to a known state, the row's setup changes a few of them, and one builder is
 * called. CLinkRoute passes each wrapper on to the link and also keeps it, so the two records line
 * up by index. The settings live in the shared device model and outlast a test, which is why the
 * fixture restores them at the end too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"
#include "frames/output/OutputRoad.h"
#include "hardware/COutputGroup.h"
#include "platform/FpgaLink.h"

namespace output_side_commands_test {

namespace {

// Has to match the type that buildOutputBoards gives its boards, or the frames addressed by type
// would not be the expected ones.
constexpr uint8_t kOutType = 131;
constexpr uint8_t kInType = 0x21;
constexpr uint8_t kInSlot = 0x30;
constexpr uint8_t kInChipType = 0x10;
// Goes into header bytes 1 and 2 low byte first, as F1 00.
constexpr uint16_t kAll = 0x00F1;
constexpr uint8_t kAllType = 0xF1;

// Hands every queued wrapper to the desktop FPGA link, in queue order, and
// keeps it for its envelope fields that the link does not record.
class CLinkRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        // Kept in the order of sending, so wrapper i belongs to link frame i. There is no lock, so
        // builders have to queue from the test's own thread.
        wrappers.push_back(wrapper);
        outputroad::sendToFpgaLink(*wrapper);
    }
    // Output frames are counted but not forwarded; the table requires the count to stay 0, as
    // these commands are sent as single wrappers.
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override { ++others; }
    uint64_t getTimeStamp() const override { return 0; }

    Wrappers wrappers;
    size_t others = 0;
};

// Two output boards of one type (slot 7: chips 0 and 1, ten net ports;
// slot 8: chips 0 and 1, four net ports) and one input board with one FPGA chip.
const std::vector<SOutBoard> kChassis = {{7, 2, 10}, {8, 2, 4}};

// One frame expected: target, chip bytes 7 and 8, length, code and the
// data spans that are not zero; every other byte is zero.
struct SFrame {
    // 0xFFFF addresses boards by type alone, while a real slot number names one board.
    uint16_t slot;
    uint8_t type;
    uint8_t b7, b8;
    // Length of the whole command including its 16-byte header, so the header's own length field
    // holds 16 less.
    uint16_t length;
    uint8_t code;
    // Offsets count from the start of the command, not from the 32-byte context in front of it on
    // the link.
    std::vector<std::pair<size_t, Bytes>> spans;
};

// The test mode as the group stores it (the form without argument).
void storedTestMode() { CArmToFpgaFrame::setTestMode(); }

// Addressed to the whole device. b8 comes last because the 3D rows alone set it, to 1.
SFrame all(uint16_t length, uint8_t code, std::vector<std::pair<size_t, Bytes>> spans = {}, uint8_t b8 = 0)
{
    return {kAll, kAllType, 0, b8, length, code, std::move(spans)};
}
// One frame per chip index for all output boards of the type, which is why two boards with chips 0
// and 1 give two frames.
SFrame outChip(uint8_t chip, uint16_t length, uint8_t code, std::vector<std::pair<size_t, Bytes>> spans = {})
{
    return {0xFFFF, kOutType, 0, chip, length, code, std::move(spans)};
}
// For the input board byte 7 carries the chip type and byte 8 stays 0; output frames leave byte 7
// at 0 and put the chip into byte 8.
SFrame inChip(uint16_t length, uint8_t code, std::vector<std::pair<size_t, Bytes>> spans = {})
{
    return {0xFFFF, kInType, kInChipType, 0, length, code, std::move(spans)};
}
// Names the slot, so each board gets frames of its own: with the standard chassis four of them,
// two chips on each of two boards.
SFrame board(uint16_t slot, uint8_t chip, uint16_t length, uint8_t code,
             std::vector<std::pair<size_t, Bytes>> spans = {})
{
    return {slot, kOutType, 0, chip, length, code, std::move(spans)};
}

// Builds the full command from its sparse form. The length must be at least 17 for the code byte
// to fit, and each span must end within it, as the copy does no bounds check.
Bytes expectedPayload(const SFrame& f)
{
    Bytes p(f.length, 0);
    p[0] = 1;
    p[1] = static_cast<uint8_t>(f.slot & 0xFF);
    p[2] = static_cast<uint8_t>(f.slot >> 8);
    p[6] = f.type;
    p[7] = f.b7;
    p[8] = f.b8;
    // Low byte first: a command of 534 bytes stores 518, which is 0x0206, as 06 02.
    p[14] = static_cast<uint8_t>((f.length - 16) & 0xFF);
    p[15] = static_cast<uint8_t>((f.length - 16) >> 8);
    p[16] = f.code;
    // Spans are copied last, so one that reached into the header would replace the bytes written
    // above.
    for (const auto& [at, bytes] : f.spans) {
        std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return p;
}

class OutputSideCommands : public ::testing::Test {
public:
    static CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
    static CBasicData& basic() { return *helper().getBasicData(); }
    // Always group 0 and not the group in use, so it can still be reset and changed while the
    // current index points at no group.
    static COutputGroup& group() { return *helper().m_outputGroups.at(0); }
    static CDeviceBase& device() { return *testDevice(); }

    // Every setting these commands read back at its default, the chassis as kChassis.
    void reset()
    {
        removeInputBoards();
        // The same chip pair is given twice, yet the rows expect a single input-chip frame per
        // command.
        makeInputBoard(kInSlot, kInType, {{kInChipType, 0}, {kInChipType, 0}});
        // Building removes the earlier output boards, so the raw port pointers from the last build
        // must be replaced at the same time.
        m_ports = buildOutputBoards(kChassis);
        // Needed after each row that runs without a group in use, since such a row leaves the
        // index at 200.
        helper().m_curOutputGroupIdx = 0;
        COutputGroup& og = group();
        og.EnableScreen(0);
        og.FreezeScreen(0);
        og.SetTestMode(0, 0);
        og.SetTestModeRGB(0, 0, 0);
        // These three defaults show in the test pattern command: stretch 1 as 00 in byte 23,
        // spacing 8 as 08 00, and speed 50 (0x32) as code 0 in byte 28.
        og.SetTestModeStretch(1);
        og.SetTestModeSpacing(8);
        og.SetTestModeSpeed(50);
        og.EnableTrimming(tagSTrimmingData{});
        og.SetTrimmingCrosshair(tagSTrimmingData{});
        og.SetCameraCorrect(tagSCameraCorrectData{});
        og.SetOG0DelayStaute(0);
        og.SetOG0DelayEthCntEachLayer0Delay(0);
        og.Enable3D(0);
        // The default single order is what the row with 3D off expects: 971000 is 0x000ED0F8, sent
        // as F8 D0 0E 00 and followed by 1.
        og.Set3DOutputOrder(tagSOG3DOutputOrder{});
        og.SetDouble3DOutputOrder(tagSOGDouble3DOutputOrder{});
        basic().Enable3DFrameRemapping(0);
        basic().setAddtionVideoDelay(0);
        // A multiple of 0 is expected as 1 in byte 23, while 2 goes into byte 32 and leaves byte
        // 23 at zero.
        basic().setGenLockFrameMulti(0);
        basic().SetVirtualPixelStatusAndMode(0, 0);
        basic().SetVirtualPixelOffset(0, 0);
        basic().SetOutputBitWidth(0);
        // The default is off with value 8, which gives 15 in byte 21. Switching it on adds 3 in
        // byte 17.
        device().SetPeakBrightness(SPeakBrightness{});
        // With no current project A2FEnableScreen sends nothing, so the rows that expect a screen
        // frame call useProject themselves.
        device().SetCurrentProjectID(GetNULL_UUID());
    }
    void useBoards(const std::vector<SOutBoard>& boards) { m_ports = buildOutputBoards(boards); }
    // An empty list still removes the existing boards and then creates none.
    void removeOutputBoards() { useBoards({}); }
    // A known project made the current one.
    static void useProject()
    {
        const SUUID project("01234567-89AB-CDEF-0123456789ABCDEF");
        std::map<SUUID, SProjectBasicInfo> infos;
        // The known projects are read first and written back with one more, so that entries
        // already there are kept.
        device().GetProjectBasicInfos(infos);
        infos[project] = SProjectBasicInfo{};
        device().SetProjectBasicInfos(infos);
        // The project has to be in the stored list before it is made current. A failure here
        // leaves this helper only; the row then goes on to its own checks.
        ASSERT_TRUE(device().SetCurrentProjectID(project));
    }
    // The first index is the position in the board list, not the slot: port(0, 9) is the tenth
    // port of the board in slot 7.
    COutputPortSimulator& port(size_t board, size_t i) { return *m_ports.at(board).at(i); }

protected:
    void SetUp() override
    {
        TestHome::path();
        testDevice();
        // No reset is needed at this point because each row begins with one.
        frameroute::install(&m_route);
    }
    void TearDown() override
    {
        // Comes first, as m_route ends with the fixture and must not stay installed.
        frameroute::install(nullptr);
        reset();
        // The reset has just made an input board again, so it is removed for the tests that
        // follow.
        removeInputBoards();
    }

    CLinkRoute m_route;
    std::vector<std::vector<COutputPortSimulator*>> m_ports;
};

TEST_F(OutputSideCommands, FramesOnTheLink)
{
    using Span = std::pair<size_t, Bytes>;
    // An empty frames list means that the command must send nothing, and an empty logLine means
    // that the log is not checked.
    struct Row {
        const char* what;
        std::function<void(OutputSideCommands&)> setup;
        std::function<void()> send;
        std::string debug;
        std::vector<SFrame> frames;
        std::string logLine = {};
    };
    using T = OutputSideCommands;
    // The speed is captured by value because the setup runs long after this helper has returned.
    auto speed = [](uint8_t s) { return [s](T&) { group().SetTestModeSpeed(s); }; };
    // In these rows the upper four bits of the speed choose the code: 0 to 3 give 3 down to 0, 4
    // to 6 give 0x83 down to 0x81, and the tested speeds from 0x70 up give 0. For example, 0x5F
    // gives 0x82.
    auto speedRow = [&](const char* what, uint8_t s, uint8_t code) {
        return Row{what, speed(s), storedTestMode, "setTestMode",
                   {all(31, 0x64, {Span{23, {0x00, 0x08, 0x00, 0x00, 0x3C, code, 0x03}}})}};
    };
    // There is no group at index 200, so the builders find none in use and send no frame.
    auto noGroup = [](T&) { helper().m_curOutputGroupIdx = 200; };
    auto prohibit = [](std::vector<size_t> onFirst) {
        return [onFirst](T& t) {
            for (size_t i : onFirst) {
                t.port(0, i).SetProhibit(1);
            }
        };
    };
    // The byte values differ from field to field, so two exchanged fields would show. The command
    // does not follow the order below: the back colour precedes the front colour, y precedes x,
    // and the y range precedes the x range.
    tagSTrimmingData trimming;
    trimming.enable = 1;
    // 1920 is 0x0780 and is sent low byte first as 80 07.
    trimming.width = 1920;
    trimming.height = 0x0438;
    trimming.frontColor[0] = 1, trimming.frontColor[1] = 2, trimming.frontColor[2] = 3;
    trimming.backColor[0] = 4, trimming.backColor[1] = 5, trimming.backColor[2] = 6;
    trimming.xValid = 0x11;
    trimming.y = 0x2221;
    trimming.yValid = 0x33;
    trimming.x = 0x4443;
    trimming.xStart = 0x5554;
    trimming.xEnd = 0x6665;
    trimming.yStart = 0x7776;
    trimming.yEnd = 0x8887;
    tagSCameraCorrectData camera;
    camera.enable = 1;
    for (uint16_t i = 0; i < 6; ++i) {
        // Gives 0x1111, 0x2221 and so on up to 0x6661. Words 3 and 4 are 0x4441 and 0x5551, and
        // the command carries 51 55 before 41 44.
        camera.words[i] = static_cast<uint16_t>(0x1110 * (i + 1) + 1);  // value, p1 .. p5
    }
    for (uint8_t i = 0; i < 15; ++i) {
        camera.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    }
    Bytes cameraTail;
    // The bytes A0 to AE fill offsets 32 to 46, which is the end of the 47-byte command.
    for (uint8_t i = 0; i < 15; ++i) {
        cameraTail.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    // A 16-bit port mask, low byte first: 0x03FF has bits 0 to 9 set, for the ten ports of the
    // larger board.
    const Bytes ff03{0xFF, 0x03};

    const std::vector<Row> rows = {
        // Test pattern and its colour.
        {"test pattern, default block, mode 0", [](T&) {}, storedTestMode, "setTestMode",
         {all(31, 0x64, {Span{23, {0x00, 0x08, 0x00, 0x00, 0x3C, 0x00, 0x03}}})}},
        {"test pattern, default block, mode 2", [](T&) { group().SetTestMode(2, 0); }, storedTestMode,
         "setTestMode", {all(31, 0x64, {Span{23, {0x00, 0x08, 0x00, 0x01, 0x3C, 0x00, 0x03, 0x02}}})}},
        {"test pattern, stretch 0 and spacing 0x1234",
         [](T&) {
             // A mode other than 0 sets byte 26 to 1 and is itself stored in byte 30. Stretch 0
             // turns byte 23 into FF, and the spacing 0x1234 is sent as 34 12.
             group().SetTestMode(7, 1);
             group().SetTestModeStretch(0);
             group().SetTestModeSpacing(0x1234);
         },
         storedTestMode, "setTestMode",
         {all(31, 0x64, {Span{23, {0xFF, 0x34, 0x12, 0x01, 0x3C, 0x00, 0x03, 0x07}}})}},
        speedRow("speed 0x0F", 0x0F, 0x03),
        speedRow("speed 0x10", 0x10, 0x02),
        speedRow("speed 0x2F", 0x2F, 0x01),
        speedRow("speed 0x3F", 0x3F, 0x00),
        speedRow("speed 0x40", 0x40, 0x83),
        speedRow("speed 0x5F", 0x5F, 0x82),
        speedRow("speed 0x6F", 0x6F, 0x81),
        speedRow("speed 0x70", 0x70, 0x00),
        speedRow("speed 0xFF", 0xFF, 0x00),
        {"test pattern without a group in use", noGroup, storedTestMode, "setTestMode", {}},
        {"solid colour", [](T&) { group().SetTestModeRGB(0x0102, 0x0304, 0x0FFF); }, CArmToFpgaFrame::setTestModeRgb,
         "setTestModeRgb", {all(33, 0x62, {Span{27, {0x02, 0x01, 0x04, 0x03, 0xFF, 0x0F}}})},
         "setTestModeRgb r = 258,g = 772,b = 4095"},
        {"solid colour without a group in use", noGroup, CArmToFpgaFrame::setTestModeRgb, "setTestModeRgb", {}},

        // Whole-output switches.
        {"bit width: one output type of two chips, one input chip",
         [](T&) { basic().SetOutputBitWidth(2); }, [] { CArmToFpgaFrame::setOutputBitWidth(0); },
         "setOutputBitWidth",
         {all(21, 0x2c, {Span{20, {2}}}), outChip(0, 21, 0x2c, {Span{20, {2}}}), outChip(1, 21, 0x2c, {Span{20, {2}}}),
          inChip(21, 0x2c, {Span{20, {2}}})}},
        {"bit width without boards",
         [](T& t) {
             // With no chips left to address, only the device-wide frame remains. The caller's
             // argument 1 lands in byte 19, while the stored width of the row above lands in byte
             // 20.
             t.removeOutputBoards();
             removeInputBoards();
         },
         [] { CArmToFpgaFrame::setOutputBitWidth(1); }, "setOutputBitWidth", {all(21, 0x2c, {Span{19, {1}}})}},
        {"addition delay 0", [](T&) {}, CArmToFpgaFrame::SetAdditionDelay, "", {all(66, 0x46)}},
        {"addition delay 7", [](T&) { basic().setAddtionVideoDelay(7); }, CArmToFpgaFrame::SetAdditionDelay, "",
         {all(66, 0x46, {Span{25, {7}}})}},
        {"net ports off over FPGA indices 0 to 9", [](T&) {}, [] { CArmToFpgaFrame::A2FDisableNetport(1); },
         "A2FDisableNetport", {outChip(0, 31, 0x38, {Span{29, ff03}}), outChip(1, 31, 0x38, {Span{29, ff03}})}},
        {"net ports on", [](T&) {}, [] { CArmToFpgaFrame::A2FDisableNetport(0); }, "A2FDisableNetport",
         {outChip(0, 31, 0x38), outChip(1, 31, 0x38)}},
        {"net port index 16 takes no bit", [](T& t) { t.useBoards({{7, 1, 17}}); },
         [] { CArmToFpgaFrame::A2FDisableNetport(1); }, "A2FDisableNetport",
         {outChip(0, 31, 0x38, {Span{29, {0xFF, 0xFF}}})}},
        {"net ports without output boards", [](T& t) { t.removeOutputBoards(); },
         [] { CArmToFpgaFrame::A2FDisableNetport(1); }, "A2FDisableNetport", {}},
        {"trimming by field", [trimming](T&) {
             // Both setters get the same values and the command carries each of them once, with
             // the enable flag in byte 17.
             group().EnableTrimming(trimming);
             group().SetTrimmingCrosshair(trimming);
         },
         CArmToFpgaFrame::setTrimming, "setTrimming",
         {all(44, 0x61,
              {Span{17, {1}},
               Span{20, {0x80, 0x07, 0x38, 0x04, 4, 5, 6, 1, 2, 3, 0x11, 0x21, 0x22, 0x33, 0x43, 0x44, 0x76, 0x77,
                         0x87, 0x88, 0x54, 0x55, 0x65, 0x66}}})}},
        {"trimming without a group in use", noGroup, CArmToFpgaFrame::setTrimming, "setTrimming", {}},
        {"camera correction, p4 before p3", [camera](T&) { group().SetCameraCorrect(camera); },
         CArmToFpgaFrame::setCameraCorrect, "setCameraCorrect",
         {all(47, 0x63,
              {Span{17, {1}},
               Span{20, {0x11, 0x11, 0x21, 0x22, 0x31, 0x33, 0x51, 0x55, 0x41, 0x44, 0x61, 0x66}},
               Span{32, cameraTail}})}},
        {"screen without a current project", [](T&) { group().EnableScreen(1); }, CArmToFpgaFrame::A2FEnableScreen,
         "A2FEnableScreen", {}, "A2FEnableScreen null"},
        {"screen black with a project",
         [](T&) {
             // Both conditions are needed: the same switch without a current project logs a null
             // line and sends nothing.
             group().EnableScreen(1);
             useProject();
         },
         CArmToFpgaFrame::A2FEnableScreen, "A2FEnableScreen", {all(18, 0x81, {Span{17, {1}}})},
         "A2FEnableScreen disable = 1"},
        {"screen on with a project", [](T&) { useProject(); },
         CArmToFpgaFrame::A2FEnableScreen, "A2FEnableScreen", {all(18, 0x81)}, "A2FEnableScreen disable = 0"},
        {"screen disabled by the caller", [](T&) {}, [] { CArmToFpgaFrame::A2FDisableScreen(1); },
         "A2FDisableScreen", {all(18, 0x81, {Span{17, {1}}})}},
        {"screen disabled without a group in use", noGroup, [] { CArmToFpgaFrame::A2FDisableScreen(1); },
         "A2FDisableScreen", {}},
        {"freeze", [](T&) { group().FreezeScreen(1); }, CArmToFpgaFrame::A2FFreezeScreen, "A2FFreezeScreen",
         {all(18, 0x26, {Span{17, {1}}})}},
        {"freeze off", [](T&) {}, CArmToFpgaFrame::A2FFreezeScreen, "A2FFreezeScreen", {all(18, 0x26)}},
        {"freeze without a group in use", noGroup, CArmToFpgaFrame::A2FFreezeScreen, "A2FFreezeScreen", {}},

        // Output timing features.
        {"0-delay status 3",
         [](T&) {
             // Status 3 is sent as 1 and status 2 as 0. The count of 5 set next appears nowhere in
             // the command.
             group().SetOG0DelayStaute(3);
             group().SetOG0DelayEthCntEachLayer0Delay(5);
         },
         CArmToFpgaFrame::set0DelayStatue, "set0DelayStatue",
         {all(22, 0x40, {Span{21, {1}}}), inChip(22, 0x40, {Span{21, {1}}})}},
        {"0-delay status 2", [](T&) { group().SetOG0DelayStaute(2); }, CArmToFpgaFrame::set0DelayStatue,
         "set0DelayStatue", {all(22, 0x40), inChip(22, 0x40)}},
        {"0-delay without a group in use", noGroup, CArmToFpgaFrame::set0DelayStatue, "set0DelayStatue", {}},
        {"frame interval without output boards", [](T& t) { t.removeOutputBoards(); },
         [] { CArmToFpgaFrame::setRcvFrameInterval(60); }, "setRcvFrameInterval", {}},
        // Every chip entry of a board lists all of its net ports: the bit of
        // port 9 (on chip 1) is in the frame of chip 0 too.
        {"prohibited ports 2 and 9 of the first board", prohibit({2, 9}), CArmToFpgaFrame::setProhibitProcNetport,
         "setProhibitProcNetport",
         {board(7, 0, 31, 0x38, {Span{29, {0x04, 0x02}}}), board(7, 1, 31, 0x38, {Span{29, {0x04, 0x02}}}),
          board(8, 0, 31, 0x38), board(8, 1, 31, 0x38)}},
        {"prohibited port 2 of the first board", prohibit({2}), CArmToFpgaFrame::setProhibitProcNetport,
         "setProhibitProcNetport",
         {board(7, 0, 31, 0x38, {Span{29, {0x04, 0x00}}}), board(7, 1, 31, 0x38, {Span{29, {0x04, 0x00}}}),
          board(8, 0, 31, 0x38), board(8, 1, 31, 0x38)}},
        {"prohibited port 16 takes no bit",
         [](T& t) {
             t.useBoards({{7, 1, 17}});
             // Port 16 lies beyond the 16-bit mask and leaves no trace. Port 15 takes the top bit,
             // so the mask is 0x8000, sent as 00 80.
             t.port(0, 16).SetProhibit(1);
             t.port(0, 15).SetProhibit(1);
         },
         CArmToFpgaFrame::setProhibitProcNetport, "setProhibitProcNetport",
         {board(7, 0, 31, 0x38, {Span{29, {0x00, 0x80}}})}},
        {"genlock multiple 0", [](T&) {}, CArmToFpgaFrame::setGenLockFrameMulti, "",
         {all(41, 0xa0, {Span{23, {1}}})}},
        {"genlock multiple 2", [](T&) { basic().setGenLockFrameMulti(2); }, CArmToFpgaFrame::setGenLockFrameMulti, "",
         {all(41, 0xa0, {Span{32, {2}}})}},
        {"3D double input with 3D frame remapping",
         [](T&) {
             // Byte 20 becomes 1 with both settings on. The next two rows have only one of them on
             // and expect 0.
             group().Enable3D(2);
             basic().Enable3DFrameRemapping(1);
         },
         CArmToFpgaFrame::A2FEnable3D, "A2FEnable3D", {all(21, 0x42, {Span{20, {1}}}, 1)}},
        {"3D on without 3D frame remapping", [](T&) { group().Enable3D(1); }, CArmToFpgaFrame::A2FEnable3D,
         "A2FEnable3D", {all(21, 0x42, {}, 1)}},
        {"3D off with 3D frame remapping", [](T&) { basic().Enable3DFrameRemapping(1); },
         CArmToFpgaFrame::A2FEnable3D, "A2FEnable3D", {all(21, 0x42, {}, 1)}},
        {"3D enable without a group in use", noGroup, CArmToFpgaFrame::A2FEnable3D, "A2FEnable3D", {}},
        {"3D parameters, single input",
         [](T&) {
             // Both orders are stored with different values, so the bytes show which one was used:
             // 04 03 02 01 comes from the single order.
             group().Enable3D(1);
             group().Set3DOutputOrder({0, 0x01020304});
             group().SetDouble3DOutputOrder({{1, 3, 0, 2}, 0x0A0B0C0D});
         },
         CArmToFpgaFrame::set3DParam, "set3DParam", {all(26, 0x41, {Span{21, {0x04, 0x03, 0x02, 0x01, 0x00}}}, 1)}},
        {"3D parameters, double input",
         [](T&) {
             // In mode 2 the double order supplies the value: 0x0A0B0C0D is sent as 0D 0C 0B 0A.
             group().Enable3D(2);
             group().Set3DOutputOrder({1, 0x01020304});
             group().SetDouble3DOutputOrder({{1, 3, 0, 2}, 0x0A0B0C0D});
         },
         CArmToFpgaFrame::set3DParam, "set3DParam", {all(26, 0x41, {Span{21, {0x0D, 0x0C, 0x0B, 0x0A, 0x01}}}, 1)}},
        {"3D parameters, 3D off: the stored single order (971000 ns, left first)", [](T&) {},
         CArmToFpgaFrame::set3DParam, "set3DParam", {all(26, 0x41, {Span{21, {0xF8, 0xD0, 0x0E, 0x00, 0x01}}}, 1)}},
        {"3D parameters without a group in use", noGroup, CArmToFpgaFrame::set3DParam, "set3DParam", {}},

        // Virtual pixel and peak brightness.
        {"virtual pixel mode 2, state on: first board of the type, per chip",
         [](T&) { basic().SetVirtualPixelStatusAndMode(2, 1); }, CArmToFpgaFrame::setVirtualPixel, "setVirtualPixel",
         {outChip(0, 32, 0x1b, {Span{24, {2, 1}}}), outChip(1, 32, 0x1b, {Span{24, {2, 1}}})}},
        {"virtual pixel offsets are not carried",
         [](T&) {
             // Mode and state go into bytes 24 and 25; the offsets set below leave the rest of the
             // data at zero.
             basic().SetVirtualPixelStatusAndMode(3, 0);
             basic().SetVirtualPixelOffset(1, 1);
         },
         CArmToFpgaFrame::setVirtualPixel, "setVirtualPixel",
         {outChip(0, 32, 0x1b, {Span{24, {3, 0}}}), outChip(1, 32, 0x1b, {Span{24, {3, 0}}})}},
        {"virtual pixel without output boards", [](T& t) { t.removeOutputBoards(); },
         CArmToFpgaFrame::setVirtualPixel, "setVirtualPixel", {}},
        {"peak brightness off, value 8", [](T&) {}, CArmToFpgaFrame::setPeakBrightAndSharpen,
         "setPeakBrightAndSharpen", {all(534, 0x82, {Span{21, {15}}})}},
        {"peak brightness on, value 24", [](T&) { device().SetPeakBrightness({true, 24}); },
         CArmToFpgaFrame::setPeakBrightAndSharpen, "setPeakBrightAndSharpen",
         {all(534, 0x82, {Span{17, {3}}, Span{21, {15}}})}},
        {"peak brightness value 127", [](T&) { device().SetPeakBrightness({true, 127}); },
         CArmToFpgaFrame::setPeakBrightAndSharpen, "setPeakBrightAndSharpen",
         {all(534, 0x82, {Span{17, {3}}, Span{21, {0x3D}}})}},
        {"peak brightness value 4104", [](T&) { device().SetPeakBrightness({false, 4104}); },
         CArmToFpgaFrame::setPeakBrightAndSharpen, "setPeakBrightAndSharpen", {all(534, 0x82, {Span{21, {0x0F}}})}},
        {"peak brightness value -8", [](T&) { device().SetPeakBrightness({false, -8}); },
         CArmToFpgaFrame::setPeakBrightAndSharpen, "setPeakBrightAndSharpen", {all(534, 0x82, {Span{21, {0x78}}})}},
    };

    for (const Row& row : rows) {
        // Must come before the setup, which changes only what its row needs and relies on defaults
        // for the rest.
        reset();
        row.setup(*this);
        // Emptied after the setup, so that only what the builder itself sends is counted.
        m_route.wrappers.clear();
        platform::desktop::ClearFpgaLinkFrames();
        // Created just before the call, so log lines from the reset or the setup cannot add to the
        // count.
        LogCapture log;
        row.send();
        const std::vector<platform::SFpgaLinkFrame> frames = platform::desktop::FpgaLinkFrames();
        // Both counts have to match before the loop indexes three lists with one i. A mismatch
        // ends the whole table, and later rows do not run.
        ASSERT_EQ(frames.size(), row.frames.size()) << row.what;
        ASSERT_EQ(m_route.wrappers.size(), frames.size()) << row.what;
        EXPECT_EQ(m_route.others, 0u) << row.what;
        for (size_t i = 0; i < frames.size(); ++i) {
            const SFrame& want = row.frames[i];
            const platform::SFpgaLinkFrame& f = frames[i];
            // The buffer may be longer than the command, so only a lower bound is required.
            // Without this check the range below could run past the end.
            ASSERT_GE(f.bytes.size(), 32u + want.length) << row.what << " frame " << i;
            EXPECT_EQ(Bytes(f.bytes.begin() + 32, f.bytes.begin() + 32 + want.length), expectedPayload(want))
                << row.what << " frame " << i;
            EXPECT_EQ(f.slot, want.slot) << row.what << " frame " << i;
            EXPECT_EQ(f.boardType, want.type) << row.what << " frame " << i;
            EXPECT_EQ(f.interval, 0u) << row.what;
            EXPECT_EQ(f.channelType, FrameChannelType_ATF_LAN) << row.what;
            EXPECT_EQ(f.controlType, FrameControlType_UNKNOWN) << row.what;
            // Priority and debug text are read from the kept wrapper because the link does not
            // record them.
            EXPECT_EQ(m_route.wrappers[i]->priority, 1) << row.what;
            EXPECT_EQ(m_route.wrappers[i]->debug, row.debug) << row.what;
        }
        if (!row.logLine.empty()) {
            // Exactly one match is required, so a line that was logged twice fails as well.
            EXPECT_EQ(log.count(row.logLine), 1u) << row.what;
        }
    }
}

} // namespace

}  // namespace output_side_commands_test
