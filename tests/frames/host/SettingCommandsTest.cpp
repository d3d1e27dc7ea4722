// The host setting commands: length checks, network and name, vsync,
// frequency multiplication, net-port groups, front panel and flash tunnel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "core/networkUtils.h"
#include "device/CDeviceBase.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/DetectAnswers.h"
#include "platform/Platform.h"
#include "storage/CSaveParam.h"
#include "vprotocal/protobuf/DetectAnswer.pb.h"

namespace setting_commands_test {

using hosttest::Bytes;
using settingtest::handle;

namespace {

const auto& g_settingCommandsHome = TestHome::path();

CBasicData* basic()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

CSecurityData* security()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getSecurityData();
}

// Output ports 0 to 3 on one present output board.
void removeSlot9()
{
    while (CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(9, 0) == 1) {
    }
}

void addOutputPorts()
{
    removeSlot9();
    auto* board = static_cast<COutputBoardSimulator*>(
        CDeviceSimulator::getInstance()->createSubBoardSimulator(9, 128, EBoardSet_VideoOutputBoard, 1).get());
    for (uint8_t i = 0; i < 4; ++i) {
        board->createOutputPortSimulator(130, i, 0xFF, 0);
    }
    // One chip entry.
    RecordBuilder record(kBoardInfoChipEnd, 9, 128, true, 0);
    tagSBoardInfo info = record.view();
    board->update(&info);
}

bool allOnes(const void* field, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(field);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0x01; });
}

tagSNetportGroup netportGroup(size_t index)
{
    tagSNetportGroups groups;
    basic()->GetNetPortGroups(groups);
    return groups.groups[index];
}

// A group-text entry that gives group 1 an empty text.
Bytes emptyTextOfGroup1()
{
    Bytes entry(sizeof(tagSNetportGroupText), 0);
    entry[0] = 1;
    return entry;
}

bool queuesFrames(const settingtest::SentFrames& sent) { return sent.total() > 0; }

// Login not required: the login settings are taken from any connection.
void loginTakesSettings() { security()->SetDeviceLoginFlag(0); }

struct SMinimum {
    uint16_t command;
    uint8_t sub;
    size_t minimum;
    const char* cls;
    // True once the full length took effect: the field the command sets,
    // read back, or the FPGA frames it queues.
    std::function<bool(const settingtest::SentFrames&)> applied;
    // Gives the field a value the command changes.
    std::function<void()> prepare = [] {};
    // The data begins with these bytes, the rest are 0x01.
    Bytes head = {};
};

