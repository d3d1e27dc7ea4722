// Output-group commands that reach the device model: screen settings,
// brightness and colour, black level and nits, preset scenes. Notifications
// are read from a push thread that is never started; FPGA frames from the
// frame route; pushed masks from the push hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/Packed.h"
#include "core/TestHome.h"
#include "core/htaBaseFrame.h"
#include "device/CDeviceBase.h"
#include "device/CurrentDevice.h"
#include "frames/host/GroupCommandTestUtil.h"
#include "frames/host/HostFrameTestUtil.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/HardwareHooks.h"
#include "hardware/RecordBuilder.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/hardware/FpgaCalls.h"
#include "vprotocal/ProtocDecode.h"

namespace output_group_screen_test {

using hosttest::Bytes;
using settingtest::handle;
using settingtest::SentFrames;

namespace {

CDeviceSimulatorHelper& model() { return CDeviceSimulator::m_helper; }
COutputGroup& group0() { return *model().m_outputGroups.at(0); }
// The helper belongs to the process-wide instance, so whatever a test sets through it or the
// device stays until TearDown puts it back.
CMiravoHelper* helper() { return CMiravoBase::getInstance()->getHelper(); }
CDeviceBase* device() { return helper()->getDeviceBase(); }

// The FPGA command codes queued, in order, with the first data byte.
struct SFpga {
    uint8_t code;
    uint8_t first;
};
std::vector<SFpga> fpga(const SentFrames& sent)
{
    // Frames too short to hold a code and one data byte are left out, so this list can be shorter
    // than the recorder's total.
    std::vector<SFpga> out;
    for (const auto& w : sent.sent()) {
        // On the SPI channel the FPGA frame starts at byte 0; on other channels 32 bytes come
        // before it. From that start the code is at 16 and the first data byte at 17.
        const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        // The strict comparison guarantees that index at + 17 exists. The cast keeps both sides
        // signed.
        if (w->bufferSize > static_cast<int64_t>(at + 17)) {
            out.push_back({w->data[at + 16], w->data[at + 17]});
        }
    }
    return out;
}
std::vector<uint8_t> codes(const SentFrames& sent)
{
    std::vector<uint8_t> out;
    for (const SFpga& f : fpga(sent)) {
        out.push_back(f.code);
    }
    return out;
}

// Device and helper are shared by all tests in the process, so the fixture installs its own push
// queue and puts output type, project, cabinets, groups and hooks back afterwards.
class GroupCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        grouptest::freshGroupZero();
        m_push.SetExit();
        // The helper gets a plain pointer to a member of the fixture, which is why TearDown has to
        // take it back before the fixture is destroyed.
        helper()->SetPushThread(&m_push);
        setCurrentDevice(device());
        // Output type 1 stands for video outputs. The colour test switches to 0 halfway, so both
        // SetUp and TearDown set it.
        mainBoard()->SetOutputType(1);
    }
    static std::shared_ptr<CMainBoardSimulator> mainBoard()
    {
        auto main = CDeviceSimulator::getInstance()->getMainBoardSimulator(1);
        EXPECT_NE(main, nullptr);
        return main;
    }
    void TearDown() override
    {
        helper()->SetPushThread(nullptr);
        mainBoard()->SetOutputType(1);
        device()->SetCurrentProjectID(GetNULL_UUID());
        device()->DeleteAllCabinet(false);
        model().m_outputGroups.resize(1);
        group0().outputGroupDataInit(0);
        CHostToArmBaseFrame::m_sendParamFlagToFpga = 0;
        setHardwareHooks(SHardwareHooks{});
    }

