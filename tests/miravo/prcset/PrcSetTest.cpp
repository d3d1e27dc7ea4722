// Processor settings of the desktop application: main frame 2 through the
// dispatcher, each read back from the device model.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSecurityData.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/RequestFrames.h"
#include "platform/Platform.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace prc_set_test {

namespace {

const auto& g_prcSetHome = TestHome::path();

CMiravoBase* base()
{
    (void)g_prcSetHome;
    return CMiravoBase::getInstance();
}

CDeviceBase* device() { return base()->getHelper()->getDeviceBase(); }

std::vector<uint8_t> serialized(const google::protobuf::Message& message)
{
    std::string bytes = message.SerializeAsString();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The sync answer of one answer frame.
ResponseFrame::CSyncResponse syncOf(const FrameWrapperPtr& frame)
{
    ResponseFrame::CSyncResponse message;
    EXPECT_GE(frame->bufferSize, 19);
    EXPECT_EQ(frame->data[0], 0xF6);
    EXPECT_TRUE(message.ParseFromArray(frame->data + 18, static_cast<int>(frame->bufferSize) - 19));
    return message;
}

// A request carried in one pack, through the queued path of the dispatcher.
std::vector<FrameWrapperPtr> dispatch(int8_t sub, const std::vector<uint8_t>& payload, uint8_t grand = 0)
{
    std::vector<char> pack(16 + payload.size(), 0);
    pack[0] = 2;
    pack[1] = static_cast<char>(sub);
    pack[2] = static_cast<char>(grand);
    pack[3] = 0x34;
    pack[4] = 0x12;
    std::copy(payload.begin(), payload.end(), pack.begin() + 16);
    SPackData data{pack.data(), static_cast<int>(pack.size())};
    return base()->bufferReceived({&data}, nullptr);
}

// op_result of a request answered by exactly one sync answer echoing its ids.
int resultOf(int8_t sub, const std::vector<uint8_t>& payload, uint8_t grand = 0)
{
    std::vector<FrameWrapperPtr> answers = dispatch(sub, payload, grand);
    EXPECT_EQ(answers.size(), 1u);
    if (answers.size() != 1) {
        return -1;
    }
    ResponseFrame::CSyncResponse sync = syncOf(answers[0]);
    EXPECT_EQ(sync.original_op_mainframe(), 2);
    EXPECT_EQ(sync.original_op_subframe(), sub);
    EXPECT_EQ(answers[0]->data[12], 0x34);
    EXPECT_EQ(answers[0]->data[13], 0x12);
    return sync.op_result();
}

// Messages of lines of the operation log ("[time] [logger] [level] message").
std::vector<std::string> operationLog()
{
    std::vector<std::string> messages;
    std::ifstream in(base()->getHelper()->GetMiravoLog()->filePath());
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("] [info] ");
        if (at != std::string::npos) {
            messages.push_back(line.substr(at + 9));
        }
    }
    return messages;
}

// How many lines are exactly the text (a line break at the end ignored).
size_t countOf(const std::vector<std::string>& lines, const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : lines) {
        n += line == text || line == text + "\n" ? 1 : 0;
    }
    return n;
}

std::vector<platform::SPlatformCall> clockCalls()
{
    std::vector<platform::SPlatformCall> calls;
    for (const platform::SPlatformCall& call : platform::desktop::Calls()) {
        if (call.kind == "rtc" || call.kind == "systime") {
            calls.push_back(call);
        }
    }
    return calls;
}

PrcStatuSet::CPrcTimeInfo timeOf(int year, int month, int day, int hour, int minute, int second)
{
    PrcStatuSet::CPrcTimeInfo m;
    m.set_year(year);
    m.set_month(month);
    m.set_day(day);
    m.set_hour(hour);
    m.set_minute(minute);
    m.set_second(second);
    return m;
}

STranscFirmInfo transceiver(int slot, int type, int index, int chip, int chipType, size_t lanes)
{
    STranscFirmInfo info;
    info.bSender = slot % 2 == 0;
    info.iSlotNum = slot;
    info.iBoardType = type;
    info.iSameBoardIndex = index;
    info.iChipIndex = chip;
    info.iChipType = chipType;
    for (size_t i = 0; i < lanes; ++i) {
        SSerDesInfo lane;
        lane.iLane = static_cast<int32_t>(i);
        lane.ullSendPackets = 100 + i;
        info.vecSerDes.push_back(lane);
    }
    return info;
}

