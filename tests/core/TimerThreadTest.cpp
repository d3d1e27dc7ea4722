#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "core/TaskWait.h"
#include "LogCapture.h"
#include "core/TimerThread.h"

namespace {

// Records fired ids and when they fired; optionally stops one-shot timers.
class RecordingTimer : public CTimerThread {
public:
    using Clock = std::chrono::steady_clock;

    explicit RecordingTimer(bool oneShot = false) : m_oneShot(oneShot) { startLoop(); }
    ~RecordingTimer() override { stopLoop(); }

    void preTimerRun() override { m_preRun = true; }
    void timerEvent(int id) override
    {
        if (m_oneShot) {
            stopTimer(id);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fired.push_back(id);
        m_firedAt.push_back(Clock::now());
        m_cond.notify_all();
    }

    bool waitFired(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, eventwait::kTimeout, [&] { return m_fired.size() >= count; });
    }
    std::vector<int> fired()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fired;
    }
    Clock::time_point firstFiredAt()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_firedAt.empty() ? Clock::time_point{} : m_firedAt.front();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fired.clear();
        m_firedAt.clear();
    }
    void setOneShot(bool oneShot) { m_oneShot = oneShot; }
    bool preRan() const { return m_preRun; }

private:
    std::atomic<bool> m_oneShot;
    std::atomic<bool> m_preRun{false};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<int> m_fired;
    std::vector<Clock::time_point> m_firedAt;
};

} // namespace

TEST(TimerThread, IdsComeFromOneCounterAcrossObjects)
{
    RecordingTimer a;
    RecordingTimer b;
    int first = a.startTimer(100000);
    int second = b.startTimer(100000);
    int third = a.startTimer(100000);
    EXPECT_GE(first, 1001);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
}

TEST(TimerThread, FiresAndStopsAndRestarts)
{
    RecordingTimer t(true);
    int id = t.startTimer(5);
    ASSERT_TRUE(t.waitFired(1));
    EXPECT_EQ(t.fired().front(), id);
    EXPECT_TRUE(t.preRan());

    // A stopped timer fires again after a restart.
    t.clear();
    t.restartTimer(id, 1);
    ASSERT_TRUE(t.waitFired(1));
    EXPECT_EQ(t.fired().front(), id);
}

TEST(TimerThread, DueTimersFireInAscendingIdOrder)
{
    RecordingTimer t(true);
    // Interval 0 falls due on the first tick; both are filed before the tick runs them.
    int low = t.startTimer(0);
    int high = t.startTimer(0);
    ASSERT_TRUE(t.waitFired(2));
    auto fired = t.fired();
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[0], low);
    EXPECT_EQ(fired[1], high);
}

TEST(TimerThread, KillAndAbsentIds)
{
    LogCapture log;
    RecordingTimer t;
    int id = t.startTimer(100000);
    EXPECT_EQ(t.killTimer(id), 0);
    EXPECT_EQ(t.killTimer(id), 0);
    EXPECT_EQ(log.count("CTimerThread/killTimer timerId " + std::to_string(id) + " not found"), 1u);
    EXPECT_EQ(log.count("CTimerThread/killTimer 0 timerId " + std::to_string(id)), 1u);
    // Restart and stop of an id that is gone create nothing.
    t.restartTimer(id, 0);
    t.stopTimer(id);
    int marker = t.startTimer(0);
    ASSERT_TRUE(t.waitFired(1));
    for (int fired : t.fired()) {
        EXPECT_EQ(fired, marker);
    }
}

TEST(TimerThread, NegativeIntervalNeverFiresBeforeLaterTimer)
{
    RecordingTimer t(true);
    t.startTimer(-1);
    int marker = t.startTimer(20);
    ASSERT_TRUE(t.waitFired(1));
    EXPECT_EQ(t.fired(), std::vector<int>{marker});
}

// Without an active timer the loop waits for events without a time-out. A
// timer fires once it is due, not before and not long after; once it is
// killed, or a one-shot timer stops itself, the loop rests again.
TEST(TimerThread, IdleLoopWaitsWithoutATimeOut)
{
    using namespace std::chrono_literals;
    // Far above the lateness of a wake-up on a loaded machine.
    constexpr auto kLate = 500ms;
    const auto before = taskwait::tasks();
    RecordingTimer t;
    const auto loop = taskwait::added(before, taskwait::tasks());
    ASSERT_EQ(loop.size(), 1u);
    ASSERT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(loop); }));

    const auto started = RecordingTimer::Clock::now();
    const int id = t.startTimer(1200);
    ASSERT_TRUE(t.waitFired(1));
    t.killTimer(id);
    const auto firedAfter = t.firstFiredAt() - started;
    // The timer compares stamps truncated to whole microseconds: it may fire
    // up to a microsecond before 1.2 s on this clock.
    EXPECT_GE(firedAfter, 1200ms - 1us);
    EXPECT_LT(firedAfter, 1200ms + kLate);
    // The tick that finds no timer left is the last one: a loop that still
    // ticks waits with a time-out.
    ASSERT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(loop); }));

    t.clear();
    t.setOneShot(true);
    t.startTimer(1);
    ASSERT_TRUE(t.waitFired(1));
    ASSERT_TRUE(eventwait::until([&] { return taskwait::allWaitForever(loop); }));
}

TEST(TimerThread, TimeStampIsMicroseconds)
{
    RecordingTimer t;
    int64_t a = t.getTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(t.getTimeStamp() - a, 2000);
}

TEST(Timer, RejectsBadIntervals)
{
    LogCapture log;
    for (uint32_t ms : {0u, 0xFFFFFFFFu}) {
        CTimer timer;
        timer.Start(ms, false);
        EXPECT_FALSE(timer.hasThread()) << ms;
    }
    EXPECT_EQ(log.count("Timer time interval error, imsec = %d"), 2u);
    CTimer timer;
    timer.Start(1000, false);
    EXPECT_TRUE(timer.hasThread());
    timer.Stop();
    EXPECT_FALSE(timer.hasThread());
}
