// Push frames of notifications and the push thread without a desktop
// connection.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

#include "core/QuietLinks.h"
#include "core/DeviceLinks.h"
#include "core/EventWait.h"
#include "core/FrameRoute.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "miravo/CActivePushToHost.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CmiravoOptLog.h"
#include "storage/StorageTestSupport.h"

namespace {

// Byte i holds i * 7 + 1 modulo 256, so the data runs 1, 8, 15 and wraps from 253 to 4 at index
// 37. Neighbouring bytes differ, which makes a payload copied from a slightly shifted offset fail
// the comparison. Size 0 gives a record with no data.
SPushToHostFrame record(uint32_t id, size_t size)
{
    SPushToHostFrame r;
    r.id = id;
    r.data.resize(size);
    for (size_t i = 0; i < size; ++i) {
        r.data[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return r;
}

// Reads the low byte first: 0x14 followed by 0x00 gives 20. There is no bounds check, so callers
// must know that the frame reaches offset + 1.
uint16_t u16(const FrameWrapperPtr& f, size_t offset)
{
    return static_cast<uint16_t>(f->data[offset] | (f->data[offset + 1] << 8));
}

// A desktop connection (source 255) for the life of the object; nothing
// else of the links.
class DesktopLinks : public CQuietLinks {
public:
    // Registers this object as the links in use. The registration is a plain pointer that the
    // destructor sets to null, so one instance should live at a time, and it must be declared
    // before any thread that looks up connections, so that the thread is destroyed first.
    DesktopLinks() { devicelinks::install(this); }
    ~DesktopLinks() override { devicelinks::install(nullptr); }
    bufferevent* getTcpClientContextBev(tagEInterfaceSource source) override
    {
        // The address only serves as a non-null mark of a connection. It points at an int, so
        // nothing may use it as a real bufferevent.
        return source == 255 ? reinterpret_cast<bufferevent*>(&m_token) : nullptr;
    }

private:
    int m_token = 0;
};

// Records the push frames handed to the output side; each frame past those
// permitted is held there until the test permits more or opens the gate.
class GatedRoute : public IFrameRoute {
public:
    GatedRoute() { frameroute::install(this); }
    ~GatedRoute() override { frameroute::install(nullptr); }
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>&) override {}
    uint64_t getTimeStamp() const override { return 0; }
    // Runs on the sending thread and blocks it, which lets a test freeze the push thread in the
    // middle of a pass. With nothing permitted the first frame is already held, since 1 <= 0 is
    // false; after permit(1) that frame leaves and the second is held.
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The frame is recorded before the wait, so waitSent() and sent() also see a frame whose
        // sender is still held here.
        m_sent.push_back(wrapper);
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_open || m_sent.size() <= m_permitted; });
    }
    // Waits until n frames in total have arrived since construction, the held one included. False
    // means the time ran out first.
    bool waitSent(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_sent.size() >= n; });
    }
    // Opening is final: the flag is never cleared, so later frames pass without waiting.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }
    // Permits add up over the life of the route and are compared with the total of frames
    // recorded, not with those now waiting.
    void permit(size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_permitted += n;
        m_cond.notify_all();
    }
    // Returns a copy taken under the lock, because the push thread may still be adding frames
    // while the test reads.
    std::vector<FrameWrapperPtr> sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<FrameWrapperPtr> m_sent;
    bool m_open = false;
    size_t m_permitted = 0;
};

// Opens the route as it goes out of scope; declared after the thread, it
// lets a frame held there go before a failed check stops the thread.
class RouteOpener {
public:
    explicit RouteOpener(GatedRoute& route) : m_route(route) {}
    ~RouteOpener() { m_route.open(); }
    RouteOpener(const RouteOpener&) = delete;
    RouteOpener& operator=(const RouteOpener&) = delete;

private:
    GatedRoute& m_route;
};

} // namespace