const SMinimum kMinimums[] = {
    {0x0010, 0x00, 32, "CHostToArmFrame001000",
     [](const auto&) {
         const tagSNetworkSetting stored = basic()->GetDeviceNetWork();
         return allOnes(&stored, sizeof(stored));
     },
     [] { basic()->SetDeviceNetwork(tagSNetworkSetting{}); }},
    {0x0011, 0x00, 64, "CHostToArmFrame001100", [](const auto&) { return allOnes(basic()->GetDeviceName().name, 64); },
     [] { basic()->SetDeviceName(tagSDeviceName{}); }},
    {0x0012, 0x00, 16, "CHostToArmFrame001200",
     [](const auto&) { return security()->GetDeviceUserAccountPassword().bNeedLogIn == 1; }, loginTakesSettings},
    {0x0013, 0x00, 64, "CHostToArmFrame001300",
     [](const auto&) {
         const tagSDeviceUserAccountPassword login = security()->GetDeviceUserAccountPassword();
         return allOnes(login.account, sizeof(login.account)) && allOnes(login.password, sizeof(login.password));
     },
     [] {
         loginTakesSettings();
         const Bytes zeros(CSecurityData::kAccountSize, 0);
         security()->SetDeviceUserAccountPassword(zeros.data(), CSecurityData::kAccountSize, zeros.data(),
                                                  CSecurityData::kPasswordSize);
     }},
    {0x0014, 0x00, 64, "CHostToArmFrame001400", [](const auto&) { return security()->IsLoginVerified(); },
     [] {
         // The account and password the command's data carries, not yet checked.
         loginTakesSettings();
         const Bytes ones(CSecurityData::kAccountSize, 0x01);
         security()->SetDeviceUserAccountPassword(ones.data(), CSecurityData::kAccountSize, ones.data(),
                                                  CSecurityData::kPasswordSize);
         security()->VerifyDeviceUserAccountPassword(nullptr, 0, nullptr, 0);
     }},
    {0x0016, 0x00, 7, "CHostToArmFrame001600",
     [](const auto&) {
         const tagSCurrentTime time = security()->GetCurrentTime();
         return allOnes(&time, sizeof(time));
     },
     [] {
         tagSCurrentTime time;
         security()->SetCurrentTime(time, 0);
     }},
    {0x001f, 0x00, 1, "CHostToArmFrame001f00", [](const auto&) { return basic()->GetEnableCaliScreen() == 1; },
     [] { basic()->EnableCaliScreen(0); }},
    {0x0030, 0x00, 1, "CHostToArmFrame003000", queuesFrames},
    {0x0031, 0x00, 6, "CHostToArmFrame003100", queuesFrames},
    {0x0032, 0x00, 4, "CHostToArmFrame003200", queuesFrames},
    {0x0033, 0x01, 4, "CHostToArmFrame003301", queuesFrames},
    {0x0034, 0x01, 1, "CHostToArmFrame003401", queuesFrames},
    {0x0034, 0x02, 1, "CHostToArmFrame003402", queuesFrames},
    {0x0034, 0x03, 1, "CHostToArmFrame003403", queuesFrames},
    {0x0034, 0x04, 1, "CHostToArmFrame003404", queuesFrames},
    {0x0034, 0x05, 1, "CHostToArmFrame003405", queuesFrames},
    {0x0034, 0x06, 2, "CHostToArmFrame003406", queuesFrames},
    {0x0034, 0x07, 7, "CHostToArmFrame003407", queuesFrames},
    {0x0034, 0x08, 9, "CHostToArmFrame003408", queuesFrames},
    // Chip type 1: the front panel's key only.
    {0x0041, 0x00, 22, "CHostToArmFrame004100",
     [](const auto&) {
         const auto front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
         return front->GetSlot() == 248 && front->GetBoardType() == 248 &&
                front->getBoardSet() == EBoardSet_FrontBoard && front->isBoardValid();
     },
     [] { CDeviceSimulator::getInstance()->getFrontPanelSimulator(0)->SetBoardKey(0, 0, 0, 0); }},
    {0x0051, 0x00, 4, "CHostToArmFrame005100", queuesFrames},
    {0x0054, 0x00, 1, "CHostToArmFrame005400", [](const auto&) { return (basic()->GetVpMiscellaneous() & 1) == 1; },
     [] { basic()->EnableLayout(0); }},
    {0x0056, 0x00, 2, "CHostToArmFrame005600", queuesFrames},
    {0x0057, 0x00, 1, "CHostToArmFrame005700",
     [](const auto&) {
         tagSNetportGroups groups;
         basic()->GetNetPortGroups(groups);
         return groups.enable == 1;
     },
     [] { basic()->EnableNetportGroup(0); }},
    // The group commands: one entry, for group 1.
    {0x0058, 0x00, 546, "CHostToArmFrame005800", [](const auto&) { return allOnes(netportGroup(1).name, 32); },
     [] { basic()->SetNetportGroupName(1, emptyTextOfGroup1().data()); }, {1, 0, 1, 0}},
    {0x0059, 0x00, 546, "CHostToArmFrame005900", [](const auto&) { return allOnes(netportGroup(1).content, 32); },
     [] { basic()->SetNetportGroupContent(1, emptyTextOfGroup1().data()); }, {1, 0, 1, 0}},
    {0x005a, 0x00, 66, "CHostToArmFrame005a00", [](const auto&) { return netportGroup(1).brightness == 0x0101; },
     [] {
         const Bytes fullBright = {1, 0, 0x10, 0x27};
         basic()->SetNetportGroupBright(1, fullBright.data());
     },
     {1, 0, 1, 0}},
    {0x005c, 0x00, 1, "CHostToArmFrame005c00", queuesFrames},
    // The interval goes to the output boards' chips only.
    {0x005d, 0x00, 2, "CHostToArmFrame005d00",
     [](const settingtest::SentFrames& sent) {
         const auto frames = sent.by("setRcvFrameInterval");
         return std::any_of(frames.begin(), frames.end(), [](const auto& w) {
             const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
             return w->data[at + 21] == 0x01 && w->data[at + 22] == 0x01;
         });
     },
     addOutputPorts},
};

