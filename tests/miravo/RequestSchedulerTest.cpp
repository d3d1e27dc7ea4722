// The order in which the request worker takes its frames, driven step by
// step without a worker thread: datagram senders as one client, sparse
// flows before backlogs, resumes carried out where they are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DeviceLinks.h"
#include "core/FakeClock.h"
#include "core/LogCapture.h"
#include "core/QuietLinks.h"
#include "core/RequestSource.h"
#include "miravo/RequestFrames.h"
#include "miravo/RequestScheduler.h"

namespace request_scheduler_test {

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

// However many datagram senders have frames, a connection waits behind two
// datagram frames at most: the senders take one turn together, in turn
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
    const std::vector<std::string> first = {"d1:1", "d2:1", "c1:1", "d3:1", "c1:2", "d4:1", "c1:3", "d5:1"};
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8), first);
    for (int sender : {1, 37, 50}) {
        const std::string prefix = "d" + std::to_string(sender) + ":";
        EXPECT_EQ(only(order, prefix), labels(prefix, 1, 2));
    }
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
}

// A known host that asks now and then, idle when its frame comes, is
// served within four takes beside backlogs and new connections' first
// frames; the backlogs go on being served in turn and in order. Datagram
// senders with a backlog are no sparse flow, not even a sender new among
// them.
TEST(RequestScheduler, IdleHostServedWithinFourTakesAndBacklogsStillServed)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    // Each has sent a heartbeat before.
    hosts.connectionFrame(10, 0);
    hosts.connectionFrame(11, 0);
    hosts.connection(10)->markSeen();
    hosts.connection(11)->markSeen();
    for (uint16_t s = 1; s <= 8; ++s) {
        scheduler.admit(hosts.connectionFrame(1, s));
        scheduler.admit(hosts.connectionFrame(2, s));
        scheduler.admit(CHosts::datagramFrame(1, s));
    }
    std::vector<std::string> order = takeAll(scheduler, 3);
    for (int round = 0; round < 6; ++round) {
        clock.advance(std::chrono::seconds(1));
        const int sparse = 10 + round % 2;
        if (round == 2) {
            // Comes first, but its client has a backlog.
            scheduler.admit(CHosts::datagramFrame(9, 1));
        }
        const std::string label = "c" + std::to_string(sparse) + ":" + std::to_string(100 + round);
        ASSERT_EQ(scheduler.admit(hosts.connectionFrame(sparse, static_cast<uint16_t>(100 + round))), Admitted::Queued);
        const std::vector<std::string> four = takeAll(scheduler, 4);
        ASSERT_EQ(four.size(), 4u);
        EXPECT_NE(std::find(four.begin(), four.end(), label), four.end()) << "round " << round;
        order.insert(order.end(), four.begin(), four.end());
    }
    const std::vector<std::string> rest = takeAll(scheduler);
    order.insert(order.end(), rest.begin(), rest.end());
    EXPECT_EQ(only(order, "c1:"), labels("c1:", 1, 8));
    EXPECT_EQ(only(order, "c2:"), labels("c2:", 1, 8));
    EXPECT_EQ(only(order, "d1:"), labels("d1:", 1, 8));
    EXPECT_EQ(only(order, "d9:"), labels("d9:", 1, 1));
    // The datagram client's late sender waited for its client's turn.
    const auto at = [&](const std::string& label) { return std::find(order.begin(), order.end(), label) - order.begin(); };
    EXPECT_GT(at("d9:1"), at("c10:102"));
}

