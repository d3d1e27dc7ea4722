// The byte bound of the request frames queued for the reassembly worker:
// a TCP connection waits for room, a datagram is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DeviceLinks.h"
#include "core/EventWait.h"
#include "core/FakeClock.h"
#include "core/LogCapture.h"
#include "core/QuietLinks.h"
#include "core/TestHome.h"
#include "miravo/CDealHtaFrame0002Thread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/RequestFrames.h"
#include "storage/StorageTestSupport.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace request_queue_test {

namespace {

const auto& g_requestQueueHome = TestHome::path();

using requestframes::SPack;

constexpr uint64_t kBound = 1u << 20;

// A TCP intake over one stream of frames, on a thread of its own: it hands
// the frames in one by one and stops at one that pauses its connection,
// to hand that one in again once resumed. Frames without a connection
// (fd != 0) are datagrams: nothing is paused for them. onPause runs in
// each pause before the connection is handed to the queue.
class CStreamIntake : public CQuietLinks {
public:
    CStreamIntake(CDealHtaFrame0002Thread& queue, std::vector<FrameWrapperPtr> stream,
                  std::function<void()> onPause = {})
        : m_queue(queue), m_stream(std::move(stream)), m_onPause(std::move(onPause))
    {
        devicelinks::install(this);
    }
    ~CStreamIntake() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_end = true;
        }
        m_cond.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        devicelinks::install(nullptr);
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    // Until the intake stops at a pause, or has handed in every frame.
    bool waitPausedOrDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [this] { return m_paused || m_at == m_stream.size(); });
    }
    bool waitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [this] { return m_at == m_stream.size(); });
    }
    size_t pauses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }
    size_t resumes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_resumes;
    }
    // The queue's held bytes after each frame handed in, at most.
    uint64_t mostHeld()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mostHeld;
    }

    bufferevent* pauseReading(const _stFrameWrapper& frame) override
    {
        if (frame.fd != 0) {
            return nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paused = true;
            ++m_pauses;
            m_cond.notify_all();
        }
        if (m_onPause) {
            m_onPause();
        }
        return connection();
    }
    void resumeReading(bufferevent* bev) override
    {
        EXPECT_EQ(bev, connection());
        std::lock_guard<std::mutex> lock(m_mutex);
        EXPECT_TRUE(m_paused) << "resumed while reading";
        m_paused = false;
        ++m_resumes;
        m_cond.notify_all();
    }

private:
    bufferevent* connection() { return reinterpret_cast<bufferevent*>(&m_token); }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_end && m_at < m_stream.size()) {
            if (m_paused) {
                m_cond.wait(lock);
                continue;
            }
            FrameWrapperPtr frame = m_stream[m_at];
            const size_t pauses = m_pauses;
            lock.unlock();
            m_queue.setFrameWrapper(frame);
            const uint64_t held = m_queue.queuedBytes();
            lock.lock();
            m_mostHeld = std::max(m_mostHeld, held);
            // A frame that paused its connection is handed in again, even
            // when the connection was resumed before it returned.
            if (m_pauses == pauses) {
                ++m_at;
            }
            m_cond.notify_all();
        }
    }

    CDealHtaFrame0002Thread& m_queue;
    std::vector<FrameWrapperPtr> m_stream;
    std::function<void()> m_onPause;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    size_t m_at = 0;
    bool m_paused = false;
    bool m_end = false;
    size_t m_pauses = 0;
    size_t m_resumes = 0;
    uint64_t m_mostHeld = 0;
    int m_token = 0;
    std::thread m_thread;
};

// Collects the answers the worker sends. The worker waits in each answer
// past the number let go (all unless let() says otherwise).
class CAnswers {
public:
    void add(const FrameWrapperPtr& answer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_answers.push_back(answer);
        m_cond.notify_all();
        const size_t number = m_answers.size();
        m_cond.wait(lock, [&] { return number <= m_let; });
    }
    void let(size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_let = count;
        m_cond.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_answers.size() >= count; });
    }
    std::vector<FrameWrapperPtr> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<FrameWrapperPtr> m_answers;
    size_t m_let = std::numeric_limits<size_t>::max();
};

// A queue of that bound whose answers are collected, made once the
// dispatcher exists.
struct SAnsweredQueue {
    explicit SAnsweredQueue(uint64_t bound) : setting("BEXON_REQUEST_QUEUE_MAX_BYTES", std::to_string(bound))
    {
        queue.setAnswerSink([this](const FrameWrapperPtr& answer) { answers.add(answer); });
    }
    const bool dispatcher = (static_cast<void>(g_requestQueueHome), CMiravoBase::getInstance() != nullptr);
    storage_test::CScopedEnv setting;
    CAnswers answers;
    CDealHtaFrame0002Thread queue;
};