PrcStatuSet::CBoardInfo* addBoard(PrcStatuSet::CPrcResetTranscInfo& m, int slot, int type, int index, int chip,
                                  int chipType)
{
    PrcStatuSet::CBoardInfo* board = m.add_select_board();
    board->set_slot_number(slot);
    board->set_board_type(type);
    board->set_same_board_index(index);
    board->set_chip_index(chip);
    board->set_chip_type(chipType);
    return board;
}

TEST(ProcessorSettings, EachSettingAnswersOneAndReadsBack)
{
    PrcStatuSet::CPrcName name;
    name.set_name("Wall A");
    PrcStatuSet::CPrcNetwork network;
    network.set_static_ip(static_cast<int32_t>(0xC0A8010Au));  // 192.168.1.10
    network.set_subnet_mask(-256);
    network.set_defalut_gateway(0x0A000001);
    PrcStatuSet::CPrcRcvsRearLedlight led;
    led.set_is_turn_on(true);
    led.set_identify_type(5);
    PrcStatuSet::CPrcRestoreFactory restore;
    restore.set_save_ip(true);
    PrcStatuSet::CPrcTestpattern pattern;
    pattern.set_is_enable(true);
    pattern.set_select_item(12);
    PrcStatuSet::CPrcFreezeout freeze;
    freeze.set_is_turn_on(true);
    PrcStatuSet::CPrcBlackout blackout;
    blackout.set_is_turn_on(true);
    PrcStatuSet::CPrcPushrule rule;
    rule.set_is_freeze(true);
    rule.set_is_histogram(true);
    PrcStatuSet::CPrcResetTranscInfo reset;
    reset.set_is_reset_all(true);

    struct Case {
        int8_t sub;
        std::vector<uint8_t> payload;
        std::function<void()> readBack;
    };
    const Case cases[] = {
        {1, serialized(name), [] { EXPECT_EQ(device()->GetProcessorName(), "Wall A"); }},
        {2, serialized(network),
         [] {
             SNetworkControl control = device()->GetNetworkControl();
             EXPECT_FALSE(control.bDHCP);
             EXPECT_EQ(control.uiIPAddress, 0xC0A8010Au);
             EXPECT_EQ(control.uiSubnetMask, 0xFFFFFF00u);
             EXPECT_EQ(control.uiDefaultGateway, 0x0A000001u);
             EXPECT_EQ(control.uiTcpPort, 0u);
         }},
        {3, serialized(led),
         [] {
             EXPECT_TRUE(device()->GetCabinetBackLed());
             EXPECT_TRUE(device()->GetOnlyRearIndicator());
         }},
        {4, serialized(restore), [] { EXPECT_EQ(device()->GetProcessorName(), "Simulator"); }},
        {5, serialized(pattern),
         [] {
             EXPECT_TRUE(device()->GetTestPatternOnOff());
             EXPECT_EQ(device()->GetTestPatternType(), 12);
         }},
        {6, serialized(freeze), [] { EXPECT_TRUE(device()->GetFreezeOnOff()); }},
        {7, serialized(blackout), [] { EXPECT_TRUE(device()->GetBlackoutOnOff()); }},
        {8, serialized(timeOf(2031, 7, 9, 10, 11, 12)),
         [] {
             tagSCurrentTime t = CDeviceSimulator::m_helper.getSecurityData()->GetCurrentTime();
             EXPECT_EQ(t.year, 2031);
             EXPECT_EQ(t.month, 7);
             EXPECT_EQ(t.second, 12);
         }},
        {10, serialized(rule), [] { EXPECT_TRUE(device()->GetBlackoutOnOff()); }},
        {11, serialized(reset), [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(2," << int(c.sub) << ")");
        EXPECT_EQ(resultOf(c.sub, c.payload), 1);
        c.readBack();
    }
    // An empty payload is a request of defaults and is carried out too.
    EXPECT_EQ(resultOf(7, {}), 1);
    EXPECT_FALSE(device()->GetBlackoutOnOff());
}

TEST(ProcessorSettings, UnknownSubFramesAnswerZeroAndChangeNothing)
{
    ASSERT_EQ(resultOf(1, serialized([] {
                  PrcStatuSet::CPrcName m;
                  m.set_name("Kept");
                  return m;
              }())),
              1);
    PrcStatuSet::CPrcName other;
    other.set_name("Other");
    for (int8_t sub : {int8_t(0), int8_t(12), int8_t(-1), int8_t(-128)}) {
        SCOPED_TRACE(int(sub));
        EXPECT_EQ(resultOf(sub, serialized(other)), 0);
    }
    EXPECT_EQ(device()->GetProcessorName(), "Kept");
}

TEST(ProcessorSettings, OperationLogLines)
{
    LogCapture log;
    PrcStatuSet::CPrcName name;
    name.set_name("Hall 7 - \xC3\xA9tage");
    const size_t before = operationLog().size();
    for (int8_t sub : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}) {
        ASSERT_EQ(resultOf(sub, sub == 1 ? serialized(name) : std::vector<uint8_t>{}), 1);
    }
    std::vector<std::string> lines = operationLog();
    ASSERT_GE(lines.size(), before);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
    const std::vector<std::string> expected = {
        "CMiravoHelper/SetPrcName : Hall 7 - \xC3\xA9tage", "CMiravoHelper/SetPrcNetwork",
        "CMiravoHelper/SetPrcRcvsRearLedlight",             "CMiravoHelper/SetPrcRestoreFactory",
        "CMiravoHelper/SetPrcTestpattern",                  "CMiravoHelper/SetPrcFreezeout",
        "CMiravoHelper/SetPrcBlackout",                     "CMiravoHelper/SetPrcTimeInfo",
        "CMiravoHelper/SetPrcPushrule",                     "CMiravoHelper/ResetTransceiverInfo",
    };
    EXPECT_EQ(lines, expected);
    // Only the name reaches the default log.
    std::vector<std::string> defaults = log.lines();
    EXPECT_EQ(countOf(defaults, "CMiravoHelper/SetPrcName : Hall 7 - \xC3\xA9tage"), 1u);
    EXPECT_EQ(countOf(defaults, "CMiravoHelper/SetPrcNetwork"), 0u);
}

TEST(ProcessorSettings, NameWithLineBreakStaysOneLogLine)
{
    LogCapture log;
    PrcStatuSet::CPrcName name;
    name.set_name("A\nCMiravoHelper/SetPrcBlackout");
    ASSERT_EQ(resultOf(1, serialized(name)), 1);
    EXPECT_EQ(device()->GetProcessorName(), "A\nCMiravoHelper/SetPrcBlackout");
    EXPECT_EQ(countOf(log.lines(), "CMiravoHelper/SetPrcName : A\\x0aCMiravoHelper/SetPrcBlackout"), 1u);
    std::vector<std::string> lines = operationLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CMiravoHelper/SetPrcName : A\\x0aCMiravoHelper/SetPrcBlackout");
}

TEST(ProcessorSettings, RearLedOnlyRearFollowsIdentifyType)
{
    const struct {
        bool on;
        int32_t identify;
        bool onlyRear;
    } cases[] = {{true, 5, true}, {false, 0, false}, {true, -1, true}, {false, 1, true}, {true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identify);
        PrcStatuSet::CPrcRcvsRearLedlight m;
        m.set_is_turn_on(c.on);
        m.set_identify_type(c.identify);
        ASSERT_EQ(resultOf(3, serialized(m)), 1);
        EXPECT_EQ(device()->GetCabinetBackLed(), c.on);
        EXPECT_EQ(device()->GetOnlyRearIndicator(), c.onlyRear);
    }
}

TEST(ProcessorSettings, DisabledPatternKeepsItsType)
{
    PrcStatuSet::CPrcTestpattern m;
    m.set_is_enable(true);
    m.set_select_item(4);
    ASSERT_EQ(resultOf(5, serialized(m)), 1);
    m.set_is_enable(false);
    m.set_select_item(3);
    ASSERT_EQ(resultOf(5, serialized(m)), 1);
    EXPECT_FALSE(device()->GetTestPatternOnOff());
    EXPECT_EQ(device()->GetTestPatternType(), 4);
    // An unknown type is stored as received.
    m.set_is_enable(true);
    m.set_select_item(999);
    ASSERT_EQ(resultOf(5, serialized(m)), 1);
    EXPECT_EQ(device()->GetTestPatternType(), 999);
}

TEST(ProcessorSettings, NetworkWithDhcpKeepsZeroAddresses)
{
    PrcStatuSet::CPrcNetwork m;
    m.set_is_from_dhcp(true);
    ASSERT_EQ(resultOf(2, serialized(m)), 1);
    SNetworkControl control = device()->GetNetworkControl();
    EXPECT_TRUE(control.bDHCP);
    EXPECT_EQ(control.uiIPAddress, 0u);
    EXPECT_EQ(control.uiSubnetMask, 0u);
    EXPECT_EQ(control.uiDefaultGateway, 0u);
}

TEST(ProcessorSettings, FactoryRestoreWhateverTheKeepFlags)
{
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        const SUUID project("E4F8FE5F-5188-4933-B6450699940B9F58");
        SProjectBasicInfo info;
        info.project_id = project;
        info.project_name = "123456";
        device()->SetProjectBasicInfos({{project, info}});
        device()->SetCurrentProjectID(project);
        device()->SetProcessorName("Before");
        device()->SetFreezeOnOff(true);
        device()->IsProjectModify(true);

        PrcStatuSet::CPrcRestoreFactory m;
        m.set_save_ip(flags & 1);
        m.set_save_edid(flags & 2);
        m.set_save_layout(flags & 4);
        ASSERT_EQ(resultOf(4, serialized(m)), 1);
        EXPECT_EQ(device()->GetProcessorName(), "Simulator");
        EXPECT_EQ(device()->GetCurrentProjectID().ToString(), "00000000-0000-0000-0000000000000000");
        EXPECT_EQ(base()->getHelper()->GetCurrentProjectID(), "00000000-0000-0000-0000000000000000");
        std::map<SUUID, SProjectBasicInfo> projects;
        device()->GetProjectBasicInfos(projects);
        EXPECT_TRUE(projects.empty());
        EXPECT_FALSE(device()->GetFreezeOnOff());
        EXPECT_TRUE(device()->IsProjectModify(false));
    }
}