TEST(SettingCommandLength, OneByteShortGivesOnlyTheErrorLineAndTheMinimumIsApplied)
{
    (void)g_settingCommandsHome;
    CMiravoBase::getInstance();
    for (const SMinimum& c : kMinimums) {
        SCOPED_TRACE(c.cls);
        c.prepare();
        Bytes data(c.minimum, 0x01);
        std::copy(c.head.begin(), c.head.end(), data.begin());
        settingtest::SentFrames sent;
        ASSERT_FALSE(c.applied(sent)) << "the field already holds the value";
        {
            LogCapture log;
            EXPECT_TRUE(handle(c.command, c.sub, Bytes(data.begin(), data.end() - 1)).empty());
            EXPECT_EQ(settingtest::handlerLines(log.lines()), (std::vector<std::string>{std::string(c.cls) + " bufferSize is over"}));
            EXPECT_EQ(sent.total(), 0u);
            EXPECT_FALSE(c.applied(sent)) << "the short data changed nothing";
        }
        LogCapture log;
        EXPECT_TRUE(handle(c.command, c.sub, data).empty());
        EXPECT_EQ(log.count("bufferSize is over"), 0u);
        EXPECT_TRUE(c.applied(sent)) << "the minimum is applied";
        removeSlot9();
    }
}

TEST(SettingCommandLength, FlashTunnelStaysSilent)
{
    LogCapture log;
    Bytes short53(53, 0);
    short53[2] = 0x80;
    EXPECT_TRUE(handle(0x009e, 0x01, short53).empty());
    EXPECT_TRUE(settingtest::handlerLines(log.lines()).empty());
}

Bytes networkData(uint8_t dhcp, Bytes ip, Bytes mask, Bytes gateway, uint16_t port)
{
    Bytes data(32, 0);
    data[0] = dhcp;
    std::copy(ip.begin(), ip.end(), data.begin() + 1);
    std::copy(mask.begin(), mask.end(), data.begin() + 5);
    std::copy(gateway.begin(), gateway.end(), data.begin() + 9);
    data[13] = static_cast<uint8_t>(port);
    data[14] = static_cast<uint8_t>(port >> 8);
    data[20] = 0xAB;  // kept as received
    return data;
}

size_t intentsSent()
{
    size_t n = 0;
    for (const auto& call : platform::desktop::Calls()) {
        if (call.kind == "exec" && !call.args.empty() && call.args[0] == "am") {
            ++n;
        }
    }
    return n;
}

