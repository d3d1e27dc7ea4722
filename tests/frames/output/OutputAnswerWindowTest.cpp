// Answers to a host at the output: never refused by the queue's bound,
// counted in the answer window of the host they answer until sent, the
// hosts in turn within a pass, and dropped once their host is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/RequestSource.h"
#include "frames/output/OutputRoad.h"

namespace output_answer_window_test {

using outputroad::COutputRoad;
using outputroad::wrapperOf;

namespace {

// Holds every send at the links until opened, or until let through one by
// one.
class CGate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_open || m_let > 0; });
        if (!m_open) {
            --m_let;
        }
    }
    bool waitEntered(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_entered >= n; });
    }
    void letOne()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_let;
        m_cond.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    size_t m_entered = 0;
    size_t m_let = 0;
    bool m_open = false;
};

class CScopedSetting {
public:
    CScopedSetting(const char* name, const char* value) : m_name(name) { ::setenv(name, value, 1); }
    ~CScopedSetting() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

// An answer to datagram sender `host`, or to connection `bev` when given.
std::shared_ptr<_stFrameWrapper> answerTo(uint8_t host, size_t bytes, uint8_t tag, bufferevent* bev = nullptr)
{
    auto wrapper = wrapperOf(FrameChannelType_HTA_LAN, bytes);
    wrapper->priority = 4;
    if (bev != nullptr) {
        wrapper->fd = 0;
        std::memcpy(wrapper->peer, &bev, sizeof(bev));
        // The connection's source while it is open, as its requests carry.
        wrapper->source = requestsources::find(*wrapper);
    } else {
        wrapper->fd = 7;
        wrapper->peer[0] = host;
        wrapper->source = requestsources::of(*wrapper);
    }
    if (bytes > 0) {
        wrapper->data[0] = tag;
    }
    return wrapper;
}

std::shared_ptr<COutputBaseFrame> rawOf(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    return std::make_shared<COutputRawFrame>(wrapper);
}

// A frame that is no answer, tagged.
std::shared_ptr<_stFrameWrapper> noticeOf(uint8_t tag)
{
    auto wrapper = wrapperOf(FrameChannelType_HTA_LAN, 16);
    wrapper->data[0] = tag;
    return wrapper;
}

std::vector<uint8_t> tagsSent(COutputRoad& road)
{
    std::vector<uint8_t> tags;
    for (const auto& sent : road.links.sent()) {
        tags.push_back(sent.wrapper->data[0]);
    }
    return tags;
}

// An output road whose sends wait at a gate, and an open connection that
// answers go to. The gate opens before the road stops, also when a test
// ends early.
struct SGatedConnection {
    explicit SGatedConnection(uintptr_t handle)
        : thread(road.manager->getOutputThread(FrameChannelType_HTA_LAN)),
          bev(reinterpret_cast<bufferevent*>(handle)),
          connection(requestsources::openConnection(bev))
    {
        road.links.onSend = [this](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
    }
    ~SGatedConnection() { gate.open(); }
    SGatedConnection(const SGatedConnection&) = delete;
    SGatedConnection& operator=(const SGatedConnection&) = delete;

    CGate gate;
    COutputRoad road;
    CBaseOutputThread* thread;
    bufferevent* bev;
    std::shared_ptr<CRequestSource> connection;
};

}  // namespace

// Past the bound answers are still taken, each counted in its host's
// window, and take no room of the frames that are no answer: those are
// bounded by their own bytes. Once sent, the windows are empty again.
TEST(OutputAnswerWindow, AnswersPastTheBoundAreNeverRefused)
{
    CScopedSetting bound("BEXON_OUTPUT_QUEUE_MAX_BYTES", "1048576");
    COutputRoad road;
    CGate gate;
    road.links.onSend = [&gate](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
    CBaseOutputThread* thread = road.manager->getOutputThread(FrameChannelType_HTA_LAN);
    LogCapture log;
    // Held at the links while the others come.
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(4, 16, 0))));
    ASSERT_TRUE(gate.waitEntered(1));
    const uint64_t each = CBaseOutputThread::bytesOf(*rawOf(answerTo(1, 65536, 0)));
    size_t refused = 0;
    for (uint8_t i = 1; i <= 24; ++i) {
        refused += frameroute::sendFrame(rawOf(answerTo(static_cast<uint8_t>(1 + i % 3), 65536, i))) ? 0 : 1;
    }
    EXPECT_EQ(refused, 0u) << "answers refused";
    EXPECT_GT(thread->heldBytes(), thread->maxHeldBytes());
    EXPECT_TRUE(frameroute::sendFrame(rawOf(noticeOf(90)))) << "the answers held took the room of the others";
    size_t othersTaken = 1;
    while (othersTaken < 64 && frameroute::sendFrame(rawOf(wrapperOf(FrameChannelType_HTA_LAN, 65536)))) {
        ++othersTaken;
    }
    EXPECT_LT(othersTaken, 64u) << "frames that are no answer passed the bound";
    EXPECT_EQ(log.count("queue full"), 1u);
    std::vector<std::shared_ptr<CRequestSource>> hosts;
    for (uint8_t host = 1; host <= 3; ++host) {
        hosts.push_back(requestsources::find(*answerTo(host, 0, 0)));
        if (!hosts.back()) {
            ADD_FAILURE() << "no window for host " << int(host);
            hosts.pop_back();
            continue;
        }
        EXPECT_EQ(hosts.back()->windowBytes(), 8 * each) << "host " << int(host);
        EXPECT_TRUE(hosts.back()->windowFull());
    }
    gate.open();
    ASSERT_TRUE(road.links.waitFor(25 - refused + othersTaken));
    ASSERT_TRUE(eventwait::until([thread] { return thread->heldBytes() == 0; }));
    for (const auto& host : hosts) {
        EXPECT_EQ(host->windowBytes(), 0u);
        EXPECT_FALSE(host->windowFull());
    }
}