TEST(ProcessorSettings, FactoryRestoreWaitsForTheProjectLock)
{
    CMiravoHelper& helper = *base()->getHelper();
    const SUUID project("E4F8FE5F-5188-4933-B6450699940B9F58");
    SProjectBasicInfo info;
    info.project_id = project;
    device()->SetProjectBasicInfos({{project, info}});
    device()->SetCurrentProjectID(project);

    // Held as the autosave and the project operations hold it.
    std::unique_lock<std::mutex> held = helper.LockProjects();
    std::atomic<bool> asked{false};
    std::atomic<bool> finished{false};
    helper.SetProjectSwitchObservers({}, [&] { asked = true; });
    struct SReset {
        CMiravoHelper& helper;
        ~SReset() { helper.SetProjectSwitchObservers({}, {}); }
    } reset{helper};
    auto restore = std::async(std::launch::async, [&] {
        const int result = resultOf(4, serialized(PrcStatuSet::CPrcRestoreFactory()));
        finished = true;
        return result;
    });
    EXPECT_TRUE(eventwait::until([&] { return asked.load() || finished.load(); }));
    EXPECT_FALSE(finished.load()) << "the restore ran without the project lock";
    EXPECT_EQ(device()->GetCurrentProjectID(), project);
    std::map<SUUID, SProjectBasicInfo> projects;
    device()->GetProjectBasicInfos(projects);
    EXPECT_EQ(projects.size(), 1u);

    held.unlock();
    EXPECT_EQ(restore.get(), 1);
    EXPECT_TRUE(device()->GetCurrentProjectID().isEmpty());
    device()->GetProjectBasicInfos(projects);
    EXPECT_TRUE(projects.empty());
}