// A known host's idle frame and the first frames of a burst of new
// connections share the turns ahead of the backlog: the known one waits a
// few frames, the new ones are all served while the backlog still has
// frames, and the backlog takes every other turn meanwhile.
TEST(RequestScheduler, KnownAndNewConnectionsShareTheTurnsAhead)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    // It has sent a heartbeat before.
    hosts.connectionFrame(9, 0);
    hosts.connection(9)->markSeen();
    for (uint16_t s = 1; s <= 40; ++s) {
        scheduler.admit(hosts.connectionFrame(1, s));
    }
    ASSERT_EQ(takeAll(scheduler, 1), (std::vector<std::string>{"c1:1"}));
    for (int host = 20; host < 30; ++host) {
        scheduler.admit(hosts.connectionFrame(host, 1));
    }
    scheduler.admit(hosts.connectionFrame(9, 1));
    const std::vector<std::string> order = takeAll(scheduler);
    ASSERT_EQ(order.size(), 50u);
    const auto known = std::find(order.begin(), order.end(), "c9:1") - order.begin();
    EXPECT_LE(known, 3) << "the known host waited behind the new connections";
    for (size_t i = 0; i + 1 < 22; ++i) {
        const bool backlog = order[i].rfind("c1:", 0) == 0;
        const bool nextBacklog = order[i + 1].rfind("c1:", 0) == 0;
        EXPECT_TRUE(backlog || nextBacklog) << "two frames ahead of the backlog in a row at " << i;
    }
    EXPECT_EQ(only(std::vector<std::string>(order.begin(), order.begin() + 22), "c1:").size(), 11u);
    EXPECT_EQ(only(order, "c1:"), labels("c1:", 2, 40));
}

// Clients that keep one request in flight, each asking again as soon as
// it is answered, and a client that opens a new connection for each
// request, beside a connection with a backlog: the backlog is served
// within its bound of two turns for each flow with frames, 10,000 takes
// long.
TEST(RequestScheduler, NoStreamOfOneAtATimeClientsStarvesABacklog)
{
    struct SCase {
        const char* name;
        int loops;
        bool newConnectionEachTake;
        int datagramLoops = 0;
    };
    for (const SCase& c : {SCase{"2 closed loops", 2, false}, SCase{"8 closed loops", 8, false},
                           SCase{"a new connection each take", 0, true},
                           SCase{"2 closed loops and new connections", 2, true},
                           SCase{"a closed loop and a datagram sender's", 1, false, 1}}) {
        SCOPED_TRACE(c.name);
        CHosts hosts;
        CFakeClock clock;
        CRequestScheduler scheduler(kLarge, kLarge, "test");
        constexpr int kTakes = 10000;
        for (int s = 1; s <= kTakes; ++s) {
            scheduler.admit(hosts.connectionFrame(1, static_cast<uint16_t>(s)));
        }
        for (int loop = 0; loop < c.loops; ++loop) {
            scheduler.admit(hosts.connectionFrame(100 + loop, 1));
        }
        for (int loop = 0; loop < c.datagramLoops; ++loop) {
            scheduler.admit(CHosts::datagramFrame(100 + loop, 1));
        }
        int host = 1000;
        size_t backlog = 0;
        size_t gap = 0;
        size_t largestGap = 0;
        for (int take = 0; take < kTakes; ++take) {
            if (c.newConnectionEachTake) {
                scheduler.admit(hosts.connectionFrame(++host, 1));
            }
            CRequestScheduler::STaken taken = scheduler.tryTake();
            ASSERT_TRUE(taken);
            const std::string label = labelOf(taken);
            scheduler.done(taken);
            if (label.rfind("c1:", 0) == 0) {
                ++backlog;
                largestGap = std::max(largestGap, gap);
                gap = 0;
                continue;
            }
            ++gap;
            // Answered: a closed loop asks again at once.
            const int served = std::stoi(label.substr(1, label.find(':') - 1));
            if (label[0] == 'd') {
                scheduler.admit(CHosts::datagramFrame(served, static_cast<uint16_t>(take)));
            } else if (served >= 100 && served < 100 + c.loops) {
                scheduler.admit(hosts.connectionFrame(served, static_cast<uint16_t>(take)));
            }
        }
        // Flows with frames beside the backlog at any take.
        const size_t others =
            static_cast<size_t>(c.loops + c.datagramLoops) + (c.newConnectionEachTake ? 1 : 0);
        EXPECT_LE(largestGap, 2 * others);
        EXPECT_GE(backlog, kTakes / (2 * others + 1));
        if (!c.newConnectionEachTake) {
            // Closed loops are backlogs themselves: plain turns, one a round
            // (their first frames aside).
            EXPECT_NEAR(static_cast<double>(backlog), static_cast<double>(kTakes) / static_cast<double>(others + 1),
                        static_cast<double>(others + 1));
        }
    }
}