    // The notifications pushed since the last call, each "<id hex> <protoc text>" decoded as message.
    std::vector<std::string> notes(const std::string& message)
    {
        std::vector<std::string> out;
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        const std::filesystem::path dir = TestHome::path() / ("push-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // Taking the frames empties the queue.
        const auto frames = m_push.getPushFrames();
        for (size_t k = 0; k < frames.size(); ++k) {
            const auto [text, status] = vprotocal_test::decode("ResponseFrame." + message, "ResponseFrame.proto",
                                                               std::string(frames[k].data.begin(),
                                                                           frames[k].data.end()),
                                                               dir);
            EXPECT_EQ(status, 0) << text;
            char id[16];
            // The id is printed as six hex digits and a space, so 0x010204 becomes "010204 ". Even
            // eight digits with the space and the end mark fit the 16 characters.
            std::snprintf(id, sizeof(id), "%06x ", static_cast<unsigned>(frames[k].id));
            out.push_back(id + text);
        }
        std::filesystem::remove_all(dir);
        return out;
    }
    // A cabinet in use whose parameter has that maximum brightness.
    static void cabinetWithMaximum(int maximum)
    {
        // The parameter is added before the cabinet, and the cabinet refers to it by id 0x51; that
        // link makes its maximum the one in use.
        SCabinetParam p;
        p.param_id = 0x51;
        p.max_luminance = maximum;
        device()->AddCabinetParam(p);
        SCabinetInfo c;
        // The cabinet id is fixed, so the caller deletes the previous cabinet before calling this
        // a second time.
        c.id.data1 = 0x7100;
        c.uParamType = p.param_id;
        ASSERT_TRUE(device()->AddNewCabinet(c));
        // Confirms that the maximum has taken effect, as the expected nits below are computed from
        // it. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(helper()->GetMiravoTrans()->CalcUsedCabinetMaxBrightness(), static_cast<uint32_t>(maximum));
    }

    // As a member it is new for every test, so no notification is carried over from one test to
    // the next.
    CActivePushToHostThread m_push;
};

TEST_F(GroupCommands, BlackoutFreezeAndTestPattern)
{
    SUUID project;
    project.data1 = 0x1234;
    std::map<SUUID, SProjectBasicInfo> listed;
    // The list is read, extended and written back, so projects already in it stay. The project is
    // listed before it is made current.
    device()->GetProjectBasicInfos(listed);
    listed[project].project_id = project;
    device()->SetProjectBasicInfos(listed);
    ASSERT_TRUE(device()->SetCurrentProjectID(project));
    // Blackout and freeze start from off, because the commands act on a change and a leftover on
    // state would silence them.
    device()->SetBlackoutOnOff(false);
    device()->SetFreezeOnOff(false);
    {
        SentFrames sent;
        handle(0x1010, 0, {0, 1});
        const auto f = fpga(sent);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].code, 0x81);
        EXPECT_EQ(f[0].first, 1);
        EXPECT_EQ(notes("CPrcScrBlackout"), std::vector<std::string>{"010204 is_screen_blackout: true\nreserve: 1\n"});
        sent.clear();
        handle(0x1010, 0, {0, 1});
        // A second blackout with the same state sends neither a frame nor a notification.
        EXPECT_EQ(sent.total(), 0u);
        EXPECT_TRUE(notes("CPrcScrBlackout").empty());
    }
    {
        // Freeze with 0-delay on: 0-delay goes off and its groups go out before 0x26.
        group0().SetOG0DelayStaute(1);
        SentFrames sent;
        handle(0x1011, 0, {0, 1});
        // These are bits 45, 28 and 12, the mask that switching 0-delay off pushes.
        EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x200010001000ULL});
        const auto sentCodes = codes(sent);
        ASSERT_FALSE(sentCodes.empty());
        EXPECT_EQ(sentCodes.back(), 0x26);
        EXPECT_EQ(std::count(sentCodes.begin(), sentCodes.end(), 0x26), 1);
        EXPECT_EQ(group0().GetOG0Delay() & 0xFF, 0);
        EXPECT_EQ(notes("CPrcScrFreeze"), std::vector<std::string>{"010203 is_screen_freezed: true\nreserve: 1\n"});
        handle(0x1011, 0, {0, 0});
        EXPECT_EQ(group0().GetOG0Delay() & 0xFF, 0) << "unfreezing leaves 0-delay off";
        // A bool that is false is not written into the message, so unfreezing decodes to the
        // reserve field alone.
        EXPECT_EQ(notes("CPrcScrFreeze"), std::vector<std::string>{"010203 reserve: 1\n"});
    }

    // Test patterns: the measuring colour space starts at 0 in this process.
    device()->SetTestPatternOnOff(false);
    // The type starts at 0 so that the type 1 that mode 2 selects is a visible change.
    device()->SetTestPatternType(static_cast<EPatternType>(0));
    {
        LogCapture log;
        SentFrames sent;
        handle(0x1012, 0, {0, 2, 0});
        EXPECT_EQ(codes(sent), std::vector<uint8_t>{0x64});
        EXPECT_EQ(notes("CPrcTestModel"),
                  std::vector<std::string>{"010205 is_testpattern_enable: true\ntestpattern_type: 1\n"});
        EXPECT_EQ(log.count("CHostToArmFrame101200/localProcess test true mode: 2 type: 1"), 1u);
    }
    const struct {
        uint8_t mode;
        // The last row is mode 0, which switches the pattern off and keeps the type. Mode 13 is
        // sent again just before it so that the kept type is 14; straight after mode 36 it would
        // be 0, the same as a cleared type.
        int type;
    } types[] = {{5, 0}, {13, 14}, {34, 15}, {36, 0}, {13, 14}, {0, 14}};
    for (const auto& c : types) {
        handle(0x1012, 0, {0, c.mode, 0});
        EXPECT_EQ(static_cast<int>(device()->GetTestPatternType()), c.type) << int(c.mode);
        EXPECT_EQ(device()->GetTestPatternOnOff(), c.mode != 0) << int(c.mode);
    }
    {
        SentFrames sent;
        // The third byte is the measuring colour space. Going from 0 to 1 sends further frames
        // before the pattern frame 0x64, which still comes last.
        handle(0x1012, 0, {0, 3, 1});
        const auto first = codes(sent);
        EXPECT_GT(first.size(), 1u) << "brightness and gamut resent";
        EXPECT_EQ(first.back(), 0x64);
        sent.clear();
        handle(0x1012, 0, {0, 4, 1});
        EXPECT_EQ(codes(sent), std::vector<uint8_t>{0x64}) << "the same measuring colour space again";
        sent.clear();
        handle(0x1012, 0, {0, 9});
        EXPECT_EQ(sent.total(), 0u) << "a 2-byte payload";
        // Mode 4 comes from the last complete command; the two-byte payload with mode 9 stored
        // nothing.
        EXPECT_EQ(copyOf(group0().GetOGRealTimeParam().mode), 4);
    }
    // Split positions of type 2 change nothing; type 1 replaces type 1 only.
    Bytes split{0, 3, 2};
    // Adds 32 positions of 16 bits, low byte first, with the values 1 to 32.
    for (uint16_t k = 0; k < 32; ++k) {
        split.push_back(static_cast<uint8_t>(k + 1));
        split.push_back(0);
    }
    const tagSSplitLineInfo before = group0().GetSplitLineInfo();
    handle(0x100a, 0, split);
    tagSSplitLineInfo after = group0().GetSplitLineInfo();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    // Only the type byte changes and the positions stay the same, so the difference found below is
    // due to the type.
    split[2] = 1;
    handle(0x100a, 0, split);
    after = group0().GetSplitLineInfo();
    EXPECT_NE(std::memcmp(&before, &after, sizeof(before)), 0);
    {
        SentFrames sent;
        handle(0x1015, 0, {0, 1, 0, 0, 1, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
        // Bytes 5 and 6 of the payload, 0x02 and 0x01, are x with the low byte first.
        EXPECT_EQ(copyOf(group0().GetOGRealTimeParam().trimming.x), 0x0102);
        EXPECT_EQ(codes(sent), std::vector<uint8_t>{0x61});
    }
}

TEST_F(GroupCommands, BrightnessRatioAndNits)
{
    cabinetWithMaximum(1500);
    device()->SetBrightness(0);
    const struct {
        uint16_t ratio;
        int maximum;
        // The ratio is in units of 1/10000 of the maximum, and fractions are dropped: 5000 of 1500
        // is 750, and 3333 of 1000 is 333. The last row gives 65541, which exceeds 16 bits; the
        // group stores 65535 while the notification has the full number.
        uint16_t groupNits;
        // A null pointer means that no notification is expected, as when the same brightness is
        // sent a second time.
        const char* note;
    } cases[] = {
        {5000, 1500, 750, "010802 brightness: 750\n"},
        {5000, 1500, 750, nullptr},
        {3333, 1000, 333, "010802 brightness: 333\n"},
        {65535, 10001, 65535, "010802 brightness: 65541\n"},
    };
    for (const auto& c : cases) {
        // Each row brings its own maximum, so the previous cabinet has to go first.
        device()->DeleteAllCabinet(false);
        cabinetWithMaximum(c.maximum);
        handle(0x1050, 0, {0, static_cast<uint8_t>(c.ratio & 0xFF), static_cast<uint8_t>(c.ratio >> 8)});
        EXPECT_EQ(group0().GetOGBrightNits(), c.groupNits) << c.ratio;
        const auto got = notes("CCurPrjBright");
        EXPECT_EQ(got, c.note != nullptr ? std::vector<std::string>{c.note} : std::vector<std::string>{}) << c.ratio;
    }
    // The device model holds the uncapped value of the last row, unlike the group.
    EXPECT_EQ(device()->GetBrightness(), 65541);

    // Nits: without a parameter in use the maximum is 4000; the device model decides the notification.
    device()->DeleteAllCabinet(false);
    device()->SetBrightnessAdjustType({0, 100});
    device()->SetBrightness(2000);
    // The nits are in bytes 6 and 7: 0x07D0 = 2000. Against the maximum of 4000 that is a ratio of
    // 2000 * 10000 / 4000 = 5000.
    handle(0x106c, 0, {0, 0, 0, 0, 0, 0, 0xD0, 0x07});
    EXPECT_EQ(group0().GetOGBright(), 5000);
    EXPECT_TRUE(notes("CCurPrjBright").empty()) << "the device model held 2000";
    device()->SetBrightness(100);
    // 0x0FA0 = 4000 nits is the full maximum, so the ratio is 10000. The device model held 100,
    // hence the notification.
    handle(0x106c, 0, {0, 0, 0, 0, 0, 0, 0xA0, 0x0F});
    EXPECT_EQ(group0().GetOGBright(), 10000);
    EXPECT_EQ(notes("CCurPrjBright"), std::vector<std::string>{"010802 brightness: 4000\n"});
    // 0xFF40 = 65344 nits would give a ratio of 163360. It is cut to 10000 with adjust type 0 and
    // to 39999 with type 1.
    for (const auto& [type, ratio] : {std::pair<int, uint16_t>{0, 10000}, {1, 39999}}) {
        device()->SetBrightnessAdjustType({type, 100});
        handle(0x106c, 0, {0, 0, 0, 0, 0, 0, 0x40, 0xFF});
        EXPECT_EQ(group0().GetOGBright(), ratio) << type;
    }
    LogCapture log;
    // A payload of one byte is too short and leaves one log line.
    handle(0x106e, 0, {0});
    EXPECT_EQ(log.count("CHostToArmFrame106e00 bufferSize is over"), 1u);
    EXPECT_EQ(log.count(" 0x00: "), 0u) << "no dump";
}

TEST_F(GroupCommands, ColourCommandsPushOnChange)
{
    // Video outputs: better grey is stored and nothing is sent.
    ASSERT_EQ(model().GetOutputType() & 1, 1);
    {
        SentFrames sent;
        handle(0x105a, 0, {0, 0});
        EXPECT_EQ(group0().GetOGColorTemperature().flags & 0x02, 0);
        EXPECT_EQ(sent.total(), 0u);
        // Better grey is switched on again while nothing is being sent, so that switching it off
        // in the table below counts as a change.
        handle(0x105a, 0, {0, 1});
    }
    // From here the output boards drive net ports: one with its chip list.
    mainBoard()->SetOutputType(0);
    auto board = std::static_pointer_cast<COutputBoardSimulator>(
        CDeviceSimulator::getInstance()->createSubBoardSimulator(10, 131, EBoardSet_VideoOutputBoard, 1));
    // The record is built up to the end of the chip list, so the board knows its chips when the
    // commands below run.
    RecordBuilder record(kBoardInfoChipEnd, 10, 131, true, 0);
    tagSBoardInfo info = record.view();
    board->update(&info);
    board->createOutputPortSimulator(130, 0, 0, 0);
    const struct {
        const char* what;
        uint16_t command;
        Bytes data;
        bool sends;
    } cases[] = {
        {"colour temperature off", 0x1051, {0, 0}, false},
        {"enable 2 after 0", 0x1051, {0, 2}, true},
        {"red gain", 0x1053, {0, 0x10, 0x27}, false},
        {"red gain 5000", 0x1053, {0, 0x88, 0x13}, true},
        {"better grey 0", 0x105a, {0, 0}, true},
        {"better grey 0 again", 0x105a, {0, 0}, false},
    };
    // The rows run in order on the same group, and each is judged against what is stored by then.
    // A gain of 0x2710 = 10000 sends nothing, 0x1388 = 5000 does.
    for (const auto& c : cases) {
        SentFrames sent;
        handle(c.command, 0, c.data);
        EXPECT_EQ(sent.total() > 0, c.sends) << c.what;
    }
    // Hue is signed: 0xFB, 0xFF is -5 in 16 bits, low byte first.
    handle(0x1056, 0, {0, 0xFB, 0xFF});
    EXPECT_EQ(copyOf(group0().GetOGColorAdjust().hue), -5);
    CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(10, 132);

    // Colour temperature held by the device model: no notification.
    device()->SetColorTemperature(5000);
    handle(0x1052, 0, {0, 0x88, 0x13});
    // The group takes the 5000 even though the device model already held it; that equality
    // suppresses just the notification.
    EXPECT_EQ(copyOf(group0().GetOGColorTemperature().temperature), 5000);
    EXPECT_TRUE(notes("CCurPrjColorTemperature").empty());
    handle(0x1052, 0, {0, 0x70, 0x17});
    EXPECT_EQ(notes("CCurPrjColorTemperature"),
              std::vector<std::string>{"010803 color_temperature: 6000\n"});

    // Precise colour management 2 after 1: a change for the group, the device model stays on.
    handle(0x105b, 0, {0, 1});
    EXPECT_TRUE(device()->GetDynaOnOff());
    handle(0x105b, 0, {0, 2});
    // The group keeps the 2 as sent, while the device model knows on and off alone.
    EXPECT_EQ(copyOf(group0().GetOGpreciseColorManagement().enable), 2);
    EXPECT_TRUE(device()->GetDynaOnOff());
}

TEST_F(GroupCommands, BlackLevelReachesEveryInputSource)
{
    // Two boards with one port each make it possible to see in which order the frames go from
    // board to board.
    for (uint8_t slot : {3, 4}) {
        auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(
            CDeviceSimulator::getInstance()->createSubBoardSimulator(slot, 0x11, EBoardSet_VideoInputBoard, 1));
        ASSERT_NE(board, nullptr);
        board->CreateInputPortSimulator(0x11, 0, 0, 0);
    }
    const Bytes level{0, 0, 0, 0, 0, 0, 0x40, 0};
    {
        SentFrames sent;
        handle(0x106b, 0, level);
        const auto sentCodes = codes(sent);
        ASSERT_GE(sentCodes.size(), 3u);
        // Every frame must have code 0x45, so the count has to equal the size of the list.
        EXPECT_EQ(std::count(sentCodes.begin(), sentCodes.end(), 0x45), static_cast<long>(sentCodes.size()));
        // Each frame as "e<enable>" or "t<channel><piece>", with the slot it goes to.
        std::vector<std::pair<std::string, int>> steps;
        for (const auto& w : sent.sent()) {
            const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
            // Byte 27 is the highest one read below, so the frame has to reach beyond it.
            ASSERT_GT(w->bufferSize, static_cast<int64_t>(at + 27));
            const uint8_t* d = w->data + at;
            const int slot = d[1] | (d[2] << 8);
            // The frame's length field tells the two kinds apart: above 100 it is a piece of a
            // curve, otherwise an enable frame.
            const int length = d[14] | (d[15] << 8);
            steps.emplace_back(length > 100 ? "t" + std::to_string(d[25]) + std::to_string(d[27])
                                            : "e" + std::to_string(d[25]),
                               slot);
        }
        // Per board there is one frame to switch off, 3 channels * 8 pieces = 24 curve frames and
        // one to switch on: 26, or 52 for two boards.
        ASSERT_EQ(steps.size(), 2u * (1 + 24 + 1));
        // The slots are taken from the first two frames, so the test does not fix which board
        // comes first, but the rest must keep that order.
        const int first = steps[0].second;
        const int second = steps[1].second;
        EXPECT_NE(first, second) << "one enable frame per board";
        // Both boards are switched off before the first curve piece, and switched on again after
        // the last piece of the second board.
        std::vector<std::pair<std::string, int>> expected{{"e0", first}, {"e0", second}};
        for (int slot : {first, second}) {
            for (int channel = 0; channel < 3; ++channel) {
                for (int piece = 0; piece < 8; ++piece) {
                    expected.emplace_back("t" + std::to_string(channel) + std::to_string(piece), slot);
                }
            }
        }
        expected.insert(expected.end(), {{"e1", first}, {"e1", second}});
        EXPECT_EQ(steps, expected) << "adjustment off, the curves, adjustment on";
        sent.clear();
        handle(0x106b, 0, level);
        EXPECT_EQ(sent.total(), 0u) << "the same level again";
    }
    EXPECT_EQ(copyOf(group0().GetOGColorAdjust().blackLevel), 0x40);
    CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(3, 0x12);
    CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(4, 0x12);
}

// Block 0x4c of the status read-back for group 0, from the byte after the answer header.
Bytes cyclicBlock()
{
    // The ready flag is saved and restored, so the helper can be called in the middle of a test
    // without changing its state.
    const bool ready = CDeviceSimulator::m_helper.GetDeviceParamReady();
    CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    Bytes request(0x14, 0);
    request[6] = 0x4c;
    request[0x12] = 1;
    const FrameList answers = hosttest::run(hosttest::frame(0x0001, 0, request));
    CDeviceSimulator::m_helper.SetDeviceParamReady(ready ? 1 : 0);
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty()) {
        return {};
    }
    const Bytes frame = hosttest::bytesOf(*answers[0]);
    // Drops the 8 bytes of the frame header. What remains starts with the block's header, which is
    // why the caller adds 32 to reach the record.
    return Bytes(frame.begin() + 8, frame.end());
}

