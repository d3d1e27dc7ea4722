#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/DealNetWorkValidityThread.h"
#include "core/BaseEvent.h"
#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/networkUtils.h"
#include "service/CenterManager.h"
#include "service/NetWorkConfig.h"
#include "service/ParamInitWorker.h"
#include "service/ThreadManager.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/Platform.h"

namespace {

std::vector<platform::SPlatformCall> callsOf(const std::string& kind)
{
    std::vector<platform::SPlatformCall> out;
    for (const auto& call : platform::desktop::Calls()) {
        if (call.kind == kind) {
            out.push_back(call);
        }
    }
    return out;
}

void setQuillet(bool running)
{
    platform::SCommandResult result;
    result.exitStatus = running ? 0 : 1;
    platform::desktop::SetCommandResult("ps -e |grep com.vantrel.quillet", result);
}

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        platform::desktop::Reset();
        CNetWorkConfig::Reset();
    }
    void TearDown() override
    {
        CNetWorkConfig::SetAppPolls(CNetWorkConfig::kAppPolls, CNetWorkConfig::kAppPollInterval);
        platform::desktop::Reset();
    }
};

}  // namespace

TEST_F(NetworkTest, AddressTextBothWays)
{
    tagUIPV4 ip{{192, 168, 0, 10}};
    EXPECT_EQ(CNetworkUtils::transIPNumToString(ip), "192.168.0.10");
    struct Case {
        const char* text;
        uint8_t octets[4];
    };
    const Case cases[] = {
        {"192.168.0.10", {192, 168, 0, 10}},
        {"10.1", {10, 1, 0, 0}},
        {"300.1.x.7abc", {44, 1, 0, 7}},
        {"", {0, 0, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        tagUIPV4 got = CNetworkUtils::transStringToIPNum(c.text);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got.octet[i], c.octets[i]) << c.text << " octet " << i;
        }
    }
}

TEST_F(NetworkTest, MacText)
{
    const uint8_t mac[6] = {0x00, 0x1a, 0xB2, 0x03, 0xff, 0x10};
    EXPECT_EQ(CNetworkUtils::transMACAddr(mac, 6, false), "001ab203ff10");
    EXPECT_EQ(CNetworkUtils::transMACAddr(mac, 6, true), "00-1a-b2-03-ff-10");
    EXPECT_EQ(CNetworkUtils::transMACAddr(nullptr, 6, true), "");
    EXPECT_EQ(CNetworkUtils::transMACAddr(mac, 0, true), "");
}

TEST_F(NetworkTest, InterfaceStates)
{
    platform::SInterfaceQuery down;
    down.flags = 0;
    platform::desktop::SetInterface("eth1", down);
    tagSNetworkState state;
    state.ip[0] = 9;
    EXPECT_TRUE(CNetworkUtils::getNetworkState(state, "eth1"));
    EXPECT_EQ(state.ip[0], 9);
    tagSNetworkState mapped;
    EXPECT_FALSE(CNetworkUtils::getMappedState("eth1", mapped));

    platform::SInterfaceQuery up;
    up.flags = platform::kIfUp | platform::kIfRunning;
    up.ipv4 = {10, 0, 0, 5};
    platform::desktop::SetInterface("eth2", up);
    tagSNetworkState upState;
    EXPECT_TRUE(CNetworkUtils::getNetworkState(upState, "eth2"));
    EXPECT_EQ(upState.running, 1);
    EXPECT_EQ(upState.ip[3], 5);
    ASSERT_TRUE(CNetworkUtils::getMappedState("eth2", mapped));
    EXPECT_EQ(mapped.ip[0], 10);

    platform::SInterfaceQuery noAddress = up;
    noAddress.addressRead = false;
    platform::desktop::SetInterface("eth3", noAddress);
    tagSNetworkState bad;
    EXPECT_FALSE(CNetworkUtils::getNetworkState(bad, "eth3"));
    EXPECT_FALSE(CNetworkUtils::getNetworkState(bad, "missing0"));

    platform::desktop::ClearCalls();
    EXPECT_FALSE(CNetworkUtils::getNetworkState(bad, "abcdefghijklmnop"));
    EXPECT_TRUE(callsOf("ifquery").empty());
}