// A known host that asks once a second is sparse beside 50 clients that
// each keep one request in flight: it is served within two takes, not
// after a round of them.
TEST(RequestScheduler, HostAskingOnceASecondServedAheadOfFiftyClosedLoops)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    constexpr int kLoops = 50;
    for (int loop = 0; loop < kLoops; ++loop) {
        scheduler.admit(hosts.connectionFrame(100 + loop, 1));
    }
    const auto step = [&] {
        CRequestScheduler::STaken taken = scheduler.tryTake();
        const std::string label = taken ? labelOf(taken) : "";
        scheduler.done(taken);
        const int served = label.empty() ? 0 : std::stoi(label.substr(1, label.find(':') - 1));
        if (served >= 100 && served < 100 + kLoops) {
            scheduler.admit(hosts.connectionFrame(served, 2));
        }
        return label;
    };
    for (int i = 0; i < 3 * kLoops; ++i) {
        ASSERT_FALSE(step().empty());
    }
    for (uint16_t request = 1; request <= 5; ++request) {
        SCOPED_TRACE(request);
        clock.advance(std::chrono::seconds(1));
        scheduler.admit(hosts.connectionFrame(9, request));
        const std::string label = "c9:" + std::to_string(request);
        int takes = 1;
        while (step() != label && takes < 3 * kLoops) {
            ++takes;
        }
        EXPECT_LE(takes, 2) << "waited behind the closed loops";
    }
}

// A known host's sparse frame at every take does not starve new
// connections: their first frames take every other sparse turn.
TEST(RequestScheduler, KnownHostsDoNotStarveNewConnections)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    constexpr int kKnown = 100;
    for (int host = 1000; host < 1000 + kKnown; ++host) {
        hosts.connectionFrame(host, 0);
        hosts.connection(host)->markSeen();
    }
    for (uint16_t s = 1; s <= 200; ++s) {
        scheduler.admit(hosts.connectionFrame(1, s));
    }
    for (int host = 20; host < 30; ++host) {
        scheduler.admit(hosts.connectionFrame(host, 1));
    }
    std::vector<std::string> order;
    for (int take = 0; take < 4000 && only(order, "c2").size() < 10; ++take) {
        // Each known host asks once every 100 takes, a second apart: idle
        // when it asks.
        clock.advance(std::chrono::seconds(1));
        scheduler.admit(hosts.connectionFrame(1000 + take % kKnown, static_cast<uint16_t>(take)));
        const std::vector<std::string> one = takeAll(scheduler, 1);
        ASSERT_EQ(one.size(), 1u);
        order.push_back(one[0]);
    }
    EXPECT_EQ(only(order, "c2").size(), 10u);
    // The backlog's first frame was a new connection's too.
    EXPECT_LE(order.size(), 4u * 11u) << "new connections waited behind known hosts";
}

// A new connection's first frame, handed in beside two clients that keep
// one request in flight and a backlog, is taken within a few takes.
TEST(RequestScheduler, NewConnectionServedBesideClosedLoops)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    for (uint16_t s = 1; s <= 200; ++s) {
        scheduler.admit(hosts.connectionFrame(1, s));
    }
    scheduler.admit(hosts.connectionFrame(100, 1));
    scheduler.admit(hosts.connectionFrame(101, 1));
    const auto step = [&] {
        CRequestScheduler::STaken taken = scheduler.tryTake();
        const std::string label = taken ? labelOf(taken) : "";
        scheduler.done(taken);
        for (const int loop : {100, 101}) {
            if (label.rfind("c" + std::to_string(loop) + ":", 0) == 0) {
                scheduler.admit(hosts.connectionFrame(loop, 2));
            }
        }
        return label;
    };
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(step().empty());
    }
    scheduler.admit(hosts.connectionFrame(50, 7));
    std::vector<std::string> next;
    for (int i = 0; i < 3; ++i) {
        next.push_back(step());
    }
    EXPECT_NE(std::find(next.begin(), next.end(), "c50:7"), next.end());
}