// A frame is 18 bytes of header, up to 32768 bytes of payload and one checksum byte, hence the 19
// added below. A notification gets size / 32768 + 1 frames: 70000 gives two full ones and one of
// 4464, and an exact 32768 gives a full one followed by one with no payload.
TEST(ActivePushToHost, ChunksOfNotifications)
{
    struct Case {
        size_t size;
        std::vector<size_t> payloads;
    };
    const Case cases[] = {
        {1, {1}},
        {32767, {32767}},
        {32768, {32768, 0}},
        {70000, {32768, 32768, 4464}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SPushToHostFrame in = record(0x010a01, c.size);
        auto frames = CActivePushToHost().activePushToHost({in});
        // Must stop the test on a mismatch, as c.payloads is indexed by frame below.
        ASSERT_EQ(frames.size(), c.payloads.size());
        size_t offset = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& f = frames[i];
            const size_t payload = c.payloads[i];
            // Checked before any byte is read, since the offsets that follow rely on this length.
            // The largest, 32768 + 19 = 32787, still fits the 16-bit length field at offset 3.
            ASSERT_EQ(f->bufferSize, static_cast<int64_t>(payload + 19));
            EXPECT_EQ(f->data[0], 0xF6);
            EXPECT_EQ(u16(f, 3), payload + 19);
            EXPECT_EQ(f->data[8], 3);
            // The id is written with its high byte first, 0x010a01 becoming 01 0A 01, while the
            // 16-bit fields of the same header have their low byte first.
            EXPECT_EQ(f->data[9], 0x01);
            EXPECT_EQ(f->data[10], 0x0A);
            EXPECT_EQ(f->data[11], 0x01);
            // Offset 14 carries the number of frames of the notification and offset 16 the index
            // of this one, counted from 0.
            EXPECT_EQ(u16(f, 14), frames.size());
            EXPECT_EQ(u16(f, 16), i);
            for (size_t b : {1, 2, 5, 6, 7, 12, 13}) {
                EXPECT_EQ(f->data[b], 0) << b;
            }
            EXPECT_TRUE(std::equal(f->data + 18, f->data + 18 + payload, in.data.begin() + offset));
            // The last byte is the sum modulo 256 of everything ahead of it, header included, so a
            // change to any header field changes it too.
            uint8_t sum = 0;
            for (size_t b = 0; b < payload + 18; ++b) {
                sum = static_cast<uint8_t>(sum + f->data[b]);
            }
            EXPECT_EQ(f->data[payload + 18], sum);
            offset += payload;
        }
        // The payloads together must cover the notification exactly, with nothing left over or
        // sent twice.
        EXPECT_EQ(offset, c.size);
    }
}

// An empty notification is skipped altogether, unlike the empty closing frame that follows a
// payload of exactly 32768 bytes. Byte 11, the low byte of the id, tells which notification a
// frame came from.
TEST(ActivePushToHost, EmptyRecordsGiveNoFrameAndOrderIsKept)
{
    auto frames = CActivePushToHost().activePushToHost({record(0x000001, 0), record(0x000002, 3), record(0x000003, 2)});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->data[11], 0x02);
    EXPECT_EQ(frames[1]->data[11], 0x03);
}

TEST(ActivePushToHostThread, QueueIsTakenInOrderAndDroppedWithoutConnection)
{
    CActivePushToHostThread thread;
    thread.setPushParams(record(0x010601, 4));
    thread.setPushParams(record(0x010602, 4));
    auto taken = thread.getPushFrames();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].id, 0x010601u);
    EXPECT_EQ(taken[1].id, 0x010602u);

    // No desktop connection: the step consumes the queue and sends nothing.
    thread.Start();
    thread.setPushParams(record(0x010603, 4));
    // The result is not checked here; the next line reports the count that is left if the wait
    // runs out.
    eventwait::until([&thread] { return thread.pendingCount() == 0; });
    EXPECT_EQ(thread.pendingCount(), 0u);
    thread.Stop();
    thread.setPushParams(record(0x010604, 1));
    EXPECT_EQ(thread.getPushFrames().size(), 1u) << "a stopped thread returns what is queued";
}

TEST(ActivePushToHostThread, StopWakesAnIdleThread)
{
    // Started, and past its first take of the queue: from then on it waits on
    // the empty queue.
    const auto idle = [](CActivePushToHostThread& thread) {
        thread.Start();
        thread.setPushParams(record(0x010605, 1));
        return eventwait::until([&thread] { return thread.pendingCount() == 0; });
    };
    // Shared ownership lets the lambda keep the object alive even if Stop() does not come back and
    // the test gives up on it.
    auto stopped = std::make_shared<CActivePushToHostThread>();
    ASSERT_TRUE(idle(*stopped));
    ASSERT_TRUE(eventwait::returns([stopped] { stopped->Stop(); })) << "Stop() left the thread waiting";
    EXPECT_FALSE(stopped->hasThread());

    auto destroyed = std::make_unique<CActivePushToHostThread>();
    ASSERT_TRUE(idle(*destroyed));
    // The only owner moves into the lambda, so the destructor runs inside the timed call and not
    // at the end of the test body. The lambda is mutable because reset() changes its capture.
    EXPECT_TRUE(eventwait::returns([thread = std::move(destroyed)]() mutable { thread.reset(); }))
        << "the destructor left the thread waiting";
}