// Lets every answer go, so that the worker can stop.
struct SLetGo {
    CAnswers& answers;
    ~SLetGo() { answers.let(std::numeric_limits<size_t>::max()); }
};

uint16_t serialOf(const FrameWrapperPtr& answer)
{
    return static_cast<uint16_t>(answer->data[12] | (answer->data[13] << 8));
}

int resultOf(const FrameWrapperPtr& answer)
{
    ResponseFrame::CSyncResponse sync;
    EXPECT_TRUE(sync.ParseFromArray(answer->data + 18, static_cast<int>(answer->bufferSize - 19)));
    return sync.op_result();
}

// The frames of requestframes::twoPackRequest: 633 and 438 bytes.
std::vector<FrameWrapperPtr> twoPackRequest(uint16_t serial, int64_t fd)
{
    std::vector<FrameWrapperPtr> frames;
    for (const SPack& pack : requestframes::twoPackRequest(serial)) {
        frames.push_back(requestframes::wrapper(pack, fd));
    }
    return frames;
}

// Request (5,7,1) in one pack, with filler bytes of an unknown field.
FrameWrapperPtr onePackRequest(uint16_t serial, uint8_t filler, int64_t fd)
{
    std::vector<uint8_t> message = {0x08, 0x01, 0x7A, filler};
    message.resize(message.size() + filler, 0x55);
    return requestframes::wrapper(SPack{5, 7, 1, serial, 1, 0, message, 2}, fd);
}

// Requests 1 to count, each answered 1 once, in order.
void expectAnsweredInOrder(const std::vector<FrameWrapperPtr>& got, size_t count)
{
    ASSERT_EQ(got.size(), count);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(serialOf(got[i]), i + 1) << "answer " << i;
        ASSERT_EQ(resultOf(got[i]), 1) << "answer " << i;
    }
}

}  // namespace

// 1,500 requests in one stream, more than twice the bound, queued while the
// worker has not started: the connection pauses at the bound, is read again
// once the worker has drained the queue to half of it, and every request
// is answered once, in order.
TEST(RequestQueue, StreamPausesAtTheBoundAndEveryRequestIsAnsweredInOrder)
{
    SAnsweredQueue bounded(kBound);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CAnswers& answers = bounded.answers;
    ASSERT_EQ(queue.maxQueuedBytes(), kBound);
    std::vector<FrameWrapperPtr> stream;
    uint64_t total = 0;
    for (uint16_t serial = 1; serial <= 1500; ++serial) {
        for (const auto& frame : twoPackRequest(serial, 0)) {
            total += CDealHtaFrame0002Thread::queuedCost(*frame);
            stream.push_back(frame);
        }
    }
    ASSERT_GT(total, 2 * kBound);
    CStreamIntake intake(queue, stream);
    intake.start();
    ASSERT_TRUE(intake.waitPausedOrDone());
    EXPECT_EQ(intake.pauses(), 1u) << "the stream did not pause at the bound";
    EXPECT_LE(queue.queuedBytes(), kBound);
    // Paused for want of room, not before.
    EXPECT_GT(queue.queuedBytes() + 633 + CDealHtaFrame0002Thread::kQueuedFrameCost, kBound);

    queue.Start();
    ASSERT_TRUE(intake.waitDone());
    ASSERT_TRUE(answers.waitFor(1500));
    EXPECT_GE(intake.pauses(), 1u);
    EXPECT_EQ(intake.resumes(), intake.pauses());
    EXPECT_LE(intake.mostHeld(), kBound);
    expectAnsweredInOrder(answers.all(), 1500);
    EXPECT_TRUE(eventwait::until([&] { return queue.queuedBytes() == 0; }));
}

