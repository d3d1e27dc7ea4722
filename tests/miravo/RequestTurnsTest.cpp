// The request worker serves its sources in turn: one frame each, each
// source within its share of the queue and its answer window; a source that
// is gone leaves the queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/QuietLinks.h"
#include "core/RequestSource.h"
#include "core/TestHome.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/RequestFrames.h"
#include "storage/StorageTestSupport.h"

namespace request_turns_test {

namespace {

const auto& g_requestTurnsHome = TestHome::path();

using requestframes::SPack;

// A single-pack (5,7,1): the worker answers it. A large one carries 4,000
// bytes of an unknown field: few frames fill a share, and their few log
// lines stay in the capture.
FrameWrapperPtr request(uint8_t host, uint16_t serial, bool datagram, bool large = false)
{
    std::vector<uint8_t> message = {0x08, 0x01};
    if (large) {
        message.insert(message.end(), {0x7A, 0xA0, 0x1F});
        message.resize(message.size() + 4000, 0x55);
    }
    FrameWrapperPtr frame = requestframes::wrapper(SPack{5, 7, 1, serial, 1, 0, message, 2}, datagram ? 7 : 0);
    frame->peer[0] = host;
    return frame;
}

uint16_t serialOf(const FrameWrapperPtr& answer)
{
    return static_cast<uint16_t>(answer->data[12] | (answer->data[13] << 8));
}

// Collects the answers, by the host they go to (the first peer byte).
class CAnswers {
public:
    void add(const FrameWrapperPtr& answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_order.push_back({answer->peer[0], serialOf(answer)});
        m_cond.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_order.size() >= count; });
    }
    // (host, serial) in the order answered.
    std::vector<std::pair<uint8_t, uint16_t>> order()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_order;
    }
    std::vector<uint16_t> serialsOf(uint8_t host)
    {
        std::vector<uint16_t> serials;
        for (const auto& [to, serial] : order()) {
            if (to == host) {
                serials.push_back(serial);
            }
        }
        return serials;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::pair<uint8_t, uint16_t>> m_order;
};

std::vector<uint16_t> serials(uint16_t from, uint16_t to)
{
    std::vector<uint16_t> all;
    for (uint16_t s = from; s <= to; ++s) {
        all.push_back(s);
    }
    return all;
}

// TCP connections told apart by the first peer byte: each pause and resume
// is recorded with what the connection's source held at that moment.
class CConnections : public CQuietLinks {
public:
    explicit CConnections(CDealHtaFrame0002Thread& queue) : m_queue(queue) { devicelinks::install(this); }
    ~CConnections() override { devicelinks::install(nullptr); }

    bufferevent* pauseReading(const _stFrameWrapper& frame) override
    {
        if (frame.fd != 0) {
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused[frame.peer[0]] += 1;
        return bevOf(frame.peer[0]);
    }
    void resumeReading(bufferevent* bev) override
    {
        const uint8_t host = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(bev) - 0x1000);
        // Called by the worker between two frames: what it holds is exact.
        const uint64_t held = m_queue.sourceBytes(*request(host, 0, false));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resumedHolding[host].push_back(held);
        m_cond.notify_all();
    }
    size_t pauses(uint8_t host)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paused[host];
    }
    bool waitResumed(uint8_t host)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return !m_resumedHolding[host].empty(); });
    }
    std::vector<uint64_t> resumedHolding(uint8_t host)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_resumedHolding[host];
    }

private:
    static bufferevent* bevOf(uint8_t host) { return reinterpret_cast<bufferevent*>(uintptr_t{0x1000} + host); }

    CDealHtaFrame0002Thread& m_queue;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::map<uint8_t, size_t> m_paused;
    std::map<uint8_t, std::vector<uint64_t>> m_resumedHolding;
};

class RequestTurns : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_requestTurnsHome;
        CMiravoBase::getInstance();
        m_queue.setAnswerSink([this](const FrameWrapperPtr& answer) { m_answers.add(answer); });
    }

    CDealHtaFrame0002Thread m_queue;
    CAnswers m_answers;
};

}  // namespace