TEST(NetworkCommand, SettingSentTwiceSavesAndAppliesOnceAndReadsBack)
{
    CMiravoBase::getInstance();
    CConfigure configure;
    std::filesystem::remove(configure.getSaveParamPath());
    std::filesystem::remove(configure.getSaveParamPathBackup());
    platform::desktop::ClearCalls();
    const Bytes data = networkData(0, {127, 0, 0, 1}, {255, 255, 255, 0}, {127, 0, 0, 254}, 9999);
    {
        LogCapture log;
        handle(0x0010, 0, data);
        EXPECT_EQ(log.count("bDHCP=0, port=9999,ip=127.0.0.1,gate=127.0.0.254,mask=255.255.255.0"), 1u);
    }
    handle(0x0010, 0, data);
    EXPECT_EQ(intentsSent(), 1u);

    // The device model holds the first octet in the top byte.
    const SNetworkControl control = device()->GetNetworkControl();
    EXPECT_FALSE(control.bDHCP);
    EXPECT_EQ(control.uiIPAddress, 0x7F000001u);
    EXPECT_EQ(control.uiSubnetMask, 0xFFFFFF00u);
    EXPECT_EQ(control.uiDefaultGateway, 0x7F0000FEu);
    // The processor's status answer (1,2) shows the address as sent.
    DetectAnswer::AnswerDetectStatusInfo answer;
    detectanswers::FillStatusInfo(*CMiravoBase::getInstance()->getHelper(), answer);
    EXPECT_EQ(static_cast<uint32_t>(answer.network_param().ip_address()), 0x7F000001u);
    // The 32 bytes stay as received.
    const tagSNetworkSetting stored = basic()->GetDeviceNetWork();
    EXPECT_EQ(0, std::memcmp(&stored, data.data(), 32));

    // One file written; it is JSON and LoadParam reads it back.
    const bool first = std::filesystem::exists(configure.getSaveParamPath());
    const bool second = std::filesystem::exists(configure.getSaveParamPathBackup());
    ASSERT_NE(first, second);
    const std::string path = first ? configure.getSaveParamPath() : configure.getSaveParamPathBackup();
    EXPECT_EQ(std::system(("python3 -m json.tool '" + path + "' > /dev/null").c_str()), 0);
    tagSNetworkSetting other = stored;
    other.ip[0] = 10;
    basic()->SetDeviceNetwork(other);
    ASSERT_TRUE(CSaveParam::getInstance()->LoadParam());
    const tagSNetworkSetting loaded = basic()->GetDeviceNetWork();
    EXPECT_EQ(Bytes(loaded.ip, loaded.ip + 4), (Bytes{127, 0, 0, 1}));
    EXPECT_EQ(Bytes(loaded.gateway, loaded.gateway + 4), (Bytes{127, 0, 0, 254}));

    // A changed setting goes to the other file, with the larger count.
    handle(0x0010, 0, networkData(1, {127, 0, 0, 2}, {255, 0, 0, 0}, {127, 0, 0, 1}, 9999));
    EXPECT_EQ(intentsSent(), 2u);
    EXPECT_TRUE(std::filesystem::exists(configure.getSaveParamPath()));
    EXPECT_TRUE(std::filesystem::exists(configure.getSaveParamPathBackup()));
    basic()->SetDeviceNetwork(other);
    ASSERT_TRUE(CSaveParam::getInstance()->LoadParam());
    EXPECT_EQ(basic()->GetDeviceNetWork().ip[3], 2);
    EXPECT_EQ(basic()->GetDeviceNetWork().dhcp, 1);
}

// Oversize data through the intake, in a TCP frame and in a datagram: the
// first 32 bytes are the setting and its log line shows the port.
TEST(NetworkCommand, OversizeDataOverTcpAndUdpTakesTheFirst32Bytes)
{
    CMiravoBase::getInstance();
    Bytes data = networkData(0, {127, 0, 0, 3}, {255, 255, 0, 0}, {127, 0, 0, 9}, 10007);
    data.resize(300, 0xEE);
    for (const auto& request : {hosttest::frame(0x0010, 0, data), hosttest::datagram(0x0010, 0, data)}) {
        SCOPED_TRACE(request->fd);
        LogCapture log;
        EXPECT_TRUE(hosttest::run(request).empty());
        EXPECT_EQ(log.count("bDHCP=0, port=10007,ip=127.0.0.3,gate=127.0.0.9,mask=255.255.0.0"), 1u);
        const tagSNetworkSetting stored = basic()->GetDeviceNetWork();
        EXPECT_EQ(0, std::memcmp(&stored, data.data(), 32));
    }
}