// The bytes held are the costs of the frames queued or being worked on, to
// the byte, at each frame the worker answers (frames of one connection and
// datagrams of one sender interleaved, of many sizes, more of them coming
// while it works), and none once all are done.
TEST(RequestQueue, HeldBytesAreThoseOfTheFramesNotDone)
{
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CAnswers& answers = bounded.answers;
    const SLetGo letGo{answers};
    std::map<uint16_t, uint64_t> costs;
    uint64_t total = 0;
    auto handIn = [&](uint16_t first, uint16_t last) {
        for (uint16_t serial = first; serial <= last; ++serial) {
            FrameWrapperPtr frame =
                onePackRequest(serial, static_cast<uint8_t>(serial * 37 % 120), serial % 2 == 0 ? 0 : 7);
            costs[serial] = CDealHtaFrame0002Thread::queuedCost(*frame);
            total += costs[serial];
            queue.setFrameWrapper(frame);
        }
    };
    handIn(1, 8);
    EXPECT_EQ(queue.queuedBytes(), total);
    answers.let(0);
    queue.Start();
    uint64_t done = 0;
    for (size_t k = 0; k < 14; ++k) {
        // The worker waits in answer k + 1: the frames of the k before it
        // are done.
        ASSERT_TRUE(answers.waitFor(k + 1));
        if (k == 3) {
            handIn(9, 14);
        }
        EXPECT_EQ(queue.queuedBytes(), total - done) << "at answer " << k + 1;
        done += costs.at(serialOf(answers.all()[k]));
        answers.let(k + 1);
    }
    EXPECT_TRUE(eventwait::until([&] { return queue.queuedBytes() == 0; }));
    EXPECT_EQ(queue.queuedBytes(), 0u);
    std::map<uint16_t, int> answered;
    for (const auto& answer : answers.all()) {
        ++answered[serialOf(answer)];
    }
    EXPECT_EQ(answered.size(), 14u);
    for (const auto& [serial, times] : answered) {
        EXPECT_EQ(times, 1) << "request " << serial;
    }
}

// The worker drains the whole queue after a frame was refused and before
// the pause of its connection is registered, so no drain to half comes
// after the pause: the queue resumes the connection itself, and the stream
// goes on to its end, every request answered once, in order.
TEST(RequestQueue, ConnectionPausedAfterTheQueueDrainedIsResumed)
{
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kLeastMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CAnswers& answers = bounded.answers;
    constexpr uint16_t kRequests = 150;
    std::vector<FrameWrapperPtr> stream;
    for (uint16_t serial = 1; serial <= kRequests; ++serial) {
        for (const auto& frame : twoPackRequest(serial, 0)) {
            stream.push_back(frame);
        }
    }
    bool drained = false;
    size_t resumesAtDrain = 0;
    CStreamIntake intake(queue, stream, [&] {
        if (drained) {
            return;
        }
        // The worker starts only now and finishes the queue.
        queue.Start();
        drained = eventwait::until([&] { return queue.queuedBytes() == 0; });
        resumesAtDrain = intake.resumes();
    });
    intake.start();
    ASSERT_TRUE(intake.waitDone()) << "the connection was never resumed";
    EXPECT_TRUE(drained);
    EXPECT_EQ(resumesAtDrain, 0u);
    EXPECT_EQ(intake.resumes(), intake.pauses());
    ASSERT_TRUE(answers.waitFor(kRequests));
    expectAnsweredInOrder(answers.all(), kRequests);
}

// Datagrams cannot wait: past the bound they are refused, one warning for
// the episode naming the setting and one line counting what it refused
// once the queue has drained to half its bound.
TEST(RequestQueue, DatagramsPastTheBoundAreRefusedByEpisode)
{
    // The least bound: the lines of the episode stay in the log capture.
    constexpr uint64_t kLeast = CDealHtaFrame0002Thread::kLeastMaxQueuedBytes;
    SAnsweredQueue bounded(kLeast);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CAnswers& answers = bounded.answers;
    CStreamIntake links(queue, {});
    LogCapture log;
    // Single packs of (5,7,1): the worker answers each.
    const SPack one{5, 7, 1, 0, 1, 0, {0x08, 0x01}, 2};
    const uint64_t cost = CDealHtaFrame0002Thread::queuedCost(*requestframes::wrapper(one, 7));
    const size_t fit = kLeast / cost;
    for (size_t i = 0; i < fit + 25; ++i) {
        SPack pack = one;
        pack.serial = static_cast<uint16_t>(i + 1);
        queue.setFrameWrapper(requestframes::wrapper(pack, 7));
    }
    EXPECT_EQ(queue.queuedBytes(), fit * cost);
    EXPECT_EQ(links.pauses(), 0u);
    EXPECT_EQ(log.count("queue full"), 1u);
    EXPECT_EQ(log.count("BEXON_REQUEST_QUEUE_MAX_BYTES"), 1u);
    queue.Start();
    ASSERT_TRUE(answers.waitFor(fit));
    EXPECT_TRUE(eventwait::until([&] { return log.count("queue drained") == 1; }));
    EXPECT_EQ(log.count("25 request frames refused since it was full"), 1u);
    // Room again: the next one is taken, with no new warning.
    SPack later = one;
    later.serial = 60000;
    queue.setFrameWrapper(requestframes::wrapper(later, 7));
    ASSERT_TRUE(answers.waitFor(fit + 1));
    EXPECT_EQ(serialOf(answers.all().back()), 60000);
    EXPECT_EQ(log.count("queue full"), 1u);
}