TEST_F(GroupCommands, PresetScenes)
{
    auto& g = group0();
    // The scene id 0xFFFF stands for all scenes, which gives the test an empty list to start from.
    handle(0x1004, 0, {0, 0xFF, 0xFF});
    EXPECT_TRUE(g.GetPresetSceneCnt().list.empty());
    EXPECT_EQ(g.getPresetSceneIdByPresetIdx(0), 0u);

    // Save 7, change the group, save 9: scene 7 keeps its own snapshot.
    g.SetOGBright(4000);
    handle(0x1001, 0, {0, 7, 0});
    g.SetOGBright(6000);
    handle(0x1001, 0, {0, 9, 0});
    tagSPresetSceneOGInfo seven;
    tagSPresetSceneOGInfo nine;
    ASSERT_EQ(g.GetPresetSceneOGInfo(7, seven), 1);
    ASSERT_EQ(g.GetPresetSceneOGInfo(9, nine), 1);
    // Scene 7 still has 4000 although the group went on to 6000, so a saved scene is a copy and
    // not a view of the group.
    EXPECT_EQ(seven.param.bright, 4000);
    EXPECT_EQ(nine.param.bright, 6000);

    // Delete all, then save-as on an empty list: ids 0 then 1.
    handle(0x1004, 0, {0, 0xFF, 0xFF});
    // The name starts at byte 5 of the 69-byte payload. The same payload is sent twice, so the id
    // must come from the group and not from the command.
    Bytes saveAs(69, 0);
    saveAs[5] = 'S';
    for (uint16_t expected : {0, 1}) {
        handle(0x1007, 1, saveAs);
        EXPECT_EQ(g.GetLastPresetSceneID(), expected);
        SPresetSceneName name;
        ASSERT_EQ(g.GetPresetSceneName(expected, name), 1);
        EXPECT_EQ(name.name[0], 'S');
    }
    // Cyclic selection of 129 stores nothing; 2 stores the count.
    Bytes cyclic(259, 0);
    cyclic[1] = 129;
    handle(0x1006, 4, cyclic);
    EXPECT_EQ(g.GetLoadPresetSceneCyclically().cnt, 0);
    cyclic[1] = 2;
    cyclic[3] = 5;
    handle(0x1006, 4, cyclic);
    EXPECT_EQ(g.GetLoadPresetSceneCyclically().cnt, 2);
    // A count above 128 leaves the cyclic-load block of the status read-back as it was.
    {
        const Bytes before = cyclicBlock();
        // The last value read below ends at byte 32 + 18, so the block has to be longer than that.
        ASSERT_GT(before.size(), 32u + 18);
        EXPECT_EQ(hosttest::u16(before, 32 + 14), 2u);
        EXPECT_EQ(hosttest::u16(before, 32 + 16), 5u);
        // The payload is filled with 7, so any id copied before the count is refused would show up
        // in the comparison of the blocks.
        Bytes refused(259, 7);
        refused[0] = 0;
        refused[1] = 129;
        refused[2] = 0;
        handle(0x1006, 4, refused);
        EXPECT_EQ(cyclicBlock(), before);
    }

    // Load with FPGA push drops the layer bits left pending.
    CHostToArmBaseFrame::m_sendParamFlagToFpga = (1ULL << 17) | (1ULL << 51);
    clearPushedMasks();
    handle(0x1007, 3, {0, 0, 0});
    // Neither bit 17 nor bit 51 is in this mask. A colour command would send such waiting bits
    // along; a scene load pushes its own mask and leaves none of them pending.
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x8b6001023100ec2ULL});
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);
    // The same after a real layer-source command on a 3-in-1 board left its bits pending.
    handle(0x1020, 0, {0, 0, 1, 0, 0x60, 0, 0, 2, 0});
    ASSERT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, (1ULL << 17) | (1ULL << 51));
    clearPushedMasks();
    handle(0x1007, 3, {0, 0, 0});
    EXPECT_EQ(pushedMasks(), std::vector<uint64_t>{0x8b6001023100ec2ULL});
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);

    // All 128 ids valid: save-as stores nothing.
    for (uint16_t id = 0; id < 128; ++id) {
        // Marks each id from 0 to 127 as used, which leaves save-as no id to give.
        g.SetPresetSceneCnt(id, 0);
    }
    // Low byte first this id is 0xFEFF, not the 0xFFFF that deletes all. The list size is taken
    // after it, so the comparison below concerns save-as alone.
    handle(0x1004, 0, {0, 0xFF, 0xFE});
    const size_t scenes = g.GetPresetSceneCnt().list.size();
    LogCapture log;
    handle(0x1007, 1, saveAs);
    EXPECT_EQ(g.GetPresetSceneCnt().list.size(), scenes);
    EXPECT_EQ(log.count("every preset id is in use"), 1u);
    // Empties the list again, so that the 128 entries do not stay in the group after the test.
    handle(0x1004, 0, {0, 0xFF, 0xFF});
}

}  // namespace

}  // namespace output_group_screen_test
