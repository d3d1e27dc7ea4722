#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/CurrentInstance.h"
#include "core/EventWait.h"
#include "core/TaskWait.h"
#include "core/DeviceLinks.h"
#include "core/FrameRoute.h"
#include "core/RunLog.h"
#include "core/Worker.h"
#include "core/WorkerManager.h"

namespace {

// The route forwards output frames without looking into them: an opaque
// pointer stands in for one.
std::shared_ptr<COutputBaseFrame> opaqueFrame()
{
    auto holder = std::make_shared<int>(0);
    return std::shared_ptr<COutputBaseFrame>(holder, reinterpret_cast<COutputBaseFrame*>(holder.get()));
}

std::shared_ptr<_stFrameWrapper> frameOf(uint8_t byte)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->setData(&byte, 1);
    return wrapper;
}

class CRecordingRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override { inputs.push_back(wrapper); }
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override { outputs.push_back(wrapper); }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override { outputFrames.push_back(frame); }
    uint64_t getTimeStamp() const override { return 4242; }

    std::vector<std::shared_ptr<_stFrameWrapper>> inputs;
    std::vector<std::shared_ptr<_stFrameWrapper>> outputs;
    std::vector<std::shared_ptr<COutputBaseFrame>> outputFrames;
};

// Removes whatever a test installed, also when it fails half-way.
struct SRouteGuard {
    ~SRouteGuard() { frameroute::install(nullptr); }
};
struct SLinksGuard {
    ~SLinksGuard() { devicelinks::install(nullptr); }
};
struct SRunLogGuard {
    ~SRunLogGuard() { runlog::install({}); }
};

}  // namespace

TEST(FrameRouteHook, FramesBeforeTheRouteAreDroppedThenRouted)
{
    SRouteGuard guard;
    frameroute::install(nullptr);
    auto early = frameOf(1);
    frameroute::sendFrame(early);
    frameroute::sendFrame(opaqueFrame());
    frameroute::takeInputFrame(early);
    EXPECT_EQ(frameroute::timeStamp(), 0u);
    EXPECT_EQ(frameroute::installed(), nullptr);

    CRecordingRoute route;
    frameroute::install(&route);
    EXPECT_EQ(frameroute::installed(), &route);
    EXPECT_TRUE(route.outputs.empty());
    EXPECT_TRUE(route.outputFrames.empty());
    EXPECT_TRUE(route.inputs.empty());

    auto out = frameOf(2);
    auto in = frameOf(3);
    auto queued = opaqueFrame();
    frameroute::sendFrame(out);
    frameroute::sendFrame(queued);
    frameroute::takeInputFrame(in);
    ASSERT_EQ(route.outputs.size(), 1u);
    EXPECT_EQ(route.outputs[0], out);
    ASSERT_EQ(route.outputFrames.size(), 1u);
    EXPECT_EQ(route.outputFrames[0], queued);
    ASSERT_EQ(route.inputs.size(), 1u);
    EXPECT_EQ(route.inputs[0], in);
    EXPECT_EQ(frameroute::timeStamp(), 4242u);

    frameroute::install(nullptr);
    frameroute::sendFrame(out);
    EXPECT_EQ(route.outputs.size(), 1u);
}

namespace {

class CFakeLinks : public IDeviceLinks {
public:
    bufferevent* getTcpClientContextBev(tagEInterfaceSource source) override
    {
        askedSource = source;
        return client;
    }
    bufferevent* tcpClientOf(const _stFrameWrapper&) override { return client; }
    void setTcpClientSource(bufferevent* bev, tagEInterfaceSource source) override
    {
        sourceOf = bev;
        sourceSet = source;
    }
    void setTcpClientLoginVerified(const _stFrameWrapper&, bool verified) override { login = verified; }
    bool isTcpClientLoginVerified(const _stFrameWrapper&) override { return login; }
    void getRawSocketRkMac(taSRawContextMac& mac) const override { std::memset(mac.bytes, 0xAB, sizeof(mac.bytes)); }
    void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper) override { sent.push_back(wrapper); }

    bufferevent* client = reinterpret_cast<bufferevent*>(0x1000);
    tagEInterfaceSource askedSource = 0;
    bufferevent* sourceOf = nullptr;
    tagEInterfaceSource sourceSet = 0;
    bool login = false;
    std::vector<std::shared_ptr<_stFrameWrapper>> sent;
};

}  // namespace

