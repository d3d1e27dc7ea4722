#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LogCapture.h"
#include "core/LoadPresetSceneCyclicallyThread.h"

TEST(LoadPresetSceneCyclicallyThread, KeepsTheBasePreRunAndStops)
{
    LogCapture log;
    {
        CLoadPresetSceneCyclicallyThread worker;
        EXPECT_FALSE(worker.hasThread());
        worker.Start();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log.count("CBaseThread preRun running: true pause: false") == 0 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(log.count("CBaseThread preRun running: true pause: false"), 1u);
        worker.pause(true);
        EXPECT_TRUE(worker.isPauseStatus());
    }
    // Destroying the worker stopped its thread (this returns).
    EXPECT_EQ(log.count("CBaseThread preRun"), 1u);
}