// Within a pass the hosts' answers are taken in turn, each host's in
// order, before every frame that is no answer.
TEST(OutputAnswerWindow, HostsTakeTurnsWithinAPass)
{
    COutputRoad road;
    CGate gate;
    road.links.onSend = [&gate](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(1, 16, 100))));
    ASSERT_TRUE(gate.waitEntered(1));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(200))));
    for (uint8_t i = 1; i <= 6; ++i) {
        ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(1, 16, i))));
    }
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, 50))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, 51))));
    gate.open();
    ASSERT_TRUE(road.links.waitFor(10));
    EXPECT_EQ(tagsSent(road), (std::vector<uint8_t>{100, 1, 50, 2, 51, 3, 4, 5, 6, 200}));
}

// The frames of one answer, made together, are handed over together (one
// write to the host) in the host's turn; other answers of the host, and
// frames of no answer, one by one.
TEST(OutputAnswerWindow, FramesOfOneAnswerLeaveTogether)
{
    COutputRoad road;
    CGate gate;
    road.links.onSend = [&gate](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(100))));
    ASSERT_TRUE(gate.waitEntered(1));
    for (uint8_t i = 1; i <= 3; ++i) {
        auto pack = answerTo(1, 16, i);
        pack->moreOfAnswer = i < 3;
        ASSERT_TRUE(frameroute::sendFrame(rawOf(pack)));
    }
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(1, 16, 4))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, 50))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, 51))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(200))));
    gate.open();
    ASSERT_TRUE(road.links.waitFor(8));
    EXPECT_EQ(tagsSent(road), (std::vector<uint8_t>{100, 1, 2, 3, 50, 4, 51, 200}));
    EXPECT_EQ(road.links.joins(), std::vector<size_t>{3});
}

// A pass pauses between two frames unless both are answers to hosts and
// the one sent owes no pause.
TEST(OutputAnswerWindow, NoPassPauseBetweenAnswersToHosts)
{
    const COutputRoad road;
    const auto paced = answerTo(1, 16, 3);
    paced->interval = 5;
    const struct {
        const char* name;
        std::shared_ptr<_stFrameWrapper> sent;
        std::shared_ptr<_stFrameWrapper> next;
        bool pauses;
    } cases[] = {
        {"answers to two hosts", answerTo(1, 16, 1), answerTo(2, 16, 2), false},
        {"two answers to one host", answerTo(1, 16, 1), answerTo(1, 16, 2), false},
        {"an answer owing a pause", paced, answerTo(2, 16, 2), true},
        {"an answer, then a frame of no answer", answerTo(1, 16, 1), noticeOf(2), true},
        {"a frame of no answer, then an answer", noticeOf(1), answerTo(1, 16, 2), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBaseOutputThread::pausesBetween(rawOf(c.sent), rawOf(c.next)), c.pauses) << c.name;
    }
}