// Two backlogs queued before a third source's one frame, which is served
// within a few frames: connections' first frames take every other turn
// beside the backlog, datagram senders take turns inside their client;
// each source keeps its own order.
TEST_F(RequestTurns, ABacklogDelaysAnotherSourceByAFewFramesAtMost)
{
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram senders" : "connections");
        CAnswers answers;
        CDealHtaFrame0002Thread queue;
        queue.setAnswerSink([&](const FrameWrapperPtr& answer) { answers.add(answer); });
        for (uint16_t s = 1; s <= 40; ++s) {
            queue.setFrameWrapper(request(1, s, datagram));
        }
        for (uint16_t s = 101; s <= 140; ++s) {
            queue.setFrameWrapper(request(2, s, datagram));
        }
        queue.setFrameWrapper(request(3, 500, datagram));
        queue.Start();
        ASSERT_TRUE(answers.waitFor(81));
        const auto order = answers.order();
        ASSERT_EQ(order.size(), 81u);
        using Answered = std::vector<std::pair<uint8_t, uint16_t>>;
        const Answered first = datagram ? Answered{{1, 1}, {2, 101}, {3, 500}, {1, 2}, {2, 102}}
                                        : Answered{{1, 1}, {1, 2}, {2, 101}, {1, 3}, {3, 500}};
        EXPECT_EQ(Answered(order.begin(), order.begin() + 5), first);
        EXPECT_EQ(answers.serialsOf(1), serials(1, 40));
        EXPECT_EQ(answers.serialsOf(2), serials(101, 140));
    }
}

// Only the connection past its share is paused, and it is resumed once its
// own share has drained to half; another connection is not paused.
TEST_F(RequestTurns, ConnectionPastItsSharePausedAloneUntilHalfDrained)
{
    constexpr uint64_t kShare = 64u << 10;
    storage_test::CScopedEnv share("BEXON_REQUEST_SOURCE_MAX_BYTES", std::to_string(kShare));
    CAnswers answers;
    CDealHtaFrame0002Thread queue;
    ASSERT_EQ(queue.maxSourceBytes(), kShare);
    queue.setAnswerSink([&](const FrameWrapperPtr& answer) { answers.add(answer); });
    CConnections links(queue);
    const uint64_t cost = CDealHtaFrame0002Thread::queuedCost(*request(1, 0, false, true));
    uint16_t handed = 0;
    while (links.pauses(1) == 0 && handed < 1000) {
        queue.setFrameWrapper(request(1, ++handed, false, true));
    }
    ASSERT_EQ(links.pauses(1), 1u);
    const uint64_t held = queue.sourceBytes(*request(1, 0, false));
    EXPECT_LE(held, kShare);
    EXPECT_GT(held + cost, kShare) << "paused before its share was full";
    // The other connection and a datagram sender are taken meanwhile.
    for (uint16_t s = 1; s <= 10; ++s) {
        queue.setFrameWrapper(request(2, s, false, true));
        queue.setFrameWrapper(request(9, s, true, true));
    }
    EXPECT_EQ(links.pauses(2), 0u);
    EXPECT_EQ(queue.sourceBytes(*request(2, 0, false)), 10 * cost);
    EXPECT_EQ(queue.queuedBytes(), held + 20 * cost);

    queue.Start();
    ASSERT_TRUE(links.waitResumed(1));
    const std::vector<uint64_t> resumed = links.resumedHolding(1);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_LE(resumed[0], kShare / 2);
    EXPECT_GT(resumed[0] + cost, kShare / 2) << "resumed later than at half its share";
    // The frame that paused it is handed in again, as the intake does.
    queue.setFrameWrapper(request(1, handed, false, true));
    ASSERT_TRUE(answers.waitFor(handed + 20u));
    EXPECT_EQ(answers.serialsOf(1), serials(1, handed));
    EXPECT_TRUE(links.resumedHolding(2).empty());
}

