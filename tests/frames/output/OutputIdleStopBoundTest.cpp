// Idle output threads wait without a time-out and a pause is waited for
// with a timed wait; a release ends the output pass at once and drops what
// is queued; the byte bound of the output queues; pauses longer than 32 bits
// of microseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/LogCapture.h"
#include "core/TaskWait.h"
#include "frames/output/OutputRoad.h"

namespace output_idle_stop_bound_test {

using outputroad::COutputRoad;
using outputroad::wrapperOf;

namespace {

constexpr uint32_t kLongPauseMs = 600000;
// Long enough for a polling thread to wake many times.
constexpr auto kObservation = std::chrono::milliseconds(200);

struct SThreadCase {
    const char* name;
    int32_t channel;
    std::function<std::unique_ptr<CBaseOutputThread>()> make;
};

const SThreadCase kThreads[] = {
    {"CBaseOutputThread", FrameChannelType_HTA_LAN, [] { return std::make_unique<CBaseOutputThread>(); }},
    {"CFpgaSpiOutputThread", FrameChannelType_ATF_SPI, [] { return std::make_unique<CFpgaSpiOutputThread>(); }},
    {"CFpgaLanOutputThread", FrameChannelType_ATF_LAN, [] { return std::make_unique<CFpgaLanOutputThread>(); }},
};

// Sets an environment variable for the life of the object.
class CScopedSetting {
public:
    CScopedSetting(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value, 1);
    }
    ~CScopedSetting()
    {
        if (m_old.empty()) {
            ::unsetenv(m_name);
        } else {
            ::setenv(m_name, m_old.c_str(), 1);
        }
    }

private:
    const char* m_name;
    std::string m_old;
};

// Holds each send of the links past those permitted until more are
// permitted or it is opened.
class CGate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t index = ++m_entered;
        m_cond.wait(lock, [this, index] { return m_open || index <= m_permitted; });
    }
    size_t entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }
    void permit(size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_permitted += n;
        m_cond.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }
    // Holds the next send again.
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_permitted = m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    size_t m_entered = 0;
    size_t m_permitted = 0;
    bool m_open = false;
};

OutputFramePtr rawOf(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    return std::make_shared<COutputRawFrame>(wrapper);
}

} // namespace

// The workers and the FPGA-LAN thread's timer loop wait without a time-out
// while nothing is queued, also after passes that left empty slot lists
// behind (an answer, a batch that reports progress).
TEST(OutputIdle, IdleThreadsWaitWithoutATimeOut)
{
    COutputRoad road(false);
    const auto before = taskwait::tasks();
    COutputManager manager;
    const auto threads = taskwait::added(before, taskwait::tasks());
    ASSERT_EQ(threads.size(), 4u) << "three workers and a timer loop";
    ASSERT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(threads); }));

    auto answer = wrapperOf(FrameChannelType_ATF_LAN, 64, 1, 0x20);
    answer->priority = 4;
    ASSERT_TRUE(manager.setOutputBaseFrame(rawOf(answer)));
    auto batch = std::make_shared<COutputSerialFrame>(OutputWrapperList{wrapperOf(FrameChannelType_ATF_LAN, 64, 2, 0x20)});
    batch->setCpFrame(std::make_shared<CLayerScaleCPFrame>());
    ASSERT_TRUE(manager.setOutputBaseFrame(batch));
    ASSERT_TRUE(manager.setOutputBaseFrame(rawOf(wrapperOf(FrameChannelType_HTA_LAN, 8))));
    ASSERT_TRUE(manager.setOutputBaseFrame(rawOf(wrapperOf(FrameChannelType_ATF_SPI, 8))));
    ASSERT_TRUE(road.links.waitFor(4));
    EXPECT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(threads); }));
}