// Sent in one pass: answers to two hosts leave with no pause between them,
// a frame of no answer after them with one before it.
TEST(OutputAnswerWindow, APassPausesOnlyBeforeAFrameOfNoAnswer)
{
    COutputRoad road;
    CGate gate;
    CBaseOutputThread* thread = road.manager->getOutputThread(FrameChannelType_HTA_LAN);
    ASSERT_NE(thread, nullptr);
    std::mutex mutex;
    std::vector<uint64_t> pausesAt;
    road.links.onSend = [&](const std::shared_ptr<_stFrameWrapper>&) {
        gate.wait();
        std::lock_guard<std::mutex> lock(mutex);
        pausesAt.push_back(thread->passPauses());
    };
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(100))));
    ASSERT_TRUE(gate.waitEntered(1));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(1, 16, 1))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, 2))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(3))));
    gate.open();
    ASSERT_TRUE(road.links.waitFor(4));
    ASSERT_EQ(tagsSent(road), (std::vector<uint8_t>{100, 1, 2, 3}));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(pausesAt.size(), 4u);
    EXPECT_EQ(pausesAt[2] - pausesAt[1], 0u) << "a pause between two hosts' answers";
    EXPECT_EQ(pausesAt[3] - pausesAt[2], 1u) << "no pause before the frame of no answer";
}

// An answer past kJoinedBytes leaves in runs of at most that many bytes, in
// order; another host's answers take their turns between the runs.
TEST(OutputAnswerWindow, AnAnswerPastTheJoinedBoundLeavesInRuns)
{
    // What a frame counts beyond its data.
    const uint64_t overhead = CBaseOutputThread::bytesOf(*rawOf(answerTo(1, 0, 0)));
    struct SCase {
        const char* name;
        size_t dataBytes;  // of each frame of the answer
        uint8_t frames;
        bool otherHost;  // host 2 has three answers of one frame
        std::vector<uint8_t> tags;
        std::vector<size_t> joins;
    };
    // 64 KiB of data: three frames a run. Four frames that fill the bound
    // exactly join in one run.
    const size_t exact = static_cast<size_t>(CBaseOutputThread::kJoinedBytes / 4 - overhead);
    const SCase cases[] = {
        {"three a run, another host between", 65536, 10, true,
         {100, 1, 2, 3, 50, 4, 5, 6, 51, 7, 8, 9, 52, 10, 200}, {3, 3, 3}},
        {"bound filled exactly, alone", exact, 9, false, {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200}, {4, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        COutputRoad road;
        CGate gate;
        road.links.onSend = [&gate](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
        ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(100))));
        ASSERT_TRUE(gate.waitEntered(1));
        for (uint8_t i = 1; i <= c.frames; ++i) {
            auto pack = answerTo(1, c.dataBytes, i);
            pack->moreOfAnswer = i < c.frames;
            ASSERT_TRUE(frameroute::sendFrame(rawOf(pack)));
        }
        if (c.otherHost) {
            for (uint8_t tag = 50; tag <= 52; ++tag) {
                ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(2, 16, tag))));
            }
        }
        ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(200))));
        gate.open();
        ASSERT_TRUE(road.links.waitFor(c.tags.size()));
        EXPECT_EQ(tagsSent(road), c.tags);
        EXPECT_EQ(road.links.joins(), c.joins);
    }
}

// Answers to a connection that is gone leave the queue with their bytes and
// are not sent; its window is empty.
TEST(OutputAnswerWindow, AnswersToAGoneConnectionLeave)
{
    SGatedConnection at(0x5150);
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, 1, at.bev))));
    ASSERT_TRUE(at.gate.waitEntered(1));
    for (uint8_t i = 2; i <= 11; ++i) {
        ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, i, at.bev))));
    }
    EXPECT_GT(at.connection->windowBytes(), 0u);
    requestsources::close(at.connection);
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(99))));
    at.gate.open();
    ASSERT_TRUE(at.road.links.waitFor(2));
    EXPECT_EQ(tagsSent(at.road), (std::vector<uint8_t>{1, 99}));
    EXPECT_TRUE(eventwait::until([&at] { return at.thread->heldBytes() == 0; }));
    EXPECT_EQ(at.connection->windowBytes(), 0u);
    // What is still answered to it is not counted anywhere.
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, 12, at.bev))));
    EXPECT_EQ(at.connection->windowBytes(), 0u);
}