TEST(ProcessorSettings, TimeReachesTheClockOnlyWhenItChanges)
{
    LogCapture log;
    ASSERT_EQ(resultOf(8, serialized(timeOf(2026, 12, 16, 3, 4, 5))), 1);
    platform::desktop::ClearCalls();

    // The stored time: answered, no clock call.
    EXPECT_EQ(resultOf(8, serialized(timeOf(2026, 12, 16, 3, 4, 5))), 1);
    EXPECT_TRUE(clockCalls().empty());

    // A new time: one call of each clock, year from 1900 and month from 0.
    EXPECT_EQ(resultOf(8, serialized(timeOf(2027, 1, 2, 23, 59, 58))), 1);
    std::vector<platform::SPlatformCall> calls = clockCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "rtc");
    EXPECT_EQ(calls[1].kind, "systime");
    for (const platform::SPlatformCall& call : calls) {
        ASSERT_GE(call.args.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(call.args.begin(), call.args.begin() + 7),
                  (std::vector<std::string>{"127", "0", "2", "23", "59", "58", "0"}));
    }
    EXPECT_EQ(countOf(log.lines(), "year: 2027,month: 1,day: 2,hour: 23,minute: 59,second: 58"), 1u);
    EXPECT_EQ(countOf(log.lines(), "year: 2026,month: 12,day: 16,hour: 3,minute: 4,second: 5"), 2u);

    // Out of range values are kept in their widths, unchecked.
    platform::desktop::ClearCalls();
    EXPECT_EQ(resultOf(8, serialized(timeOf(65536 + 2030, 256 + 3, 40, 25, 61, -1))), 1);
    tagSCurrentTime t = CDeviceSimulator::m_helper.getSecurityData()->GetCurrentTime();
    EXPECT_EQ(t.year, 2030);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 40);
    EXPECT_EQ(t.hour, 25);
    EXPECT_EQ(t.minute, 61);
    EXPECT_EQ(t.second, 255);
    EXPECT_EQ(clockCalls().size(), 2u);
}