TEST(NetworkCommand, SaveSurvivesANameThatIsNotText)
{
    tagSDeviceName name;
    const uint8_t bytes[] = {'A', 0xFF, 0xFE, '"', '\\', 'B'};
    std::memcpy(name.name, bytes, sizeof(bytes));
    basic()->SetDeviceName(name);
    ASSERT_TRUE(CSaveParam::getInstance()->SaveParam());
    CConfigure configure;
    for (const auto& path : {configure.getSaveParamPath(), configure.getSaveParamPathBackup()}) {
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(std::system(("python3 -m json.tool '" + path + "' > /dev/null").c_str()), 0) << path;
        }
    }
    EXPECT_TRUE(CSaveParam::getInstance()->LoadParam());
}

TEST(NameCommand, FullFieldIsStoredWholeAndLoggedEscaped)
{
    CMiravoBase::getInstance();
    Bytes data(64, 'n');
    data[0] = '\n';
    LogCapture log;
    handle(0x0011, 0, data);
    EXPECT_EQ(log.count("name=\\x0a" + std::string(63, 'n')), 1u);
    const tagSDeviceName stored = basic()->GetDeviceName();
    EXPECT_EQ(Bytes(stored.name, stored.name + 64), data);
    // The translator copies it into the device model.
    EXPECT_EQ(device()->GetProcessorName().size(), 64u);
}

// The vsync frames that went to the back board.
size_t backBoardVsyncFrames(const settingtest::SentFrames& sent)
{
    size_t n = 0;
    for (const auto& w : sent.by("setVsync")) {
        n += w->slot == CArmToFpgaFrame::kAllSlot ? 1 : 0;
    }
    return n;
}

TEST(VsyncCommands, EverySettingSendsTheVsyncStateAndTheIntervalReadsBack)
{
    settingtest::SentFrames sent;
    handle(0x0030, 0, {1});
    handle(0x0030, 0, {1});
    EXPECT_EQ(backBoardVsyncFrames(sent), 2u);
    EXPECT_EQ(+basic()->GetVsyncInfo().mode, 1);

    handle(0x0031, 0, {0x05, 0x00, 0x11, 0x02, 0x03, 0x04});
    const tagSVsyncInfoVsyncSource source = basic()->GetVsyncInfo().source;
    EXPECT_EQ(+source.slot, 5);
    EXPECT_EQ(+source.boardType, 0x11);
    EXPECT_EQ(+source.portIdx, 4);

    {
        LogCapture log;
        handle(0x0032, 0, {0x70, 0x17, 0x00, 0x00});
        EXPECT_EQ(log.count("frameInterval=6000"), 1u);
    }
    EXPECT_FLOAT_EQ(+basic()->GetVsyncInfo().frameInterval, 60.0f);
    // Block 0x66 of the status read-back reports the interval times 100.
    CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    Bytes request(0x16, 0);
    request[6] = 0x66;
    FrameList answers = hosttest::run(hosttest::frame(0x0001, 0, request));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(hosttest::u32(hosttest::bytesOf(*answers[0]), 8 + 37), 6000u);

    handle(0x0033, 1, {0x10, 0x27, 0x00, 0x00});
    EXPECT_EQ(+basic()->GetVsyncInfo().phase, 10000u);
    EXPECT_EQ(backBoardVsyncFrames(sent), 5u);
}

TEST(VsyncCommands, CalibrationScreenSendsShutterSyncOnlyOnAChange)
{
    // While another program holds the link the shutter sync only logs its refusal.
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    LogCapture log;
    const uint8_t current = basic()->GetEnableCaliScreen();
    handle(0x001f, 0, {current});
    EXPECT_EQ(log.count("setShutterSync send failed,other software exist"), 0u);
    handle(0x001f, 0, {static_cast<uint8_t>(current == 0 ? 1 : 0)});
    EXPECT_EQ(log.count("setShutterSync send failed,other software exist"), 1u);
    CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
}

// Batches of areas and layout that a handler queued: their end markers.
size_t areaBatches(const LogCapture& log) { return log.count("setBatchEnd_ex cmdBuf.frameInterval = "); }