// A frame that comes while the flow's last frame is in work is no sparse
// frame: it waits for the flow's turn among the backlogs.
TEST(RequestScheduler, FrameAdmittedWhileItsFlowIsInWorkIsNoSparseFrame)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    for (const int backlog : {1, 2, 3}) {
        for (uint16_t s = 1; s <= 10; ++s) {
            scheduler.admit(hosts.connectionFrame(backlog, s));
        }
    }
    ASSERT_EQ(takeAll(scheduler, 6).size(), 6u);
    scheduler.admit(hosts.connectionFrame(9, 1));
    CRequestScheduler::STaken first;
    for (int i = 0; i < 3 && !first; ++i) {
        CRequestScheduler::STaken taken = scheduler.tryTake();
        ASSERT_TRUE(taken);
        if (labelOf(taken) == "c9:1") {
            first = std::move(taken);
        } else {
            scheduler.done(taken);
        }
    }
    ASSERT_TRUE(first) << "the idle host's frame was not taken";
    scheduler.admit(hosts.connectionFrame(9, 2));
    scheduler.done(first);
    const std::vector<std::string> next = takeAll(scheduler, 4);
    EXPECT_EQ(only(std::vector<std::string>(next.begin(), next.begin() + 3), "c9:"), std::vector<std::string>{})
        << "served ahead of the three backlogs";
    EXPECT_EQ(next[3], "c9:2");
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
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c2:1"}));
    waiting.reset();
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c1:1"}));
}

// A source is queued from its first frame admitted until its last one is
// done, while that is in work too, or until a gone connection's frames are
// dropped.
TEST(RequestScheduler, SourceQueuedWhileItsFramesWaitOrAreInWork)
{
    CHosts hosts;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    scheduler.admit(hosts.connectionFrame(1, 1));
    scheduler.admit(hosts.connectionFrame(1, 2));
    scheduler.admit(hosts.connectionFrame(2, 1));
    const CRequestSource& source = *hosts.connection(1);
    EXPECT_TRUE(source.queued());
    CRequestScheduler::STaken taken;
    for (taken = scheduler.tryTake(); taken && labelOf(taken) != "c1:2"; taken = scheduler.tryTake()) {
        EXPECT_TRUE(source.queued());
        scheduler.done(taken);
    }
    ASSERT_TRUE(taken);
    EXPECT_TRUE(source.queued()) << "its last frame is in work";
    scheduler.done(taken);
    EXPECT_FALSE(source.queued());
    EXPECT_TRUE(hosts.connection(2)->queued());
    hosts.close(2);
    EXPECT_FALSE(scheduler.tryTake());
    EXPECT_FALSE(hosts.connection(2)->queued());
}

// The connection that fills the whole queue goes; another one, paused at
// the whole queue with nothing queued, is resumed by the next take, though
// that finds nothing to take. Its reading counts as held while it is
// paused, and only then.
TEST(RequestScheduler, PausedConnectionResumedWhenTheFillerGoes)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(64u << 10, kLarge, "test");
    uint16_t serial = 0;
    while (hosts.pauses(1) == 0 && serial < 100) {
        scheduler.admit(hosts.connectionFrame(1, ++serial, true));
    }
    ASSERT_EQ(hosts.pauses(1), 1u);
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(2, 1, true)), Admitted::Paused);
    CRequestSource& paused = *hosts.connection(2);
    const auto heldAtPause = paused.heldTime(clock.now());
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(paused.heldTime(clock.now()) - heldAtPause, std::chrono::seconds(5));
    hosts.close(1);
    EXPECT_FALSE(scheduler.tryTake());
    EXPECT_EQ(hosts.resumes(2), 1u);
    EXPECT_EQ(hosts.resumes(1), 0u) << "a gone connection resumed";
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(paused.heldTime(clock.now()) - heldAtPause, std::chrono::seconds(5)) << "held after it was resumed";
    // Handed in again, its frame is taken.
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(2, 1, true)), Admitted::Queued);
    EXPECT_EQ(takeAll(scheduler), (std::vector<std::string>{"c2:1"}));
}

