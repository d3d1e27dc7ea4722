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
    ASSERT_TRUE(t.waitSteps(after + 10));
    t.Stop();
    EXPECT_EQ(t.preRuns.load(), 2);
}

TEST(BaseThread, PausedWorkerCallsNothing)
{
    CountingThread t;
    t.Start();
    ASSERT_TRUE(t.waitSteps(1));
    t.pause(true);
    EXPECT_TRUE(t.isPauseStatus());
    // Once a step in progress has finished, the count stays put.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    long held = t.steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t.steps.load(), held);
    t.pause(false);
    ASSERT_TRUE(t.waitSteps(held + 10));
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