TEST(FreqMultCommands, ChangesSendOnceWithTheirAreas)
{
    settingtest::SentFrames sent;
    {
        LogCapture log;
        handle(0x0034, 0x01, {1});
        handle(0x0034, 0x01, {1});
        EXPECT_EQ(sent.by("setFreqMultParam").size(), 1u);
        EXPECT_EQ(areaBatches(log), 1u);
    }
    {
        LogCapture log;
        handle(0x0034, 0x02, {3});
        EXPECT_EQ(sent.by("setFreqMultParam").size(), 2u);
        EXPECT_EQ(areaBatches(log), 0u) << "the mode sends the parameters only";
    }
    {
        LogCapture log;
        handle(0x0034, 0x07, {0x03, 0xFF, 0x00, 0x00, 0x01, 0x10, 0x00});
        EXPECT_EQ(log.count("idx=3,r=255,g=256,b=16"), 1u);
        EXPECT_EQ(areaBatches(log), 1u);
    }
    const tagSFreqMultInfo info = basic()->GetFreqMultInfo();
    EXPECT_EQ(+info.rgb[3].r, 255);
    EXPECT_EQ(+info.rgb[3].g, 256);
    EXPECT_EQ(+info.rgb[3].b, 16);
    {
        LogCapture log;
        handle(0x0034, 0x06, {10, 5});
        EXPECT_EQ(log.count("idx=10,content=5"), 1u);
        EXPECT_EQ(areaBatches(log), 0u);
        handle(0x0034, 0x08, {2, 1, 0, 0, 0, 2, 0, 0, 0});
        EXPECT_EQ(areaBatches(log), 1u);
    }
    EXPECT_EQ(+basic()->GetFreqMultInfo().coordinate[2].y, 2u);
    EXPECT_EQ(sent.by("setFreqMultParam").size(), 2u) << "per-frame settings send only their areas";
    // Later cases of the program read the multiplication off.
    basic()->EnableFreqMult(0);
}

Bytes groupEntries(uint16_t count, const std::vector<std::pair<uint16_t, Bytes>>& entries)
{
    Bytes data(546, 0);
    data[0] = static_cast<uint8_t>(count);
    data[1] = static_cast<uint8_t>(count >> 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        data[2 + 34 * i] = static_cast<uint8_t>(entries[i].first);
        data[3 + 34 * i] = static_cast<uint8_t>(entries[i].first >> 8);
        std::copy(entries[i].second.begin(), entries[i].second.end(), data.begin() + 4 + 34 * i);
    }
    return data;
}

TEST(NetportGroupCommands, MembersTakeTheirGroupsBrightness)
{
    CMiravoBase::getInstance();
    addOutputPorts();
    // Earlier cases of the program may have left the groups enabled.
    basic()->EnableNetportGroup(0);
    settingtest::SentFrames sent;
    {
        LogCapture log;
        handle(0x0059, 0, groupEntries(1, {{2, {0x05}}}));
        EXPECT_EQ(log.count("groupCnt=1"), 1u);
        EXPECT_EQ(log.count("groupIdx=2"), 1u);
        EXPECT_EQ(log.count(" 0x00:  05 00"), 1u);
        EXPECT_EQ(log.count(" 0x01:  00 00"), 1u);
    }
    Bytes bright(66, 0);
    bright[0] = 1;
    bright[2] = 2;
    bright[4] = 0x88;
    bright[5] = 0x13;  // 5000
    handle(0x005a, 0, bright);
    handle(0x0057, 0, {1});
    // One frame per call for the board's one chip entry; port 0 at half brightness.
    const auto frames = sent.by("setNetportBright");
    ASSERT_EQ(frames.size(), 3u);
    const size_t at = frames.back()->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
    EXPECT_EQ(frames.back()->data[at + 16], 0x80);
    EXPECT_EQ(frames.back()->data[at + 22], 127);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    EXPECT_EQ(model->getOutputPortSimulator(0, 1)->GetBright(), 5000);
    EXPECT_EQ(model->getOutputPortSimulator(2, 1)->GetBright(), 5000);
    EXPECT_NE(model->getOutputPortSimulator(1, 1)->GetBright(), 5000);

    // An index above 15 ends the walk before anything changed.
    tagSNetportGroups before;
    basic()->GetNetPortGroups(before);
    sent.clear();
    handle(0x0058, 0, groupEntries(2, {{16, {'x'}}, {1, {'y'}}}));
    handle(0x0059, 0, groupEntries(0, {{1, {0xFF}}}));
    tagSNetportGroups after;
    basic()->GetNetPortGroups(after);
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(before)));
    EXPECT_TRUE(sent.by("setNetportBright").empty());
    removeSlot9();
}