TEST(DeviceLinksHook, NeutralBeforeTheLinksThenAsked)
{
    SLinksGuard guard;
    devicelinks::install(nullptr);
    _stFrameWrapper frame;
    EXPECT_EQ(devicelinks::clientOf(1), nullptr);
    EXPECT_EQ(devicelinks::connectionOf(frame), nullptr);
    devicelinks::setSource(reinterpret_cast<bufferevent*>(0x2000), 3);
    devicelinks::setLoginVerified(frame, true);
    EXPECT_FALSE(devicelinks::isLoginVerified(frame));
    taSRawContextMac mac;
    std::memset(mac.bytes, 0x55, sizeof(mac.bytes));
    devicelinks::rawEthernetHeader(mac);
    for (uint8_t byte : mac.bytes) {
        EXPECT_EQ(byte, 0);
    }
    devicelinks::sendData(frameOf(1));

    CFakeLinks links;
    devicelinks::install(&links);
    EXPECT_EQ(devicelinks::clientOf(7), links.client);
    EXPECT_EQ(links.askedSource, 7u);
    EXPECT_EQ(devicelinks::connectionOf(frame), links.client);
    devicelinks::setSource(links.client, 3);
    EXPECT_EQ(links.sourceOf, links.client);
    EXPECT_EQ(links.sourceSet, 3u);
    EXPECT_FALSE(devicelinks::isLoginVerified(frame));
    devicelinks::setLoginVerified(frame, true);
    EXPECT_TRUE(devicelinks::isLoginVerified(frame));
    devicelinks::rawEthernetHeader(mac);
    for (uint8_t byte : mac.bytes) {
        EXPECT_EQ(byte, 0xAB);
    }
    EXPECT_TRUE(links.sent.empty());
    auto sent = frameOf(2);
    devicelinks::sendData(sent);
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0], sent);
}

TEST(RunLogHook, LinesBeforeTheSinkGoNowhereThenReachIt)
{
    SRunLogGuard guard;
    runlog::install({});
    EXPECT_FALSE(runlog::isInstalled());
    runlog::write("before");

    std::vector<std::string> lines;
    runlog::install([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(runlog::isInstalled());
    EXPECT_TRUE(lines.empty());
    runlog::write("1-HDMI[1] signal was lost");
    EXPECT_EQ(lines, (std::vector<std::string>{"1-HDMI[1] signal was lost"}));

    runlog::install({});
    runlog::write("after");
    EXPECT_EQ(lines.size(), 1u);
}

namespace {
struct SPublished {
    int value = 0;
};
}  // namespace

TEST(CurrentInstanceHook, NoneUntilPublishedAndOnlyItsOwnWithdrawal)
{
    EXPECT_EQ(currentinstance::get<SPublished>(), nullptr);
    SPublished first{1};
    SPublished second{2};
    currentinstance::publish(&first);
    EXPECT_EQ(currentinstance::get<SPublished>(), &first);
    // A newer instance is not withdrawn by the end of an older one.
    currentinstance::publish(&second);
    currentinstance::withdraw(&first);
    EXPECT_EQ(currentinstance::get<SPublished>(), &second);
    currentinstance::withdraw(&second);
    EXPECT_EQ(currentinstance::get<SPublished>(), nullptr);
}

// A withdrawal while a use is under way waits for it: the instance may end
// right after withdraw returns.
TEST(CurrentInstanceHook, WithdrawalWaitsForTheUseUnderWay)
{
    SPublished instance{3};
    currentinstance::publish(&instance);
    std::atomic<pid_t> withdrawer{0};
    std::atomic<bool> withdrawn{false};
    std::thread ending;
    const bool used = currentinstance::use<SPublished>([&](SPublished& in) {
        EXPECT_EQ(&in, &instance);
        ending = std::thread([&] {
            withdrawer = static_cast<pid_t>(::syscall(SYS_gettid));
            currentinstance::withdraw(&instance);
            withdrawn = true;
        });
        // Blocked for good, or (without the guard) already through.
        ASSERT_TRUE(eventwait::until([&] {
            return withdrawn || (withdrawer != 0 && taskwait::waitOf(withdrawer) == taskwait::EWait::Forever);
        }));
        EXPECT_FALSE(withdrawn) << "withdrawn while in use";
    });
    ending.join();
    EXPECT_TRUE(used);
    EXPECT_TRUE(withdrawn);
    EXPECT_EQ(currentinstance::get<SPublished>(), nullptr);
    EXPECT_FALSE(currentinstance::use<SPublished>([](SPublished&) { ADD_FAILURE() << "none is published"; }));
}

namespace {
class CCountingWorker : public CWorker {
public:
    void process(const std::shared_ptr<CBaseEvent>&) override {}
    bool matched(const std::shared_ptr<CBaseEvent>&) override { return true; }
};
}  // namespace

TEST(WorkerHook, NoWorkerUntilInstalledThenTheInstalledOne)
{
    CWorkerManager manager;
    auto event = std::make_shared<CBaseEvent>(AppEventType_ParamInit, nullptr);
    CWorkerManager::installWorker(AppEventType_ParamInit, {});
    EXPECT_EQ(manager.getWoker(event), nullptr);

    CWorkerManager::installWorker(AppEventType_ParamInit, [] { return new CCountingWorker(); });
    std::unique_ptr<CWorker> worker(manager.getWoker(event));
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(dynamic_cast<CCountingWorker*>(worker.get()), nullptr);
    // Only the type it was installed for.
    EXPECT_EQ(manager.getWoker(std::make_shared<CBaseEvent>(AppEventType_Upgrade, nullptr)), nullptr);
    CWorkerManager::installWorker(AppEventType_ParamInit, {});
    EXPECT_EQ(manager.getWoker(event), nullptr);
}