// At a stop the queue is dropped with one line counting what it held.
TEST(RequestQueue, StopDropsTheQueueInOneLine)
{
    (void)g_requestQueueHome;
    CMiravoBase::getInstance();
    LogCapture log;
    uint64_t held = 0;
    {
        CDealHtaFrame0002Thread queue;
        for (uint16_t serial = 1; serial <= 3; ++serial) {
            for (const auto& frame : twoPackRequest(serial, 0)) {
                queue.setFrameWrapper(frame);
            }
        }
        held = queue.queuedBytes();
    }
    EXPECT_EQ(held, 3 * (633 + 438 + 2 * CDealHtaFrame0002Thread::kQueuedFrameCost));
    EXPECT_EQ(log.count("stopped: 6 request frames not processed, dropped (" + std::to_string(held) + " bytes held)"),
              1u);
}

// One connection writes the first pack of a two-pack request, ten one-pack
// requests and the second pack at once. More than the time-out passes
// while its frames wait behind each other at the worker: the service held
// them, the host was not silent, and the request is answered 1. A host
// that truly sends nothing more loses its request at the time-out.
TEST(RequestQueue, TimeOutCountsNoTimeTheServiceHeldTheSource)
{
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CAnswers& answers = bounded.answers;
    CFakeClock clock;
    const std::vector<FrameWrapperPtr> packs = twoPackRequest(1, 0);
    queue.setFrameWrapper(packs[0]);
    for (uint16_t serial = 2; serial <= 11; ++serial) {
        queue.setFrameWrapper(onePackRequest(serial, 10, 0));
    }
    queue.setFrameWrapper(packs[1]);
    queue.Deal();
    EXPECT_EQ(queue.pendingCount(), 1u);
    for (int frame = 0; frame < 11; ++frame) {
        clock.advance(CDealHtaFrame0002Thread::kPendingTimeout + std::chrono::seconds(1));
        queue.Deal();
    }
    const std::vector<FrameWrapperPtr> got = answers.all();
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(serialOf(got.back()), 1);
    EXPECT_EQ(resultOf(got.back()), 1) << "the request was dropped while its packs waited";
    EXPECT_EQ(queue.pendingCount(), 0u);

    queue.setFrameWrapper(twoPackRequest(20, 0)[0]);
    queue.Deal();
    EXPECT_EQ(queue.pendingCount(), 1u);
    clock.advance(CDealHtaFrame0002Thread::kPendingTimeout);
    queue.dropIdle(clock.now());
    EXPECT_EQ(queue.pendingCount(), 0u);
}

namespace {

// A datagram sender's frame: senders are told apart by their port.
FrameWrapperPtr fromSender(FrameWrapperPtr frame, uint8_t port)
{
    frame->peer[0] = 2;  // AF_INET
    frame->peer[3] = port;
    return frame;
}

// A frame of a TCP connection with that source.
FrameWrapperPtr fromConnection(FrameWrapperPtr frame, const std::shared_ptr<CRequestSource>& source,
                               bufferevent* connection)
{
    frame->fd = 0;
    std::memcpy(frame->peer, &connection, sizeof(connection));
    frame->source = source;
    return frame;
}

}  // namespace

