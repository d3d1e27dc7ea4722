// The order in which the request worker takes its frames, driven step by
// step without a worker thread: datagram senders as one client, sparse
// flows before backlogs, resumes carried out where they are found.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DeviceLinks.h"
#include "core/LogCapture.h"
#include "core/QuietLinks.h"
#include "core/RequestSource.h"
#include "miravo/RequestFrames.h"
#include "miravo/RequestScheduler.h"

namespace {

using requestframes::SPack;
using Admitted = CRequestScheduler::Admitted;

constexpr uint64_t kLarge = 64u << 20;

// A one-pack (5,7,1) with its serial; large ones carry 4,000 filler bytes.
FrameWrapperPtr frameOf(uint16_t serial, bool large)
{
    std::vector<uint8_t> message = {0x08, 0x01};
    if (large) {
        message.insert(message.end(), {0x7A, 0xA0, 0x1F});
        message.resize(message.size() + 4000, 0x55);
    }
    return requestframes::wrapper(SPack{5, 7, 1, serial, 1, 0, message, 2});
}

uint16_t serialOf(const FrameWrapperPtr& frame)
{
    return static_cast<uint16_t>(frame->data[19] | (frame->data[20] << 8));
}

// Hosts by number: connections open a source at a made-up address, as the
// TCP intake does; datagram senders are told apart by their port.
class CHosts : public CQuietLinks {
public:
    CHosts() { devicelinks::install(this); }
    ~CHosts() override { devicelinks::install(nullptr); }

    FrameWrapperPtr connectionFrame(int host, uint16_t serial, bool large = false)
    {
        FrameWrapperPtr frame = frameOf(serial, large);
        bufferevent* bev = bevOf(host);
        std::memcpy(frame->peer, &bev, sizeof(bev));
        std::shared_ptr<CRequestSource>& source = m_connections[host];
        if (!source) {
            source = requestsources::openConnection(bev);
        }
        frame->source = source;
        return frame;
    }
    static FrameWrapperPtr datagramFrame(int sender, uint16_t serial, bool large = false)
    {
        FrameWrapperPtr frame = frameOf(serial, large);
        frame->fd = 7;
        frame->peer[0] = 2;  // AF_INET
        frame->peer[2] = static_cast<uint8_t>(sender >> 8);
        frame->peer[3] = static_cast<uint8_t>(sender);
        return frame;
    }
    std::shared_ptr<CRequestSource> connection(int host) { return m_connections[host]; }
    void close(int host) { requestsources::close(m_connections[host]); }

    // Runs in each pause, before the pause is registered.
    void onPause(std::function<void()> hook) { m_onPause = std::move(hook); }
    size_t pauses(int host)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses[host];
    }
    size_t resumes(int host)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_resumes[host];
    }

    bufferevent* pauseReading(const _stFrameWrapper& frame) override
    {
        if (frame.fd != 0 || !frame.source || frame.source->gone()) {
            return nullptr;
        }
        bufferevent* bev = nullptr;
        std::memcpy(&bev, frame.peer, sizeof(bev));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_pauses[hostOf(bev)];
        }
        if (m_onPause) {
            m_onPause();
        }
        return bev;
    }
    void resumeReading(bufferevent* bev) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_resumes[hostOf(bev)];
    }

private:
    static bufferevent* bevOf(int host) { return reinterpret_cast<bufferevent*>(uintptr_t{0x10000} + host); }
    static int hostOf(bufferevent* bev) { return static_cast<int>(reinterpret_cast<uintptr_t>(bev) - 0x10000); }

    std::map<int, std::shared_ptr<CRequestSource>> m_connections;
    std::function<void()> m_onPause;
    std::mutex m_mutex;
    std::map<int, size_t> m_pauses;
    std::map<int, size_t> m_resumes;
};

// What the worker took, as "c<host>:<serial>" or "d<sender>:<serial>".
std::string labelOf(const CRequestScheduler::STaken& taken)
{
    const std::string serial = std::to_string(serialOf(taken.frame));
    if (taken.source->kind() == CRequestSource::Kind::Datagram) {
        return "d" + std::to_string(taken.frame->peer[2] * 256 + taken.frame->peer[3]) + ":" + serial;
    }
    bufferevent* bev = nullptr;
    std::memcpy(&bev, taken.frame->peer, sizeof(bev));
    return "c" + std::to_string(reinterpret_cast<uintptr_t>(bev) - 0x10000) + ":" + serial;
}