// While the next frame owes a pause the worker waits with one time-out, not
// pass by pass nor in short polls; the other threads rest.
TEST(OutputIdle, AFrameOwingAPauseIsWaitedForWithATimedWait)
{
    COutputRoad road(false);
    for (const SThreadCase& c : kThreads) {
        SCOPED_TRACE(c.name);
        road.links.clear();
        const auto before = taskwait::tasks();
        std::unique_ptr<CBaseOutputThread> thread = c.make();
        thread->initThread();
        const auto threads = taskwait::added(before, taskwait::tasks());
        OutputWrapperList wrappers{wrapperOf(c.channel, 64, 1, 0x20, kLongPauseMs), wrapperOf(c.channel, 64, 1, 0x20)};
        ASSERT_TRUE(thread->setOutputFrame(std::make_shared<COutputSerialFrame>(wrappers)));
        ASSERT_TRUE(road.links.waitFor(1));
        EXPECT_TRUE(eventwait::until([&] {
            size_t timed = 0;
            for (pid_t id : threads) {
                const taskwait::EWait wait = taskwait::waitOf(id);
                if (wait == taskwait::EWait::Other) {
                    return false;
                }
                timed += wait == taskwait::EWait::Timed ? 1 : 0;
            }
            return timed == 1;
        }));
        // Blocked in that wait the threads stay asleep over a while (the
        // wait may have been a pass's short pause, ended once); a worker
        // that polled with short timed waits would wake at every poll.
        std::map<pid_t, uint64_t> switches;
        for (pid_t id : threads) {
            switches[id] = taskwait::voluntarySwitches(id);
        }
        std::this_thread::sleep_for(kObservation);
        for (const auto& [id, before] : switches) {
            EXPECT_LE(taskwait::voluntarySwitches(id) - before, 2u) << "thread " << id;
        }
        thread->releaseThread();
        EXPECT_EQ(road.links.count(), 1u);
    }
}

// A pass waiting out a pause ends at the release; what the pass and the
// queue still held is counted on one info line and not sent, and a frame
// offered after it is refused.
TEST(OutputStop, ReleaseEndsThePassAndCountsWhatIsDropped)
{
    COutputRoad road(false);
    for (const SThreadCase& c : kThreads) {
        SCOPED_TRACE(c.name);
        road.links.clear();
        std::unique_ptr<CBaseOutputThread> thread = c.make();
        thread->initThread();
        OutputWrapperList wrappers;
        for (int i = 0; i < 3; ++i) {
            wrappers.push_back(wrapperOf(c.channel, 64, 1, 0x20, kLongPauseMs));
        }
        ASSERT_TRUE(thread->setOutputFrame(std::make_shared<COutputSerialFrame>(wrappers)));
        ASSERT_TRUE(road.links.waitFor(1));
        // Queued behind the pass.
        ASSERT_TRUE(thread->setOutputFrame(rawOf(wrapperOf(c.channel, 64, 1, 0x20))));
        ASSERT_TRUE(thread->setOutputFrame(rawOf(wrapperOf(c.channel, 64, 2, 0x20))));
        LogCapture log;
        thread->releaseThread();
        EXPECT_EQ(log.count(std::string(c.name) + "/run stopped: 4 frames not sent, dropped"), 1u);
        EXPECT_EQ(log.count("not sent, dropped"), 1u);
        EXPECT_EQ(road.links.count(), 1u);
        EXPECT_EQ(thread->heldBytes(), 0u);
        // Released, it holds nothing more: the producer learns it.
        EXPECT_FALSE(thread->setOutputFrame(rawOf(wrapperOf(c.channel, 64, 3, 0x20))));
        EXPECT_EQ(thread->heldBytes(), 0u);
    }
}