TEST_F(NetworkTest, BroadcastArguments)
{
    tagSNetworkSetting setting;
    setting.dhcp = 1;
    uint8_t ip[4] = {192, 168, 1, 20}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 1, 1};
    std::copy(ip, ip + 4, setting.ip);
    std::copy(mask, mask + 4, setting.mask);
    std::copy(gw, gw + 4, setting.gateway);
    CNetworkUtils::SetIpAddress(setting, "eth0");
    auto exec = callsOf("exec");
    ASSERT_EQ(exec.size(), 1u);
    const std::vector<std::string> expected{
        "am", "broadcast", "-a", "com.vantrel.intent.action.CONFIG", "--es", "lan.enable", "1", "--es",
        "lan.ethPath", "eth0", "--es", "lan.mode", "dhcp", "--es", "lan.static.ip", "192.168.1.20", "--es",
        "lan.static.netmask", "255.255.255.0", "--es", "lan.static.gateway", "192.168.1.1", "--es",
        "lan.static.dns1", CNetworkUtils::s_dns1, "--es", "lan.static.dns2", CNetworkUtils::s_dns2};
    EXPECT_EQ(exec[0].args, expected);
    setting.dhcp = 0;
    EXPECT_EQ(CNetworkUtils::buildConfigIntent(setting, "eth0")[12], "static");
}

TEST_F(NetworkTest, UnsafeValuesSendNothing)
{
    tagSNetworkSetting setting;
    const char* names[] = {"", "eth0;reboot", "eth 0", "abcdefghijklmnop", "a/b"};
    for (const char* name : names) {
        CNetworkUtils::SetIpAddress(setting, name);
    }
    std::string saved = CNetworkUtils::s_dns1;
    const char* dns[] = {"8.8.8", "8.8.8.8 --es x", "256.1.1.1", "1..1.1", ""};
    for (const char* value : dns) {
        CNetworkUtils::s_dns1 = value;
        CNetworkUtils::SetIpAddress(setting, "eth0");
    }
    CNetworkUtils::s_dns1 = saved;
    EXPECT_TRUE(callsOf("exec").empty());
    EXPECT_TRUE(CNetworkUtils::isDottedIPv4("8.8.4.4"));
}

TEST_F(NetworkTest, LanSettingOnlyWhileAppRuns)
{
    setQuillet(false);
    EXPECT_FALSE(CNetWorkConfig::SetLanIpAddress(0));
    EXPECT_TRUE(callsOf("exec").empty());
    ASSERT_EQ(callsOf("shell").size(), 1u);
    EXPECT_EQ(callsOf("shell")[0].args[0], "ps -e |grep com.vantrel.quillet");

    setQuillet(true);
    tagSNetworkSetting stored;
    stored.ip[0] = 172;
    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceNetwork(stored);
    EXPECT_TRUE(CNetWorkConfig::SetLanIpAddress(0));
    auto exec = callsOf("exec");
    ASSERT_EQ(exec.size(), 1u);
    EXPECT_EQ(exec[0].args[15], "172.0.0.0");
}