TEST(OutputCommands, LayoutAutoBrightAndBitWidth)
{
    CMiravoBase::getInstance();
    basic()->EnableLayout(0);
    {
        LogCapture log;
        handle(0x0054, 0, {0x03});
        EXPECT_EQ(log.count("enable=1"), 1u);
        EXPECT_EQ(areaBatches(log), 1u);
    }
    EXPECT_EQ(basic()->GetVpMiscellaneous() & 1, 1);
    settingtest::SentFrames sent;
    handle(0x0056, 0, {1, 80});
    handle(0x0056, 0, {1, 80});
    const auto bright = sent.by("setAutoBright");
    ASSERT_EQ(bright.size(), 2u);
    EXPECT_EQ(basic()->GetAutoBright(), 0x5001);
    const size_t at = bright.back()->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
    EXPECT_EQ(bright.back()->data[at + 16], 0x58);
    EXPECT_EQ(bright.back()->data[at + 21], 0x01);
    EXPECT_EQ(bright.back()->data[at + 22], 0x50);

    const uint8_t width = static_cast<uint8_t>(basic()->GetVpMiscellaneous() >> 8);
    handle(0x005c, 0, {width});
    EXPECT_TRUE(sent.by("setOutputBitWidth").empty());
    handle(0x005c, 0, {static_cast<uint8_t>(width + 1)});
    const auto bitWidth = sent.by("setOutputBitWidth");
    ASSERT_FALSE(bitWidth.empty());
    EXPECT_EQ(bitWidth.front()->data[at + 16], 0x2c);
    EXPECT_EQ(bitWidth.front()->data[at + 19], 0);
    EXPECT_EQ(bitWidth.front()->data[at + 20], width + 1);

    // The interval goes to each chip of every output board type: the one
    // board's one chip entry here.
    addOutputPorts();
    handle(0x005d, 0, {0x3C, 0x00});
    const auto interval = sent.by("setRcvFrameInterval");
    ASSERT_EQ(interval.size(), 1u);
    EXPECT_EQ(interval.front()->data[at + 16], 0x3b);
    EXPECT_EQ(interval.front()->data[at + 21], 60);
    EXPECT_EQ(interval.front()->data[at + 22], 0);
    handle(0x005e, 0, {});
    const auto reset = sent.by("setResetErrorRate");
    ASSERT_FALSE(reset.empty());
    EXPECT_EQ(reset.front()->slot, CArmToFpgaFrame::kAllSlot);
    EXPECT_EQ(reset.front()->data[at + 16], 0x3c);
    removeSlot9();
}

Bytes versionReport(uint8_t chipType, uint8_t chipIdx, uint16_t svn)
{
    Bytes data(22, 0);
    data[0] = chipType;
    data[1] = chipIdx;
    data[7] = 1;
    data[8] = 2;
    data[9] = static_cast<uint8_t>(svn);
    data[10] = static_cast<uint8_t>(svn >> 8);
    data[21] = 0x77;
    return data;
}