// A datagram sender past its share is refused by episode; another sender
// is taken all along.
TEST_F(RequestTurns, DatagramSenderPastItsShareRefusedByEpisode)
{
    constexpr uint64_t kShare = 64u << 10;
    storage_test::CScopedEnv share("BEXON_REQUEST_SOURCE_MAX_BYTES", std::to_string(kShare));
    CAnswers answers;
    CDealHtaFrame0002Thread queue;
    queue.setAnswerSink([&](const FrameWrapperPtr& answer) { answers.add(answer); });
    CConnections links(queue);
    LogCapture log;
    const uint64_t cost = CDealHtaFrame0002Thread::queuedCost(*request(1, 0, true, true));
    const size_t fit = kShare / cost;
    for (size_t i = 1; i <= fit + 30; ++i) {
        queue.setFrameWrapper(request(1, static_cast<uint16_t>(i), true, true));
        queue.setFrameWrapper(request(2, static_cast<uint16_t>(i), true, true));
    }
    EXPECT_EQ(queue.sourceBytes(*request(1, 0, true)), fit * cost);
    EXPECT_EQ(queue.sourceBytes(*request(2, 0, true)), fit * cost);
    EXPECT_EQ(log.count("its request frames refused until it drains"), 2u) << "one episode for each sender";
    EXPECT_EQ(log.count("BEXON_REQUEST_SOURCE_MAX_BYTES"), 2u);
    queue.Start();
    ASSERT_TRUE(answers.waitFor(2 * fit));
    EXPECT_TRUE(eventwait::until([&] { return log.count("request frames refused since its share was full") == 2; }));
    EXPECT_EQ(log.count("30 request frames refused since its share was full"), 2u);
    EXPECT_EQ(answers.serialsOf(1), serials(1, static_cast<uint16_t>(fit)));
}

// Datagram senders together hold a few shares: more senders do not take
// more of the queue.
TEST_F(RequestTurns, DatagramSendersTogetherHoldTheirShares)
{
    constexpr uint64_t kShare = 64u << 10;
    storage_test::CScopedEnv share("BEXON_REQUEST_SOURCE_MAX_BYTES", std::to_string(kShare));
    CDealHtaFrame0002Thread queue;
    CConnections links(queue);
    LogCapture log;
    const uint64_t cost = CDealHtaFrame0002Thread::queuedCost(*request(1, 0, true, true));
    for (uint8_t sender = 1; sender <= 2 * CDealHtaFrame0002Thread::kDatagramShares; ++sender) {
        for (uint16_t s = 1; s <= kShare / cost; ++s) {
            queue.setFrameWrapper(request(sender, s, true, true));
        }
    }
    const uint64_t all = kShare * CDealHtaFrame0002Thread::kDatagramShares;
    EXPECT_LE(queue.queuedBytes(), all);
    EXPECT_GT(queue.queuedBytes() + cost, all);
    EXPECT_EQ(log.count("datagram senders hold"), 1u);
    // A connection is not held back by them.
    queue.setFrameWrapper(request(50, 1, false, true));
    EXPECT_EQ(queue.sourceBytes(*request(50, 0, false)), cost);
}

// A full answer window stops that source alone; once it has room the
// source goes on, in order.
TEST_F(RequestTurns, FullAnswerWindowStopsItsSourceAlone)
{
    std::shared_ptr<CRequestSource> full = requestsources::of(*request(1, 0, true));
    std::shared_ptr<CAnswerCharge> waiting = full->charge(CRequestSource::kAnswerWindowBytes);
    ASSERT_TRUE(full->windowFull());
    for (uint16_t s = 1; s <= 5; ++s) {
        m_queue.setFrameWrapper(request(1, s, true));
        m_queue.setFrameWrapper(request(2, s, true));
    }
    m_queue.Start();
    // Turns would have put host 1's first frame before host 2's.
    ASSERT_TRUE(m_answers.waitFor(5));
    EXPECT_TRUE(m_answers.serialsOf(1).empty()) << "a source with a full window had a turn";
    EXPECT_EQ(m_answers.serialsOf(2), serials(1, 5));

    waiting.reset();
    EXPECT_FALSE(full->windowFull());
    ASSERT_TRUE(m_answers.waitFor(10));
    EXPECT_EQ(m_answers.serialsOf(1), serials(1, 5));
}