TEST_F(NetworkTest, CancelledLanConfigurationSendsNothing)
{
    // Without a cancel the app found running is configured after the 1 s
    // wait, and the retry configures after its polls even when the app never
    // comes; once cancelled, a call looks for nothing and sends nothing, and
    // a cancel ends each wait, and the call with it.
    struct Case {
        const char* name;
        bool app;
        bool cancel;
        bool (*call)();
        bool result;
        size_t looks;  // for the app
        size_t sent;
        size_t notRunningLines;
    };
    constexpr int kPolls = 3;
    CNetWorkConfig::SetAppPolls(kPolls, std::chrono::milliseconds(1));
    auto retry = [] { return CNetWorkConfig::ConfigLanIpAddressTry20s(); };
    auto setWaiting = [] { return CNetWorkConfig::SetLanIpAddress(1); };
    auto setAtOnce = [] { return CNetWorkConfig::SetLanIpAddress(0); };
    const Case cases[] = {
        {"retry, app running", true, false, retry, true, 1, 1, 0},
        {"retry, app absent", false, false, retry, false, 1 + kPolls, 1, 1},
        {"set with wait, app running", true, false, setWaiting, true, 1, 1, 0},
        {"cancelled retry, app running", true, true, retry, false, 0, 0, 0},
        {"cancelled retry, app absent", false, true, retry, false, 0, 0, 0},
        {"cancelled set with wait, app running", true, true, setWaiting, false, 0, 0, 0},
        {"cancelled set at once, app running", true, true, setAtOnce, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        platform::desktop::ClearCalls();
        setQuillet(c.app);
        CNetWorkConfig::Reset();
        if (c.cancel) {
            CNetWorkConfig::Cancel();
        }
        LogCapture log;
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(callsOf("shell").size(), c.looks) << c.name;
        EXPECT_EQ(callsOf("exec").size(), c.sent) << c.name;
        EXPECT_EQ(log.count("quillet not running!"), c.notRunningLines) << c.name;
    }
    CNetWorkConfig::Reset();
}

// The service stops while the parameter initialisation runs, with the LAN
// unreadable and the app running: neither the initialisation nor a
// network-validity thread configures anything.
TEST_F(NetworkTest, CancelledParameterInitialisationConfiguresNothing)
{
    setQuillet(true);
    platform::desktop::RemoveInterface("eth0");
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    ASSERT_NE(threads, nullptr);
    threads->init();
    CNetWorkConfig::Cancel();
    platform::desktop::ClearCalls();
    LogCapture log;
    CParamInitWorker().process(std::make_shared<CBaseEvent>(AppEventType_ParamInit, nullptr));
    EXPECT_EQ(log.count("SetDeviceParamReady ready"), 1u);
    CDealNetWorkValidityThread* watcher = threads->getDealNetWorkValidityThread();
    ASSERT_NE(watcher, nullptr);
    const bool started = watcher->hasThread();
    EXPECT_FALSE(started);
    if (started) {
        // Its repair has begun; the stop cuts its waits, not the repair.
        EXPECT_TRUE(eventwait::until([] { return !callsOf("exec").empty(); }));
    }
    CCenterManager::stopWorkers();
    EXPECT_TRUE(callsOf("exec").empty()) << callsOf("exec").size() << " commands";
    EXPECT_TRUE(callsOf("shell").empty());
    CNetWorkConfig::Reset();
}

TEST_F(NetworkTest, CancelEndsARetryWaitingForTheApp)
{
    setQuillet(false);
    LogCapture log;
    bool result = true;
    const auto started = std::chrono::steady_clock::now();
    std::thread retry([&result] { result = CNetWorkConfig::ConfigLanIpAddressTry20s(); });
    // Polling has begun once the app has been looked for twice.
    EXPECT_TRUE(eventwait::until([] { return callsOf("shell").size() >= 2; }));
    CNetWorkConfig::Cancel();
    retry.join();
    // Far below the 21 s the retry takes when nobody cancels it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(result);
    EXPECT_TRUE(callsOf("exec").empty());
    EXPECT_EQ(log.count("quillet not running!"), 0u);
}

TEST_F(NetworkTest, WatcherRecordsRepairOnly)
{
    setQuillet(true);
    CDealNetWorkValidityThread watcher;
    watcher.checkAndRepair();
    EXPECT_TRUE(callsOf("exec").empty());  // eth0 is up with an address

    platform::desktop::RemoveInterface("eth0");
    watcher.checkAndRepair();
    auto exec = callsOf("exec");
    ASSERT_EQ(exec.size(), 3u);
    EXPECT_EQ(exec[0].args, (std::vector<std::string>{"ifconfig", "eth0", "down"}));
    EXPECT_EQ(exec[1].args, (std::vector<std::string>{"ifconfig", "eth0", "up"}));
    EXPECT_EQ(exec[2].args[1], "broadcast");
}

#include "hardware/HardwareConversions.h"
#include "miravo/CPushLog2Host.h"

TEST_F(NetworkTest, ProcessorNameLine)
{
    tagSDeviceName record;
    const char text[] = "Proc";
    std::copy(text, text + 4, record.name);
    record.name[6] = 'X';  // after an embedded zero byte
    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceName(record);
    platform::SInterfaceQuery up;
    up.flags = platform::kIfUp | platform::kIfRunning;
    up.ipv4 = {192, 168, 0, 10};
    platform::desktop::SetInterface("eth0", up);
    EXPECT_EQ(CPushLog2Host::processorNameLine(), "Registered service: discovered:ProcX//192.168.0.10");
    platform::desktop::RemoveInterface("eth0");
    EXPECT_EQ(CPushLog2Host::processorNameLine(), "Registered service: discovered:ProcX//0.0.0.0");
    tagSDeviceName full;
    std::fill(full.name, full.name + 64, 'a');
    CDeviceSimulator::m_helper.getBasicData()->SetDeviceName(full);
    EXPECT_EQ(CPushLog2Host::processorNameLine(), "Registered service: discovered:" + std::string(64, 'a') + "//0.0.0.0");
}

TEST(SignalTypeNames, Table)
{
    const std::pair<int, const char*> cases[] = {{16, "DVI"}, {17, "HDMI"}, {32, "HDMI"}, {35, "HDMI"}, {18, "SDI"},
                                                 {34, "SDI"}, {33, "DP"},   {36, "ST2110"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TransSignalTypeToString(c.first), c.second) << c.first;
    }
    EXPECT_EQ(TransSignalTypeToString(19), "ErrorType");
}