// Takes and finishes up to count frames (all when 0), in order.
std::vector<std::string> takeAll(CRequestScheduler& scheduler, size_t count = 0)
{
    std::vector<std::string> order;
    while (count == 0 || order.size() < count) {
        CRequestScheduler::STaken taken = scheduler.tryTake();
        if (!taken) {
            break;
        }
        order.push_back(labelOf(taken));
        scheduler.done(taken);
    }
    return order;
}

std::vector<std::string> only(const std::vector<std::string>& order, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& label : order) {
        if (label.rfind(prefix, 0) == 0) {
            out.push_back(label);
        }
    }
    return out;
}

std::vector<std::string> labels(const std::string& prefix, int from, int to)
{
    std::vector<std::string> out;
    for (int s = from; s <= to; ++s) {
        out.push_back(prefix + std::to_string(s));
    }
    return out;
}

}  // namespace

// However many datagram senders have frames, a connection waits behind one
// datagram frame at most: the senders take one turn together, in turn
// among themselves, each in its own order.
TEST(RequestScheduler, DatagramSendersTakeOneTurnTogether)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    for (uint16_t s = 1; s <= 2; ++s) {
        for (int sender = 1; sender <= 50; ++sender) {
            ASSERT_EQ(scheduler.admit(CHosts::datagramFrame(sender, s)), Admitted::Queued);
        }
    }
    for (uint16_t s = 1; s <= 3; ++s) {
        ASSERT_EQ(scheduler.admit(hosts.connectionFrame(1, s)), Admitted::Queued);
    }
    const std::vector<std::string> order = takeAll(scheduler);
    ASSERT_EQ(order.size(), 103u);
    const std::vector<std::string> first = {"d1:1", "c1:1", "d2:1", "c1:2", "d3:1", "c1:3", "d4:1"};
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7), first);
    for (int sender : {1, 37, 50}) {
        const std::string prefix = "d" + std::to_string(sender) + ":";
        EXPECT_EQ(only(order, prefix), labels(prefix, 1, 2));
    }
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
}

// A flow that holds nothing when its frame comes is served next, before the
// backlogs; each turn no such frame claims goes to the backlogs, which are
// served in turn and in order to the end. Datagram senders with a backlog
// are no sparse flow, not even a sender new among them.
TEST(RequestScheduler, SparseFlowFirstAndBacklogsStillServed)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    for (uint16_t s = 1; s <= 8; ++s) {
        scheduler.admit(hosts.connectionFrame(1, s));
        scheduler.admit(hosts.connectionFrame(2, s));
        scheduler.admit(CHosts::datagramFrame(1, s));
    }
    // The datagram client is no new connection.
    EXPECT_EQ(takeAll(scheduler, 3), (std::vector<std::string>{"d1:1", "c1:1", "c2:1"}));
    std::vector<std::string> order;
    for (int round = 0; round < 6; ++round) {
        // A desktop-like host that sends one request and awaits its answer.
        const int sparse = 10 + round % 2;
        if (round == 2) {
            // Comes first, but its client has a backlog.
            scheduler.admit(CHosts::datagramFrame(9, 1));
        }
        ASSERT_EQ(scheduler.admit(hosts.connectionFrame(sparse, static_cast<uint16_t>(100 + round))), Admitted::Queued);
        const std::vector<std::string> two = takeAll(scheduler, 2);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[0], "c" + std::to_string(sparse) + ":" + std::to_string(100 + round)) << "round " << round;
        EXPECT_EQ(two[1].rfind("c1", 0) == 0 || two[1].rfind("c2", 0) == 0 || two[1].rfind("d", 0) == 0, true);
        order.push_back(two[1]);
    }
    const std::vector<std::string> rest = takeAll(scheduler);
    order.insert(order.end(), rest.begin(), rest.end());
    EXPECT_EQ(only(order, "c1:"), labels("c1:", 2, 8));
    EXPECT_EQ(only(order, "c2:"), labels("c2:", 2, 8));
    EXPECT_EQ(only(order, "d1:"), labels("d1:", 2, 8));
    EXPECT_EQ(only(order, "d9:"), labels("d9:", 1, 1));
}