// The worker drains a connection's share while the connection is being
// paused: the pause, once registered, is resumed at once.
TEST(RequestScheduler, SharePauseAfterTheShareDrainedIsResumed)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, 64u << 10, "test");
    hosts.onPause([&] { takeAll(scheduler); });
    uint16_t serial = 0;
    while (hosts.pauses(1) == 0 && serial < 100) {
        scheduler.admit(hosts.connectionFrame(1, ++serial, true));
    }
    ASSERT_EQ(hosts.pauses(1), 1u);
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    EXPECT_EQ(hosts.resumes(1), 1u);
    const auto held = hosts.connection(1)->heldTime(CFakeClock::now());
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(hosts.connection(1)->heldTime(CFakeClock::now()), held) << "held after it was resumed";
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

// A connection that fills the whole queue closes while another flow's frame
// is first in turn: the take that returns that frame also drops the gone
// connection's frames and resumes the connection paused at the whole queue.
TEST(RequestScheduler, GoneFillerBehindAnotherFlowLeavesWithTheTakeOfThatFrame)
{
    CHosts hosts;
    CRequestScheduler scheduler(64u << 10, kLarge, "test");
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(1, 1)), Admitted::Queued);
    const uint64_t first = scheduler.queuedBytes();
    uint16_t serial = 0;
    while (hosts.pauses(2) == 0 && serial < 100) {
        scheduler.admit(hosts.connectionFrame(2, ++serial, true));
    }
    ASSERT_EQ(hosts.pauses(2), 1u);
    ASSERT_EQ(scheduler.admit(hosts.connectionFrame(3, 1, true)), Admitted::Paused);
    hosts.close(2);
    CRequestScheduler::STaken taken = scheduler.tryTake();
    ASSERT_TRUE(taken);
    EXPECT_EQ(labelOf(taken), "c1:1");
    EXPECT_EQ(scheduler.queuedBytes(), first) << "the gone connection's frames still held";
    EXPECT_EQ(hosts.resumes(3), 1u);
    EXPECT_EQ(hosts.resumes(2), 0u) << "a gone connection resumed";
    scheduler.done(taken);
    EXPECT_EQ(scheduler.queuedBytes(), 0u);
    EXPECT_FALSE(scheduler.tryTake());
}

// Many connections, each writing its requests at once while the worker
// takes and finishes frames: every frame is taken once, in its
// connection's order.
TEST(RequestScheduler, ManyConnectionsWritingAtOnceAreAllServed)
{
    CHosts hosts;
    CFakeClock clock;
    CRequestScheduler scheduler(kLarge, kLarge, "test");
    std::vector<std::string> order;
    for (int host = 1; host <= 500; ++host) {
        for (uint16_t s = 1; s <= 20; ++s) {
            scheduler.admit(hosts.connectionFrame(host, s));
        }
        const std::vector<std::string> some = takeAll(scheduler, 3);
        order.insert(order.end(), some.begin(), some.end());
    }
    const std::vector<std::string> rest = takeAll(scheduler);
    order.insert(order.end(), rest.begin(), rest.end());
    ASSERT_EQ(order.size(), 10000u);
    for (int host : {1, 2, 250, 499, 500}) {
        const std::string prefix = "c" + std::to_string(host) + ":";
        EXPECT_EQ(only(order, prefix), labels(prefix, 1, 20));
    }
}

}  // namespace request_scheduler_test