TEST(ProcessorSettings, PushRuleChangesNothing)
{
    device()->SetProcessorName("Rule");
    device()->SetBlackoutOnOff(false);
    device()->SetFreezeOnOff(false);
    device()->IsProjectModify(true);
    PrcStatuSet::CPrcPushrule m;
    m.set_is_prc_temperature(true);
    m.set_is_freeze(true);
    m.set_is_blackout(true);
    m.set_is_test_pattern(true);
    m.set_is_signal_picture(true);
    m.set_is_histogram(true);
    m.set_is_vector_diagram(true);
    EXPECT_EQ(resultOf(10, serialized(m)), 1);
    EXPECT_EQ(device()->GetProcessorName(), "Rule");
    EXPECT_FALSE(device()->GetBlackoutOnOff());
    EXPECT_FALSE(device()->GetFreezeOnOff());
    EXPECT_FALSE(device()->IsProjectModify(false));
}

class TransceiverReset : public testing::Test {
protected:
    void SetUp() override
    {
        device()->SetTransceiverInfo({transceiver(2, 130, 0, 0, 7, 2), transceiver(2, 130, 0, 1, 7, 3),
                                      transceiver(5, 135, 1, 0, 9, 1), transceiver(6, 135, 2, 0, 9, 4)});
    }
    // Lane counts of the stored list, in order; the keys must be unchanged.
    static std::vector<size_t> lanes()
    {
        std::vector<STranscFirmInfo> infos;
        device()->GetTransceiverInfo(infos);
        const int keys[][5] = {{2, 130, 0, 0, 7}, {2, 130, 0, 1, 7}, {5, 135, 1, 0, 9}, {6, 135, 2, 0, 9}};
        std::vector<size_t> counts;
        EXPECT_EQ(infos.size(), 4u);
        for (size_t i = 0; i < infos.size() && i < 4; ++i) {
            const STranscFirmInfo& info = infos[i];
            EXPECT_EQ(info.bSender, keys[i][0] % 2 == 0);
            EXPECT_EQ((std::vector<int>{info.iSlotNum, info.iBoardType, info.iSameBoardIndex, info.iChipIndex,
                                        info.iChipType}),
                      (std::vector<int>(keys[i], keys[i] + 5)));
            counts.push_back(info.vecSerDes.size());
        }
        return counts;
    }
};