// The host's silence on a pending request runs from the reading of its
// last pack, whatever else the same host sends meanwhile: requests every
// 5 s for 40 s do not keep the stale pack, and the same key sent afresh is
// a fresh request; its second pack 20 s after the first, with requests in
// between, still completes it.
TEST(RequestQueue, OtherFramesOfTheSourceDoNotRestartTheTimeOut)
{
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CFakeClock clock;
    const auto hand = [&](const FrameWrapperPtr& frame) {
        queue.setFrameWrapper(fromSender(frame, 1));
        queue.Deal();
    };
    const auto requestsFor = [&](std::chrono::seconds span, uint16_t serial) {
        for (auto at = std::chrono::seconds(0); at < span; at += std::chrono::seconds(5)) {
            clock.advance(std::chrono::seconds(5));
            hand(onePackRequest(serial++, 10, 7));
        }
    };
    const std::vector<FrameWrapperPtr> stale = twoPackRequest(1, 7);
    hand(stale[0]);
    ASSERT_EQ(queue.pendingCount(), 1u);
    requestsFor(std::chrono::seconds(40), 100);
    EXPECT_EQ(queue.pendingCount(), 0u) << "the stale pack was kept by the host's other requests";
    for (const auto& frame : twoPackRequest(1, 7)) {
        hand(frame);
    }
    std::vector<FrameWrapperPtr> got = bounded.answers.all();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(serialOf(got.back()), 1);
    EXPECT_EQ(resultOf(got.back()), 1) << "the fresh request was taken for the stale one";

    const std::vector<FrameWrapperPtr> slow = twoPackRequest(2, 7);
    hand(slow[0]);
    requestsFor(std::chrono::seconds(20), 200);
    hand(slow[1]);
    got = bounded.answers.all();
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(serialOf(got.back()), 2);
    EXPECT_EQ(resultOf(got.back()), 1);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

// A datagram sender's second pack waits 40 s while its answer window, or
// the windows of all datagram senders, are full, and a connection's
// requests are worked meanwhile: the service held the sender, the host was
// not silent, and the request is answered 1 once the pack comes.
TEST(RequestQueue, TimeOutCountsNoTimeTheSourceWasHeldWhileOthersWereWorked)
{
    struct SCase {
        const char* name;
        bool allWindows;
    };
    for (const SCase& c : {SCase{"its own window", false}, SCase{"the windows of all senders", true}}) {
        SCOPED_TRACE(c.name);
        SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
        CDealHtaFrame0002Thread& queue = bounded.queue;
        CFakeClock clock;
        int token = 0;
        bufferevent* connection = reinterpret_cast<bufferevent*>(&token);
        const std::shared_ptr<CRequestSource> other = requestsources::openConnection(connection);
        const std::vector<FrameWrapperPtr> packs = twoPackRequest(3, 7);
        queue.setFrameWrapper(fromSender(packs[0], 1));
        queue.Deal();
        ASSERT_EQ(queue.pendingCount(), 1u);
        const std::shared_ptr<CRequestSource> sender = requestsources::find(*packs[0]);
        ASSERT_TRUE(sender);
        const std::shared_ptr<CRequestSource> filler = requestsources::of(*fromSender(onePackRequest(1, 1, 7), 2));
        std::shared_ptr<CAnswerCharge> full = c.allWindows ? filler->charge(CRequestSource::kDatagramWindowsBytes)
                                                           : sender->charge(CRequestSource::kAnswerWindowBytes);
        ASSERT_TRUE(c.allWindows ? requestsources::datagramWindowsFull() : sender->windowFull());
        for (uint16_t serial = 10; serial < 18; ++serial) {
            clock.advance(std::chrono::seconds(5));
            queue.setFrameWrapper(fromConnection(onePackRequest(serial, 10, 7), other, connection));
            queue.Deal();
        }
        ASSERT_EQ(bounded.answers.all().size(), 8u);
        full.reset();
        clock.advance(std::chrono::seconds(1));
        queue.setFrameWrapper(fromSender(packs[1], 1));
        queue.Deal();
        const std::vector<FrameWrapperPtr> got = bounded.answers.all();
        ASSERT_EQ(got.size(), 9u);
        EXPECT_EQ(serialOf(got.back()), 3);
        EXPECT_EQ(resultOf(got.back()), 1) << "dropped while the service held its sender";
        requestsources::close(other);
    }
}

// Every answer carries the source of its request: the worker's, an
// acknowledgement of a pack, and one made on the fast path; and the host
// is known from then on.
TEST(RequestQueue, AnswersCarryTheSourceOfTheirRequest)
{
    struct SCase {
        const char* name;
        SPack pack;
    };
    const std::vector<SCase> cases = {
        {"worker", SPack{5, 7, 1, 41, 1, 0, {0x08, 0x01}, 2}},
        {"acknowledgement", SPack{5, 7, 1, 42, 2, 0, {0x08, 0x01}, 1}},
        {"fast path", SPack{1, 1, 0, 43, 1, 0, {}, 2}},
    };
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        FrameWrapperPtr frame = fromSender(requestframes::wrapper(cases[i].pack, 7), static_cast<uint8_t>(10 + i));
        const std::shared_ptr<CRequestSource> source = requestsources::of(*frame);
        frame->source = source;
        queue.setFrameWrapper(frame);
        if (bounded.answers.all().size() == i) {
            queue.Deal();
        }
        const std::vector<FrameWrapperPtr> got = bounded.answers.all();
        ASSERT_EQ(got.size(), i + 1);
        EXPECT_EQ(serialOf(got.back()), cases[i].pack.serial);
        EXPECT_EQ(got.back()->source, source);
        EXPECT_TRUE(source->known()) << "a host read from is no new host";
    }
}

