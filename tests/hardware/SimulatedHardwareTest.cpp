// The wait for a change's report to be handed on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "core/EventWait.h"
#include "hardware/SimulatedHardware.h"

using namespace std::chrono_literals;

// A waiter whose stop turns true and is woken returns at once, false,
// however long its time-out; one fed returns true; one neither fed nor
// stopped waits.
TEST(SimulatedHardwareFeed, WaitEndsWhenFedOrStopped)
{
    CSimulatedHardware& hardware = CSimulatedHardware::instance();
    hardware.reset();
    const struct {
        const char* name;
        bool stop;
        bool expected;
    } cases[] = {{"stopped", true, false}, {"fed", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t next = hardware.generation() + 1;
        std::atomic<bool> stop{false};
        std::atomic<bool> waiting{false};
        auto waited = std::async(std::launch::async, [&] {
            waiting = true;
            return hardware.waitFed(next, 1h, &stop);
        });
        ASSERT_TRUE(eventwait::until([&] { return waiting.load(); }));
        EXPECT_EQ(waited.wait_for(0s), std::future_status::timeout) << "returned neither fed nor stopped";
        if (c.stop) {
            stop = true;
            hardware.wakeFedWaiters();
        } else {
            hardware.markFed(next);
        }
        const bool returned = waited.wait_for(eventwait::kTimeout) == std::future_status::ready;
        if (!returned) {
            // Let it go before the test ends.
            hardware.markFed(next);
        }
        ASSERT_TRUE(returned) << "the wait went on";
        EXPECT_EQ(waited.get(), c.expected);
    }
    hardware.reset();
}