// Past the bound a frame is refused, with one warning for the whole flood,
// also while the queue drains and refills at the bound, and the push learns
// it; once the queue has drained to half one line counts the refusals and
// frames flow again; a later flood gets a warning of its own.
TEST(OutputQueueBound, FloodIsRefusedPastTheBoundAndFlowsAgainOnceDrained)
{
    CScopedSetting bound("BEXON_OUTPUT_QUEUE_MAX_BYTES", "1048576");
    for (const SThreadCase& c : kThreads) {
        SCOPED_TRACE(c.name);
        COutputRoad road;
        CGate gate;
        road.links.onSend = [&gate](const std::shared_ptr<_stFrameWrapper>&) { gate.wait(); };
        CBaseOutputThread* thread = road.manager->getOutputThread(c.channel);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->maxHeldBytes(), 1048576u);
        LogCapture log;
        auto frame = [&c](size_t i) { return rawOf(wrapperOf(c.channel, 65536, static_cast<uint16_t>(i % 8), 0x20)); };
        const uint64_t size = CBaseOutputThread::bytesOf(*frame(0));
        // Fills the queue until a frame is refused; the frames taken.
        const auto fill = [&](size_t from) {
            size_t taken = 0;
            while (taken <= 16 && frameroute::sendFrame(frame(from + taken))) {
                ++taken;
            }
            return taken;
        };
        // The first frame is a pass of its own, held at the links.
        ASSERT_TRUE(frameroute::sendFrame(frame(0)));
        ASSERT_TRUE(eventwait::until([&gate] { return gate.entered() == 1; }));
        // 1 MiB holds 15 of these with their envelopes, not 16.
        EXPECT_EQ(1 + fill(1), 15u);
        EXPECT_EQ(thread->heldBytes(), 15 * size);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_FALSE(road.manager->setOutputBaseFrame(frame(i)));
        }
        EXPECT_LE(thread->heldBytes(), thread->maxHeldBytes());
        EXPECT_EQ(log.count(std::string(c.name) + "/setOutputFrame queue full"), 1u);
        EXPECT_EQ(log.count("BEXON_OUTPUT_QUEUE_MAX_BYTES"), 1u);

        // The first pass ends and the next one is held: room for one more.
        gate.permit(1);
        ASSERT_TRUE(eventwait::until([&] { return thread->heldBytes() == 14 * size; }));
        EXPECT_EQ(fill(15), 1u);
        EXPECT_EQ(log.count("queue full"), 1u);
        EXPECT_EQ(log.count("queue drained"), 0u);

        gate.open();
        ASSERT_TRUE(road.links.waitFor(16));
        ASSERT_TRUE(eventwait::until([thread] { return thread->heldBytes() == 0; }));
        EXPECT_EQ(log.count(std::string(c.name) + "/setOutputFrame queue drained: "), 1u);
        EXPECT_EQ(log.count(", 12 frames refused since it was full"), 1u);
        auto later = frame(3);
        EXPECT_TRUE(frameroute::sendFrame(later));
        ASSERT_TRUE(road.links.waitFor(17));
        EXPECT_EQ(road.links.sent().back().wrapper, later->getFrameWrapper());
        EXPECT_EQ(log.count("queue full"), 1u);

        gate.close();
        ASSERT_TRUE(frameroute::sendFrame(frame(0)));
        ASSERT_TRUE(eventwait::until([&gate] { return gate.entered() == 18; }));
        EXPECT_EQ(fill(1), 14u);
        EXPECT_EQ(log.count("queue full"), 2u);
        gate.open();
    }
}

// A setting out of its range or not a number leaves the default.
TEST(OutputQueueBound, SettingOutOfRangeKeepsTheDefault)
{
    for (const char* text : {"abc", "1024", "0"}) {
        SCOPED_TRACE(text);
        CScopedSetting bound("BEXON_OUTPUT_QUEUE_MAX_BYTES", text);
        LogCapture log;
        CBaseOutputThread thread;
        EXPECT_EQ(thread.maxHeldBytes(), CBaseOutputThread::kDefaultMaxHeldBytes);
        EXPECT_EQ(log.count("BEXON_OUTPUT_QUEUE_MAX_BYTES"), 1u);
    }
}

// The pause a frame owes is kept in 64 bits of microseconds.
TEST(OutputPacing, PausesBeyond32BitsOfMicroseconds)
{
    COutputRoad road(false);
    road.route.manualClock = true;
    for (uint32_t intervalMs : {2200000u, 5000000u}) {
        SCOPED_TRACE(intervalMs);
        const uint64_t t = 1000000;
        const uint64_t due = t + static_cast<uint64_t>(intervalMs) * 1000;
        road.route.manualTime = t;
        auto sent = rawOf(wrapperOf(FrameChannelType_ATF_LAN, 64, 3, 0x20, intervalMs));
        const OutputFramePtr next = rawOf(wrapperOf(FrameChannelType_ATF_LAN, 64, 3, 0x20));
        CBaseOutputThread generic;
        CFpgaLanOutputThread lan;
        generic.updateSentTime(sent.get());
        lan.updateSentTime(sent.get());
        for (CBaseOutputThread* thread : {&generic, static_cast<CBaseOutputThread*>(&lan)}) {
            road.route.manualTime = due - 1;
            EXPECT_FALSE(thread->isTimeToSend(next));
            EXPECT_EQ(thread->sendTimeOf(next), due);
            road.route.manualTime = due;
            EXPECT_TRUE(thread->isTimeToSend(next));
        }
    }
    road.route.manualClock = false;
}

}  // namespace output_idle_stop_bound_test