// A connection gone before the pass is taken: its answers leave the queue
// as the pass is taken, their bytes with them, before anything of the pass
// is sent.
TEST(OutputAnswerWindow, AnswersGoneBeforeThePassLeaveWhenItIsTaken)
{
    SGatedConnection at(0x5151);
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(1))));
    ASSERT_TRUE(at.gate.waitEntered(1));
    for (uint8_t i = 2; i <= 11; ++i) {
        ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, i, at.bev))));
    }
    const auto anchor = rawOf(noticeOf(99));
    ASSERT_TRUE(frameroute::sendFrame(anchor));
    requestsources::close(at.connection);
    at.gate.letOne();
    // The next pass at the links holds no more than the anchor.
    ASSERT_TRUE(at.gate.waitEntered(2));
    EXPECT_EQ(at.thread->heldBytes(), CBaseOutputThread::bytesOf(*anchor));
    at.gate.open();
    ASSERT_TRUE(at.road.links.waitFor(2));
    EXPECT_TRUE(eventwait::until([&at] { return at.thread->heldBytes() == 0; }));
    EXPECT_EQ(tagsSent(at.road), (std::vector<uint8_t>{1, 99}));
}

// A connection gone after the pass was taken and before its answer is sent:
// the answer is not sent, the rest of the pass is.
TEST(OutputAnswerWindow, AnAnswerGoneWithinThePassIsNotSent)
{
    SGatedConnection at(0x5152);
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(1))));
    ASSERT_TRUE(at.gate.waitEntered(1));
    // One pass: the datagram host's answer first, then the connection's.
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(3, 16, 10))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, 20, at.bev))));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(noticeOf(99))));
    at.gate.letOne();
    ASSERT_TRUE(at.gate.waitEntered(2));
    requestsources::close(at.connection);
    at.gate.open();
    ASSERT_TRUE(at.road.links.waitFor(3));
    EXPECT_TRUE(eventwait::until([&at] { return at.thread->heldBytes() == 0; }));
    EXPECT_EQ(tagsSent(at.road), (std::vector<uint8_t>{1, 10, 99}));
}

// An answer belongs to the connection its request came over: once that
// has closed, the answer is dropped, even when a new connection has been
// given the same address meanwhile; it is neither sent nor charged to the
// new one. An answer that names no host is bounded as any other frame.
TEST(OutputAnswerWindow, AnswerToAClosedConnectionNotDeliveredToItsSuccessor)
{
    CScopedSetting bound("BEXON_OUTPUT_QUEUE_MAX_BYTES", "1048576");
    SGatedConnection at(0x5153);
    std::shared_ptr<_stFrameWrapper> late = answerTo(0, 16, 1, at.bev);
    ASSERT_EQ(late->source, at.connection);
    requestsources::close(at.connection);
    std::shared_ptr<CRequestSource> successor = requestsources::openConnection(at.bev);
    ASSERT_TRUE(frameroute::sendFrame(rawOf(answerTo(0, 16, 7, at.bev))));
    ASSERT_TRUE(at.gate.waitEntered(1));
    ASSERT_TRUE(frameroute::sendFrame(rawOf(late)));
    EXPECT_EQ(successor->windowBytes(), CBaseOutputThread::bytesOf(*rawOf(answerTo(0, 16, 0, at.bev))))
        << "the closed connection's answer was charged to its successor";
    // Answers that name no host past the bound: refused.
    size_t refused = 0;
    for (uint8_t i = 0; i < 40; ++i) {
        auto unnamed = answerTo(0, 65536, 50, at.bev);
        unnamed->source.reset();
        refused += frameroute::sendFrame(rawOf(unnamed)) ? 0 : 1;
    }
    EXPECT_GT(refused, 0u) << "answers of no known host passed the bound";
    at.gate.open();
    ASSERT_TRUE(eventwait::until([&at] { return at.thread->heldBytes() == 0; }));
    const std::vector<uint8_t> tags = tagsSent(at.road);
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags.front(), 7);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), 0) << "the closed connection's answer reached its successor";
    EXPECT_EQ(at.thread->goneAnswersDropped(), 1u);
    EXPECT_EQ(successor->windowBytes(), 0u);
}

}  // namespace output_answer_window_test
