/*
 * Runs small workers on CBaseThread to pin down its start, stop, restart and pause behaviour. A
 * worker registers a step function with setWork, the thread calls it repeatedly, and atomic
 * counters let the test thread follow progress. Tests wait for a condition with eventwait::until,
 * since a started thread gives no promise about when its first step runs.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "LogCapture.h"
#include "core/BaseThread.h"

namespace {
class CountingThread : public CBaseThread {
public:
    CountingThread()
    {
        setWork([](void* arg) { static_cast<CountingThread*>(arg)->step(); }, this);
    }
    // Stopped here because the worker uses this class's counters, which are already gone when the
    // base destructor runs.
    ~CountingThread() override { Stop(); }
    void preRun() override { ++preRuns; }
    void step()
    {
        ++steps;
        std::this_thread::yield();
    }
    bool waitSteps(long n)
    {
        return eventwait::until([&] { return steps.load() >= n; });
    }
    std::atomic<long> steps{0};
    std::atomic<int> preRuns{0};
};
} // namespace

TEST(BaseThread, StopWithoutStartReturns)
{
    CountingThread t;
    t.Stop();
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.hasThread());
    EXPECT_EQ(t.steps.load(), 0);
}

TEST(BaseThread, RestartRunsPreRunAgain)
{
    CountingThread t;
    t.Start();
    ASSERT_TRUE(t.waitSteps(10));
    t.Stop();
    EXPECT_FALSE(t.hasThread());
    long after = t.steps.load();
    EXPECT_EQ(t.steps.load(), after);
    t.Start();
    // Counts on from the first run's total, so old steps cannot satisfy the wait.
    ASSERT_TRUE(t.waitSteps(after + 10));
    t.Stop();
    EXPECT_EQ(t.preRuns.load(), 2);
}

TEST(BaseThread, PausedWorkerCallsNothing)
{
    // The worker is held inside a step while the pause is set, so that step
    // is the last one until the pause ends.
    struct Gated : CBaseThread {
        Gated()
        {
            setWork([](void* arg) { static_cast<Gated*>(arg)->step(); }, this);
        }
        ~Gated() override
        {
            // A worker inside step spins until open is set, so this has to come before Stop.
            open = true;
            Stop();
        }
        void step()
        {
            inside = true;
            while (!open.load()) std::this_thread::yield();
            inside = false;
            ++steps;
        }
        std::atomic<bool> open{false};
        std::atomic<bool> inside{false};
        std::atomic<long> steps{0};
    } t;
    t.Start();
    ASSERT_TRUE(eventwait::until([&] { return t.inside.load(); }));
    t.pause(true);
    EXPECT_TRUE(t.isPauseStatus());
    t.open = true;
    ASSERT_TRUE(eventwait::until([&] { return t.steps.load() == 1; }));
    // Gives a worker that ignored the pause time to take a second step.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(t.steps.load(), 1);
    t.pause(false);
    // One step before the pause plus ten new ones.
    ASSERT_TRUE(eventwait::until([&] { return t.steps.load() >= 11; }));
}

TEST(BaseThread, BasePreRunLogsFlags)
{
    LogCapture log;
    struct Plain : CBaseThread {
        ~Plain() override { Stop(); }
    } t;
    t.Start();
    eventwait::until([&] { return log.count("CBaseThread preRun running:") != 0; });
    t.Stop();
    EXPECT_EQ(log.count("CBaseThread preRun running: true pause: false"), 1u);
}