// A source that goes while its frames wait: they leave the queue with their
// bytes unanswered, also while the worker waits for another source's
// window, and the others are answered.
TEST_F(RequestTurns, SourceThatGoesLeavesTheQueue)
{
    LogCapture log;
    for (uint16_t s = 1; s <= 10; ++s) {
        m_queue.setFrameWrapper(request(1, s, false));
    }
    for (uint16_t s = 1; s <= 3; ++s) {
        m_queue.setFrameWrapper(request(2, s, false));
    }
    std::shared_ptr<CRequestSource> waiting = requestsources::find(*request(2, 0, false));
    ASSERT_NE(waiting, nullptr);
    std::shared_ptr<CAnswerCharge> full = waiting->charge(CRequestSource::kAnswerWindowBytes);
    std::shared_ptr<CRequestSource> gone = requestsources::find(*request(1, 0, false));
    ASSERT_NE(gone, nullptr);
    requestsources::close(gone);
    EXPECT_TRUE(gone->gone());
    m_queue.Start();
    // Host 1's turn comes first: its frames leave without an answer.
    EXPECT_TRUE(eventwait::until([&] { return log.count("is gone: 10 request frames dropped") == 1; }));
    EXPECT_EQ(m_queue.queuedBytes(), 3 * CDealHtaFrame0002Thread::queuedCost(*request(2, 0, false)));
    full.reset();
    ASSERT_TRUE(m_answers.waitFor(3));
    EXPECT_TRUE(eventwait::until([&] { return m_queue.queuedBytes() == 0; }));
    EXPECT_TRUE(m_answers.serialsOf(1).empty());
    EXPECT_EQ(m_answers.serialsOf(2), serials(1, 3));
}

// A worker already waiting for a window wakes at the stop.
TEST_F(RequestTurns, StopWakesAWorkerWaitingForAWindow)
{
    LogCapture log;
    auto queue = std::make_shared<CDealHtaFrame0002Thread>();
    std::shared_ptr<CRequestSource> full = requestsources::of(*request(4, 0, true));
    std::shared_ptr<CAnswerCharge> waiting = full->charge(CRequestSource::kAnswerWindowBytes);
    queue->setFrameWrapper(request(4, 1, true));
    queue->Start();
    ASSERT_TRUE(eventwait::until([&] { return queue->waits() >= 1; }));
    ASSERT_TRUE(eventwait::returns([queue] { queue->Stop(); })) << "the stop did not wake the worker";
    queue.reset();
    EXPECT_EQ(log.count("stopped: 1 request frames not processed, dropped"), 1u);
}

// The worker waits, the only frames queued being those of a source whose
// window is full, which fill the whole queue; another connection is paused
// at the whole queue with nothing queued. The full source closes: the
// waiting worker wakes, drops its frames and resumes the other connection
// at once, with no other frame to take.
TEST_F(RequestTurns, CloseWakesTheWaitingWorkerAndItResumesAtOnce)
{
    storage_test::CScopedEnv bound("BEXON_REQUEST_QUEUE_MAX_BYTES",
                                   std::to_string(CDealHtaFrame0002Thread::kLeastMaxQueuedBytes));
    LogCapture log;
    CDealHtaFrame0002Thread queue;
    CConnections links(queue);
    std::shared_ptr<CRequestSource> filler = requestsources::of(*request(1, 0, false));
    std::shared_ptr<CAnswerCharge> waiting = filler->charge(CRequestSource::kAnswerWindowBytes);
    uint16_t serial = 0;
    while (links.pauses(1) == 0 && serial < 100) {
        queue.setFrameWrapper(request(1, ++serial, false, true));
    }
    ASSERT_EQ(links.pauses(1), 1u);
    queue.setFrameWrapper(request(2, 1, false, true));
    ASSERT_EQ(links.pauses(2), 1u);
    queue.Start();
    ASSERT_TRUE(eventwait::until([&] { return queue.waits() >= 1; }));
    requestsources::close(filler);
    ASSERT_TRUE(links.waitResumed(2)) << "the paused connection was left paused";
    EXPECT_EQ(log.count("is gone: " + std::to_string(serial - 1) + " request frames dropped"), 1u);
    EXPECT_EQ(queue.queuedBytes(), 0u);
    EXPECT_TRUE(links.resumedHolding(1).empty());
}

}  // namespace request_turns_test
