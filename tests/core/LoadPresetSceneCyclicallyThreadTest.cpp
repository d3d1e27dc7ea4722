#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/EventWait.h"
#include "LogCapture.h"
#include "core/LoadPresetSceneCyclicallyThread.h"

TEST(LoadPresetSceneCyclicallyThread, KeepsTheBasePreRunAndStops)
{
    LogCapture log;
    {
        CLoadPresetSceneCyclicallyThread worker;
        EXPECT_FALSE(worker.hasThread());
        worker.Start();
        eventwait::until([&] { return log.count("CBaseThread preRun running: true pause: false") != 0; });
        EXPECT_EQ(log.count("CBaseThread preRun running: true pause: false"), 1u);
    }
    // Destroying the worker stopped its thread (this returns).
    EXPECT_EQ(log.count("CBaseThread preRun"), 1u);
}

TEST(LoadPresetSceneCyclicallyThread, PausedWorkerStillStops)
{
    CLoadPresetSceneCyclicallyThread worker;
    worker.Start();
    worker.pause(true);
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        worker.Stop();
        stopped = true;
    });
    EXPECT_TRUE(eventwait::until([&] { return stopped.load(); })) << "Stop() of a paused worker did not return";
    // Lets a worker that missed the stop end, so that the join returns.
    worker.pause(false);
    stopper.join();
    EXPECT_FALSE(worker.hasThread());
    EXPECT_FALSE(worker.isRunning());
}

namespace {
std::chrono::microseconds processCpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
}  // namespace

// The empty step must wait between calls: a running worker that spins keeps
// a core busy for the whole time it runs.
TEST(LoadPresetSceneCyclicallyThread, RunningWorkerWaitsBetweenSteps)
{
    CLoadPresetSceneCyclicallyThread worker;
    worker.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto cpuBefore = processCpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto cpu = processCpuTime() - cpuBefore;
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - wallBefore);
    worker.Stop();
    EXPECT_LT(cpu.count(), wall.count() / 4) << "cpu " << cpu.count() << " us in " << wall.count() << " us";
}