TEST(FrontPanelVersion, LatestRecordPerChipIsKept)
{
    std::shared_ptr<CFrontPanelSimulator> front = CDeviceSimulator::getInstance()->getFrontPanelSimulator(0);
    ASSERT_NE(front, nullptr);
    {
        LogCapture log;
        handle(0x0041, 0, versionReport(1, 0, 300));
        EXPECT_EQ(log.count("CHostToArmFrame004100: chipType=1 flag=0 mianVer=1 subVer=2 svn=300"), 1u);
        EXPECT_EQ(log.count("SetChipVersionInfo called"), 0u);
    }
    EXPECT_EQ(front->getBoardSet(), EBoardSet_FrontBoard);
    EXPECT_EQ(front->GetSlot(), 248);
    EXPECT_EQ(front->GetBoardType(), 248);
    EXPECT_TRUE(front->isBoardValid());
    EXPECT_EQ(basic()->GetVpBasicRealTimeChangeFlag() & (1u << 11), 0u);
    const uint16_t records[][3] = {{0, 300, 1}, {0, 301, 1}, {1, 300, 2}};
    for (const auto& r : records) {
        LogCapture log;
        handle(0x0041, 0, versionReport(2, static_cast<uint8_t>(r[0]), r[1]));
        EXPECT_EQ(log.count("CFrontPanelSimulator SetChipVersionInfo called: " + std::to_string(r[2])), 1u);
    }
    const tagSEachFpgaVersion* kept = front->GetChipVersionInfo(2, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(+kept->svn, 301);
    EXPECT_EQ(+kept->reserved[9], 0);
    EXPECT_NE(basic()->GetVpBasicRealTimeChangeFlag() & (1u << 11), 0u);
}

TEST(FlashTunnel, CommandLayoutAndLimits)
{
    Bytes packet(1477);
    for (size_t i = 0; i < packet.size(); ++i) {
        packet[i] = static_cast<uint8_t>(i);
    }
    auto cmd = CArmToFpgaFrame::opFlashCmd(0xFFFF, 0x80, 5, 0x21, 0x11223344, 0x55667788, 0x99AABBCC, 16,
                                           packet.data());
    ASSERT_TRUE(cmd.has_value());
    const Bytes payload(cmd->payload, cmd->payload + cmd->length);
    ASSERT_EQ(payload.size(), 76u);
    Bytes expected(76, 0);
    expected[0] = 0x01;
    expected[1] = 0xFF;
    expected[2] = 0xFF;
    expected[6] = 0x80;
    expected[14] = 60;
    expected[16] = 0x9E;
    expected[17] = 0x06;
    expected[18] = 0x21;
    const Bytes words = {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0, 0, 0, 0, 0xCC, 0xBB, 0xAA, 0x99};
    std::copy(words.begin(), words.end(), expected.begin() + 22);
    expected[58] = 16;
    std::copy(packet.begin(), packet.begin() + 16, expected.begin() + 60);
    EXPECT_EQ(payload, expected);
    EXPECT_EQ(cmd->slot, 0xFFFF);
    EXPECT_EQ(cmd->boardType, 0x80);
    EXPECT_EQ(cmd->transport, 0u);

    const uint8_t codes[] = {0, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x09, 0};
    for (uint8_t op = 0; op <= 8; ++op) {
        EXPECT_EQ(CArmToFpgaFrame::opFlashCmd(0xFFFF, 0x80, op, 0, 0, 0, 0, 0, nullptr)->payload[17], codes[op]);
    }
    EXPECT_EQ(CArmToFpgaFrame::opFlashCmd(0xFFFF, 0x80, 1, 0, 0, 0, 0, 1476, packet.data())->length, 1536);
    EXPECT_FALSE(CArmToFpgaFrame::opFlashCmd(0xFFFF, 0x80, 1, 0, 0, 0, 0, 1477, packet.data()).has_value());

    LogCapture log;
    EXPECT_FALSE(CArmToFpgaFrame::opFlashCmd(7, 0x80, 3, 0, 0, 0, 0, 4, packet.data()).has_value());
    EXPECT_EQ(log.count("can't find SubBoard:slot 7 type 128"), 1u);
    CDeviceSimulator::getInstance()->createSubBoardSimulator(7, 0x80, EBoardSet_VideoOutputBoard, 1);
    auto present = CArmToFpgaFrame::opFlashCmd(7, 0x80, 3, 0, 0, 0, 0, 4, packet.data());
    ASSERT_TRUE(present.has_value());
    EXPECT_EQ(hosttest::u16(Bytes(present->payload, present->payload + 3), 1), 7);
}

}  // namespace

}  // namespace setting_commands_test