// Among sparse frames, a connection served before goes ahead of many new
// connections' first frames; those still go ahead of the backlogs.
TEST(RequestScheduler, KnownSparseFlowBeforeNewConnections)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    scheduler.admit(hosts.connectionFrame(1, 1));
    scheduler.admit(hosts.connectionFrame(1, 2));
    scheduler.admit(hosts.connectionFrame(9, 1));
    ASSERT_EQ(takeAll(scheduler, 2), (std::vector<std::string>{"c1:1", "c9:1"}));
    for (int host = 20; host < 30; ++host) {
        scheduler.admit(hosts.connectionFrame(host, 1));
    }
    scheduler.admit(hosts.connectionFrame(9, 2));
    const std::vector<std::string> order = takeAll(scheduler);
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order[0], "c9:2");
    EXPECT_EQ(order[11], "c1:2");
}

// A source with its window full gets no turn until it has room; the others
// go on meanwhile.
TEST(RequestScheduler, FullWindowHoldsItsSourceOnly)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    scheduler.admit(hosts.connectionFrame(1, 1));
    scheduler.admit(hosts.connectionFrame(2, 1));
    std::shared_ptr<CAnswerCharge> waiting = hosts.connection(1)->charge(CRequestSource::kAnswerWindowBytes);
    EXPECT_TRUE(scheduler.holds(hosts.connection(1).get()));
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c2:1"}));
    waiting.reset();
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c1:1"}));
    EXPECT_FALSE(scheduler.holds(hosts.connection(1).get()));
}

// The connection that fills the whole queue goes; another one, paused at
// the whole queue with nothing queued, is resumed by the next take, though
// that finds nothing to take.
TEST(RequestScheduler, PausedConnectionResumedWhenTheFillerGoes)
{
    CHosts hosts;
    CRequestScheduler scheduler(64u << 10, kLarge, "test");
    uint16_t serial = 0;
    while (hosts.pauses(1) == 0 && serial < 100) {
        scheduler.admit(hosts.connectionFrame(1, ++serial, true));
    }
    ASSERT_EQ(hosts.pauses(1), 1u);
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(2, 1, true)), Admitted::Paused);
    EXPECT_TRUE(scheduler.holds(hosts.connection(2).get()));
    hosts.close(1);
    EXPECT_FALSE(scheduler.tryTake());
    EXPECT_EQ(hosts.resumes(2), 1u);
    EXPECT_EQ(hosts.resumes(1), 0u) << "a gone connection resumed";
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    EXPECT_FALSE(scheduler.holds(hosts.connection(2).get()));
    // Handed in again, its frame is taken.
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(2, 1, true)), Admitted::Queued);
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c2:1"}));
}

// The worker drains a connection's share while the connection is being
// paused: the pause, once registered, is resumed at once.
TEST(RequestScheduler, SharePauseAfterTheShareDrainedIsResumed)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, 64u << 10, "test");
    hosts.onPause([&] { takeAll(scheduler); });
    uint16_t serial = 0;
    while (hosts.pauses(1) == 0 && serial < 100) {
        scheduler.admit(hosts.connectionFrame(1, ++serial, true));
    }
    ASSERT_EQ(hosts.pauses(1), 1u);
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    EXPECT_EQ(hosts.resumes(1), 1u);
    EXPECT_FALSE(scheduler.holds(hosts.connection(1).get()));
}

// The datagram senders' common shares are given back as their frames are
// done: senders one after another, each with frames, are never refused,
// however many shares they pass in all.
TEST(RequestScheduler, DatagramSharesGivenBackWhenWorked)
{
    CHosts hosts;
    constexpr uint64_t kShare = 64u << 10;
    CRequestScheduler scheduler(kLarge, kShare, "test");
    LogCapture log;
    const uint64_t cost = CRequestScheduler::costOf(*CHosts::datagramFrame(1, 1, true));
    const int senders = static_cast<int>(3 * CRequestScheduler::kDatagramShares * kShare / (4 * cost));
    for (int sender = 1; sender <= senders; ++sender) {
        for (uint16_t s = 1; s <= 4; ++s) {
            ASSERT_EQ(scheduler.admit(CHosts::datagramFrame(sender, s, true)), Admitted::Queued) << sender;
        }
        ASSERT_EQ(takeAll(scheduler).size(), 4u);
    }
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    EXPECT_EQ(log.count("datagram senders hold"), 0u);
}

// A frame of a connection that has closed is not queued as a new source.
TEST(RequestScheduler, FrameOfAClosedConnectionDropped)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    FrameWrapperPtr late = hosts.connectionFrame(1, 1);
    hosts.close(1);
    EXPECT_EQ(scheduler.admit(late), Admitted::Dropped);
    EXPECT_FALSE(scheduler.tryTake());
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
}