// A sender's first pack, its requests and its second pack come at once and
// wait behind another sender's requests, which take every other turn and
// 5 s each: the host was not silent on the request, whose last pack was
// read with the rest, and it is answered 1.
TEST(RequestQueue, TimeOutWaitsForTheFramesOfTheSourceQueuedBehindOthers)
{
    SAnsweredQueue bounded(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = bounded.queue;
    CFakeClock clock;
    const std::vector<FrameWrapperPtr> packs = twoPackRequest(3, 7);
    queue.setFrameWrapper(fromSender(packs[0], 1));
    for (uint16_t serial = 10; serial < 18; ++serial) {
        queue.setFrameWrapper(fromSender(onePackRequest(serial, 10, 7), 1));
        queue.setFrameWrapper(fromSender(onePackRequest(static_cast<uint16_t>(serial + 100), 10, 7), 2));
    }
    queue.setFrameWrapper(fromSender(packs[1], 1));
    for (int frame = 0; frame < 18; ++frame) {
        queue.Deal();
        clock.advance(std::chrono::seconds(5));
    }
    const std::vector<FrameWrapperPtr> got = bounded.answers.all();
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(serialOf(got.back()), 3);
    EXPECT_EQ(resultOf(got.back()), 1) << "dropped while its packs waited behind another sender";
}

namespace {

// Links of one TCP connection whose pauses and resumes are counted, for a
// test that is itself the connection's intake.
class CPausedConnection : public CQuietLinks {
public:
    CPausedConnection() : source(requestsources::openConnection(connection())) { devicelinks::install(this); }
    ~CPausedConnection() override
    {
        devicelinks::install(nullptr);
        requestsources::close(source);
    }

    bufferevent* pauseReading(const _stFrameWrapper& frame) override
    {
        if (frame.source != source || source->gone()) {
            return nullptr;
        }
        ++pauses;
        return connection();
    }
    void resumeReading(bufferevent* bev) override
    {
        EXPECT_EQ(bev, connection());
        ++resumes;
    }
    FrameWrapperPtr frame(FrameWrapperPtr frame) { return fromConnection(std::move(frame), source, connection()); }

    bufferevent* connection() { return reinterpret_cast<bufferevent*>(&m_token); }

    const std::shared_ptr<CRequestSource> source;
    size_t pauses = 0;
    size_t resumes = 0;

private:
    int m_token = 0;
};

// Bounds under which a connection's stream pauses: at its own share, which
// it fills, or at the whole queue, which a datagram sender fills.
struct SPauseCase {
    const char* name;
    uint64_t queueBound;
    uint64_t share;
    bool datagramsFill;
};
const SPauseCase kPauseCases[] = {
    {"paused at its share", CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes,
     CDealHtaFrame0002Thread::kLeastMaxSourceBytes, false},
    {"paused at the whole queue", CDealHtaFrame0002Thread::kLeastMaxQueuedBytes,
     CDealHtaFrame0002Thread::kDefaultMaxSourceBytes, true},
};

// A queue under those bounds, and a connection whose pack 1 of a two-pack
// request is pending there.
struct SPendingOnConnection {
    explicit SPendingOnConnection(const SPauseCase& c)
        : datagramsFill(c.datagramsFill),
          share("BEXON_REQUEST_SOURCE_MAX_BYTES", std::to_string(c.share)),
          answered(c.queueBound)
    {
        queue.setFrameWrapper(links.frame(packs[0]));
        queue.Deal();
        EXPECT_EQ(queue.pendingCount(), 1u);
    }
    // Hands in one-pack requests until one pauses the connection: that
    // one, which the intake keeps.
    FrameWrapperPtr pause()
    {
        uint16_t serial = 100;
        if (datagramsFill) {
            for (uint64_t held = 0; held != queue.queuedBytes() && serial < 2000; ++serial) {
                held = queue.queuedBytes();
                queue.setFrameWrapper(fromSender(onePackRequest(serial, 250, 7), 3));
            }
        }
        for (; links.pauses == 0 && serial < 4000; ++serial) {
            FrameWrapperPtr next = links.frame(onePackRequest(serial, 250, 0));
            queue.setFrameWrapper(next);
            if (links.pauses != 0) {
                return next;
            }
        }
        ADD_FAILURE() << "the connection was never paused";
        return nullptr;
    }
    const bool datagramsFill;
    storage_test::CScopedEnv share;
    SAnsweredQueue answered;
    CDealHtaFrame0002Thread& queue = answered.queue;
    CFakeClock clock;
    CPausedConnection links;
    const std::vector<FrameWrapperPtr> packs = twoPackRequest(1, 0);
};

}  // namespace

// A connection's pack 1 is pending and its stream pauses behind it; the
// worker takes more than the time-out, a second a frame, to drain it far
// enough to resume. The service held the connection all the while, so its
// pack 2, read at the resume, completes the request.
TEST(RequestQueue, TimeOutCountsNoTimeTheConnectionWasPaused)
{
    for (const SPauseCase& c : kPauseCases) {
        SCOPED_TRACE(c.name);
        SPendingOnConnection pending(c);
        CDealHtaFrame0002Thread& queue = pending.queue;
        CPausedConnection& links = pending.links;
        const FrameWrapperPtr kept = pending.pause();
        ASSERT_TRUE(kept);
        auto waited = std::chrono::seconds(0);
        while (links.resumes == 0 && waited < std::chrono::seconds(1000)) {
            pending.clock.advance(std::chrono::seconds(1));
            waited += std::chrono::seconds(1);
            queue.Deal();
        }
        ASSERT_EQ(links.resumes, 1u);
        ASSERT_GT(waited, CDealHtaFrame0002Thread::kPendingTimeout);
        // The intake hands in the frame it kept, then reads on.
        queue.setFrameWrapper(kept);
        queue.setFrameWrapper(links.frame(pending.packs[1]));
        while (queue.queuedBytes() > 0) {
            queue.Deal();
        }
        const std::vector<FrameWrapperPtr> got = pending.answered.answers.all();
        const auto request = std::find_if(got.begin(), got.end(), [](const auto& a) { return serialOf(a) == 1; });
        ASSERT_NE(request, got.end());
        EXPECT_EQ(resultOf(*request), 1) << "dropped while its connection was paused";
    }
}

// A connection closes while paused behind its pending pack 1: its hold
// ends as the worker drops its frames, and 30 s later the request is
// dropped by time.
TEST(RequestQueue, ConnectionClosedWhilePausedEndsItsHold)
{
    for (const SPauseCase& c : kPauseCases) {
        SCOPED_TRACE(c.name);
        SPendingOnConnection pending(c);
        CDealHtaFrame0002Thread& queue = pending.queue;
        // Another host's requests, for the takes: the first drops the
        // closed connection's frames.
        queue.setFrameWrapper(fromSender(onePackRequest(4000, 10, 7), 1));
        ASSERT_TRUE(pending.pause());
        requestsources::close(pending.links.source);
        queue.Deal();
        ASSERT_EQ(queue.pendingCount(), 1u);
        pending.clock.advance(CDealHtaFrame0002Thread::kPendingTimeout);
        queue.setFrameWrapper(fromSender(onePackRequest(4001, 10, 7), 1));
        queue.Deal();
        EXPECT_EQ(queue.pendingCount(), 0u) << "held time ran on after the close";
    }
}

// With no frame to come, the worker wakes by itself and drops a request on
// which its host has been silent for the time-out.
TEST(RequestQueue, WorkerDropsAnIdleRequestWithNoFurtherFrame)
{
    SAnsweredQueue answered(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = answered.queue;
    CFakeClock clock;
    LogCapture log;
    queue.Start();
    queue.setFrameWrapper(fromSender(twoPackRequest(9, 7)[0], 1));
    clock.advance(CDealHtaFrame0002Thread::kPendingTimeout);
    EXPECT_TRUE(eventwait::until([&] { return log.count("dropped: no pack for 30 s, 1 packs held") == 1; }));
}

// A datagram sender's pack 2 comes after spans in which its own window,
// the windows of all senders or both were full, 20 s together, and then
// 28 s or 32 s of its silence: held spans that overlap count once, so it
// completes after 28 s and is dropped after 32 s.
TEST(RequestQueue, TimeOutCountsOverlappingHoldsOnce)
{
    struct SSpan {
        bool all;
        int from;
        int to;
    };
    struct SCase {
        const char* name;
        std::vector<SSpan> spans;
    };
    const std::vector<SCase> cases = {
        {"its own window", {{false, 0, 20}}},
        {"all windows", {{true, 0, 20}}},
        {"all windows inside its own", {{false, 0, 20}, {true, 5, 15}}},
        {"its own inside all windows", {{true, 0, 20}, {false, 5, 15}}},
        {"overlapping", {{false, 0, 15}, {true, 5, 20}}},
    };
    uint16_t serial = 100;
    for (const SCase& c : cases) {
        for (const int silent : {28, 32}) {
            SCOPED_TRACE(std::string(c.name) + ", then silent " + std::to_string(silent) + " s");
            SAnsweredQueue answered(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
            CDealHtaFrame0002Thread& queue = answered.queue;
            CFakeClock clock;
            const std::vector<FrameWrapperPtr> packs = twoPackRequest(++serial, 7);
            queue.setFrameWrapper(fromSender(packs[0], 1));
            queue.Deal();
            ASSERT_EQ(queue.pendingCount(), 1u);
            const std::shared_ptr<CRequestSource> sender = requestsources::find(*packs[0]);
            const std::shared_ptr<CRequestSource> filler =
                requestsources::of(*fromSender(onePackRequest(1, 1, 7), 2));
            std::map<size_t, std::shared_ptr<CAnswerCharge>> held;
            for (int at = 0; at <= 20; ++at) {
                for (size_t i = 0; i < c.spans.size(); ++i) {
                    const SSpan& span = c.spans[i];
                    if (at == span.from) {
                        held[i] = span.all ? filler->charge(CRequestSource::kDatagramWindowsBytes)
                                           : sender->charge(CRequestSource::kAnswerWindowBytes);
                    } else if (at == span.to) {
                        held.erase(i);
                    }
                }
                if (at < 20) {
                    clock.advance(std::chrono::seconds(1));
                }
            }
            ASSERT_FALSE(sender->windowFull());
            ASSERT_FALSE(requestsources::datagramWindowsFull());
            clock.advance(std::chrono::seconds(silent));
            queue.setFrameWrapper(fromSender(packs[1], 1));
            queue.Deal();
            const std::vector<FrameWrapperPtr> got = answered.answers.all();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(resultOf(got.back()), silent < 30 ? 1 : -2);
        }
    }
}

// Past 64 pending requests the one dropped is the one on which its host
// has been silent longest: not a sender whose pack 1 was read first but
// whose answer window has been full since, ahead of 63 senders silent for
// 24 s.
TEST(RequestQueue, PastTheLimitTheLongestSilenceIsDropped)
{
    SAnsweredQueue answered(CDealHtaFrame0002Thread::kDefaultMaxQueuedBytes);
    CDealHtaFrame0002Thread& queue = answered.queue;
    CFakeClock clock;
    LogCapture log;
    const std::vector<FrameWrapperPtr> packs = twoPackRequest(1, 7);
    queue.setFrameWrapper(fromSender(packs[0], 1));
    queue.Deal();
    std::shared_ptr<CAnswerCharge> full =
        requestsources::find(*packs[0])->charge(CRequestSource::kAnswerWindowBytes);
    clock.advance(std::chrono::seconds(1));
    for (uint16_t other = 2; other <= CDealHtaFrame0002Thread::kMaxPending; ++other) {
        queue.setFrameWrapper(fromSender(twoPackRequest(other, 7)[0], static_cast<uint8_t>(other)));
        queue.Deal();
    }
    ASSERT_EQ(queue.pendingCount(), CDealHtaFrame0002Thread::kMaxPending);
    clock.advance(std::chrono::seconds(24));
    queue.setFrameWrapper(fromSender(twoPackRequest(200, 7)[0], 200));
    queue.Deal();
    EXPECT_EQ(queue.pendingCount(), CDealHtaFrame0002Thread::kMaxPending);
    EXPECT_EQ(log.count("dropped: more than 64 requests pending"), 1u);
    full.reset();
    queue.setFrameWrapper(fromSender(packs[1], 1));
    queue.Deal();
    const std::vector<FrameWrapperPtr> got = answered.answers.all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(serialOf(got[0]), 1);
    EXPECT_EQ(resultOf(got[0]), 1) << "the held sender's request was dropped first";
}

}  // namespace request_queue_test