TEST_F(TransceiverReset, Selections)
{
    struct Case {
        const char* what;
        bool all;
        std::vector<std::vector<int>> boards;
        std::vector<size_t> lanes;
    };
    const Case cases[] = {
        {"nothing selected", false, {}, {2, 3, 1, 4}},
        {"no such chip", false, {{3, 130, 0, 0, 7}}, {2, 3, 1, 4}},
        {"chip type differs", false, {{2, 130, 0, 0, 8}}, {2, 3, 1, 4}},
        {"board index differs", false, {{5, 135, 0, 0, 9}}, {2, 3, 1, 4}},
        {"one chip", false, {{2, 130, 0, 1, 7}}, {2, 0, 1, 4}},
        {"two boards", false, {{6, 135, 2, 0, 9}, {2, 130, 0, 0, 7}}, {0, 3, 1, 0}},
        {"the same chip twice", false, {{5, 135, 1, 0, 9}, {5, 135, 1, 0, 9}}, {2, 3, 0, 4}},
        {"all, selection ignored", true, {{3, 1, 1, 1, 1}}, {0, 0, 0, 0}},
        {"all", true, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PrcStatuSet::CPrcResetTranscInfo m;
        m.set_is_reset_all(c.all);
        for (const auto& b : c.boards) {
            addBoard(m, b[0], b[1], b[2], b[3], b[4]);
        }
        EXPECT_EQ(resultOf(11, serialized(m)), 1);
        EXPECT_EQ(lanes(), c.lanes);
    }
}

TEST_F(TransceiverReset, UntouchedCountersKeepTheirValues)
{
    PrcStatuSet::CPrcResetTranscInfo m;
    addBoard(m, 2, 130, 0, 0, 7);
    ASSERT_EQ(resultOf(11, serialized(m)), 1);
    std::vector<STranscFirmInfo> infos;
    device()->GetTransceiverInfo(infos);
    ASSERT_EQ(infos.size(), 4u);
    ASSERT_EQ(infos[1].vecSerDes.size(), 3u);
    EXPECT_EQ(infos[1].vecSerDes[2].iLane, 2);
    EXPECT_EQ(infos[1].vecSerDes[2].ullSendPackets, 102u);
}

TEST(ProcessorSettings, EmptyTransceiverListStaysEmpty)
{
    device()->SetTransceiverInfo({});
    PrcStatuSet::CPrcResetTranscInfo m;
    m.set_is_reset_all(true);
    EXPECT_EQ(resultOf(11, serialized(m)), 1);
    std::vector<STranscFirmInfo> infos;
    device()->GetTransceiverInfo(infos);
    EXPECT_TRUE(infos.empty());
}

TEST(ProcessorSettings, DamagedPayloadRunsWithWhatParsed)
{
    // Field 1 (blackout on), then a field whose length runs past the end.
    EXPECT_EQ(resultOf(7, {0x08, 0x01, 0x12, 0x7F, 0x01}), 1);
    // Blackout either took the parsed value or the default; nothing else breaks.
    PrcStatuSet::CPrcName name;
    name.set_name("After");
    EXPECT_EQ(resultOf(1, serialized(name)), 1);
    EXPECT_EQ(device()->GetProcessorName(), "After");
    // A name that is not UTF-8 fails the parse; the request is still answered.
    EXPECT_EQ(resultOf(1, {0x0A, 0x02, 0xC3, 0x28}), 1);
}

requestframes::SPack namePack(uint16_t serial, uint16_t count, uint16_t index)
{
    requestframes::SPack pack;
    pack.main = 2;
    pack.sub = 1;
    pack.serial = serial;
    pack.count = count;
    pack.index = index;
    return pack;
}

TEST(ProcessorSettings, OnePackNameIsAnsweredOnTheReceivingThread)
{
    CDealHtaFrame0002Thread reassembly;
    std::vector<FrameWrapperPtr> answers;
    reassembly.setAnswerSink([&](const FrameWrapperPtr& answer) { answers.push_back(answer); });
    PrcStatuSet::CPrcName name;
    name.set_name("Fast");
    requestframes::SPack pack = namePack(77, 1, 0);
    pack.slice = serialized(name);
    // The worker is not running: only the fast path can answer.
    reassembly.setFrameWrapper(requestframes::wrapper(pack, 41));
    ASSERT_EQ(answers.size(), 1u);
    ResponseFrame::CSyncResponse sync = syncOf(answers[0]);
    EXPECT_EQ(sync.op_result(), 1);
    EXPECT_EQ(sync.original_op_subframe(), 1);
    EXPECT_EQ(answers[0]->fd, 41);
    EXPECT_EQ(device()->GetProcessorName(), "Fast");

    // The same name in two packs waits for the worker, which joins them.
    std::vector<uint8_t> bytes = serialized(name);
    requestframes::SPack first = namePack(78, 2, 0);
    first.slice.assign(bytes.begin(), bytes.begin() + 3);
    requestframes::SPack second = namePack(78, 2, 1);
    second.slice.assign(bytes.begin() + 3, bytes.end());
    device()->SetProcessorName("Slow");
    EXPECT_TRUE(reassembly.preProcess(requestframes::wrapper(first, 41)).empty());
    EXPECT_TRUE(reassembly.process(requestframes::wrapper(first, 41)).empty());
    EXPECT_EQ(device()->GetProcessorName(), "Slow");
    std::vector<FrameWrapperPtr> queued = reassembly.process(requestframes::wrapper(second, 41));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(syncOf(queued[0]).op_result(), 1);
    EXPECT_EQ(device()->GetProcessorName(), "Fast");
}

}  // namespace

}  // namespace prc_set_test