TEST(OperationLog, WritesMiravoLogInTheLogFolder)
{
    TestHome::path();
    std::string path;
    {
        CmiravoOptLog log;
        ASSERT_NE(log.getLogger(), nullptr);
        EXPECT_EQ(log.getLogger()->name(), "Miravo Operation");
        path = log.filePath();
        EXPECT_EQ(std::filesystem::path(path).filename(), "miravo.log");
        // rfind with start position 0 can match only at the beginning, so this checks that the
        // path lies under the test home.
        EXPECT_EQ(path.rfind(TestHome::path().string(), 0), 0u) << path;
        log.getLogger()->info("operation record");
        log.getLogger()->debug("below info");
        // Pushes buffered records to the file, which is read back once the log object has gone out
        // of scope.
        log.getLogger()->flush();
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Miravo Operation] [info] operation record"), std::string::npos) << text;
    EXPECT_EQ(text.find("below info"), std::string::npos);
}

// The 40000 bytes make frames of 32768 and 7232. The stop arrives while the first is held, so one
// frame stays unsent, along with the nine one-byte notifications and the one queued after Stop():
// the 1 and 10 of the log line.
TEST(ActivePushToHostThread, StopEndsThePassAtOnceAndCountsWhatIsDropped)
{
    LogCapture log;
    DesktopLinks links;
    GatedRoute route;
    {
        CActivePushToHostThread thread;
        // Two frames, then nine notifications of one frame each.
        ASSERT_TRUE(thread.setPushParams(record(0x010a01, 40000)));
        for (uint32_t id = 0x010a02; id <= 0x010a0a; ++id) {
            ASSERT_TRUE(thread.setPushParams(record(id, 1)));
        }
        thread.Start();
        ASSERT_TRUE(route.waitSent(1));
        // The exit flag is set before the route opens; the other way round the thread could send
        // the second frame before it sees the flag.
        thread.SetExit();
        route.open();
        ASSERT_TRUE(eventwait::returns([&thread] { thread.Stop(); }));
        EXPECT_EQ(thread.heldBytes(), 0u);
        // Queued after the stop: it is dropped with the rest.
        EXPECT_TRUE(thread.setPushParams(record(0x010a0b, 1)));
    }
    // The thread has been destroyed by now. The dropped count includes the notification queued
    // after Stop(), so the log line is only complete after that scope ends.
    const std::vector<FrameWrapperPtr> sent = route.sent();
    ASSERT_EQ(sent.size(), 1u) << "frames were sent after the stop";
    EXPECT_EQ(sent[0]->data[11], 0x01);
    EXPECT_EQ(sent[0]->debug, "ActivePushToHost");
    EXPECT_EQ(log.count("CActivePushToHostThread/ActivePushToHost stopped: 1 push frames and 10 notifications not "
                        "sent, dropped"),
              1u);
}

// Follows one queue through full, drained and full again, then repeats the limit with a frame in
// flight. The number that fits is computed from bytesOf(), so the test holds whatever a
// notification is counted as beyond its 1000 data bytes.
TEST(ActivePushToHostThread, QueueBoundRefusesOnceFullAndTakesAgainOnceDrained)
{
    storage_test::CScopedEnv bound("BEXON_PUSH_QUEUE_MAX_BYTES", "65536");
    LogCapture log;
    const SPushToHostFrame one = record(0x010a01, 1000);
    const uint64_t size = CActivePushToHostThread::bytesOf(one);
    const uint64_t fits = 65536 / size;
    {
        CActivePushToHostThread thread;
        ASSERT_EQ(thread.maxHeldBytes(), 65536u);
        // Not started: nothing drains.
        for (uint64_t i = 0; i < fits; ++i) {
            ASSERT_TRUE(thread.setPushParams(one)) << i;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(thread.setPushParams(one));
        }
        EXPECT_EQ(thread.pendingCount(), fits);
        EXPECT_EQ(thread.heldBytes(), fits * size);
        // Three refusals in a row share one warning, and that warning names the setting that
        // controls the bound.
        EXPECT_EQ(log.count("queue full"), 1u);
        EXPECT_EQ(log.count("BEXON_PUSH_QUEUE_MAX_BYTES"), 1u);

        // No desktop connection: the pass drops the queue, which drains it.
        thread.Start();
        // Waits on the held bytes and not on pendingCount(), which can reach 0 while notifications
        // already taken still count towards the bound.
        ASSERT_TRUE(eventwait::until([&thread] { return thread.heldBytes() == 0; }));
        EXPECT_TRUE(thread.setPushParams(one));
        // A run of refusals later gets a warning of its own.
        thread.Stop();
        // The one just queued may have been dropped before the stop.
        const uint64_t room = fits - thread.heldBytes() / size;
        uint64_t taken = 0;
        // The check on taken ends the loop after fits + 1 successes at most, should the bound
        // never refuse.
        while (taken <= fits && thread.setPushParams(one)) {
            ++taken;
        }
        EXPECT_EQ(taken, room);
        EXPECT_EQ(log.count("queue full"), 2u);
    }

    // With a connection: the notification being sent still counts until its
    // frame has left.
    DesktopLinks links;
    GatedRoute route;
    CActivePushToHostThread thread;
    // Destruction runs in reverse: the opener frees the held frame, then the thread can end, and
    // only then do the route and the links it uses go away.
    RouteOpener opener(route);
    for (uint64_t i = 0; i < fits; ++i) {
        ASSERT_TRUE(thread.setPushParams(one)) << i;
    }
    thread.Start();
    ASSERT_TRUE(route.waitSent(1));
    // The pass takes the whole queue at once, so nothing is pending although every notification
    // still counts in the held bytes, and a new one is refused.
    EXPECT_EQ(thread.pendingCount(), 0u);
    EXPECT_EQ(thread.heldBytes(), fits * size);
    EXPECT_FALSE(thread.setPushParams(one));
    route.permit(1);
    // The permit lets exactly one frame leave and the next is held at once, so the count settles
    // one notification lower and can be compared exactly.
    ASSERT_TRUE(eventwait::until([&] { return thread.heldBytes() == (fits - 1) * size; }));
    EXPECT_TRUE(thread.setPushParams(one));
}

// Under a flood that drains and refills the queue at its bound the refusals
// are one episode: one warning, and one line counting them once the queue
// has drained to half; a flood after that starts an episode of its own.
TEST(ActivePushToHostThread, FloodAtTheBoundWarnsOncePerEpisode)
{
    storage_test::CScopedEnv bound("BEXON_PUSH_QUEUE_MAX_BYTES", "65536");
    LogCapture log;
    DesktopLinks links;
    GatedRoute route;
    CActivePushToHostThread thread;
    RouteOpener opener(route);
    const SPushToHostFrame one = record(0x010a01, 1000);
    const uint64_t size = CActivePushToHostThread::bytesOf(one);
    const uint64_t fits = 65536 / size;
    for (uint64_t i = 0; i < fits; ++i) {
        ASSERT_TRUE(thread.setPushParams(one)) << i;
    }
    thread.Start();
    ASSERT_TRUE(route.waitSent(1));
    EXPECT_FALSE(thread.setPushParams(one));
    // Each round frees one place, fills it and is refused once, so the held bytes move only
    // between fits - 1 and fits notifications and stay far above half. With the refusal before the
    // loop that makes 5 + 1 = 6, the number the drain line must report.
    constexpr size_t kRounds = 5;
    for (size_t round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        // One notification leaves; the next is held at the route.
        route.permit(1);
        ASSERT_TRUE(eventwait::until([&] { return thread.heldBytes() == (fits - 1) * size; }));
        EXPECT_TRUE(thread.setPushParams(one));
        EXPECT_FALSE(thread.setPushParams(one));
    }
    EXPECT_EQ(log.count("queue full"), 1u);
    EXPECT_EQ(log.count("queue drained"), 0u);

    route.open();
    // With the route open the rest leaves, which takes the held bytes through the halfway mark and
    // closes the episode.
    ASSERT_TRUE(eventwait::until([&thread] { return thread.heldBytes() == 0; }));
    EXPECT_EQ(log.count("CActivePushToHostThread/setPushParams queue drained: "), 1u);
    EXPECT_EQ(log.count(", " + std::to_string(kRounds + 1) + " notifications refused since it was full"), 1u);

    thread.Stop();
    uint64_t taken = 0;
    // The stopped thread takes nothing, so the empty queue accepts exactly fits notifications; the
    // refusal that ends the loop opens the second episode.
    while (taken <= fits && thread.setPushParams(one)) {
        ++taken;
    }
    EXPECT_EQ(taken, fits);
    EXPECT_EQ(log.count("queue full"), 2u);
}

// 65536 is accepted as it stands. 65535 is not raised to that value but falls back to the default
// of 16 MiB (16777216), and so does 1G, which is not a plain number.
TEST(ActivePushToHostThread, QueueBoundSetting)
{
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"", 16u << 20}, {"65536", 65536}, {"65535", 16u << 20}, {"1G", 16u << 20},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        storage_test::CScopedEnv bound("BEXON_PUSH_QUEUE_MAX_BYTES", text);
        // A new object is built for each case while its setting is in force.
        EXPECT_EQ(CActivePushToHostThread().maxHeldBytes(), expected);
    }
}
