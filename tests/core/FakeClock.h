#pragma once

#include <atomic>

#include "core/RequestSource.h"

// The request sources' clock (requestsources::now()) for the life of this
// object: it stands until advanced.
class CFakeClock {
public:
    using Clock = requestsources::Clock;

    CFakeClock()
    {
        // Far from the clock's start, which marks a frame not yet read.
        s_now.store(std::chrono::duration_cast<Clock::duration>(std::chrono::hours(1000)).count());
        requestsources::setClock(&CFakeClock::now);
    }
    ~CFakeClock() { requestsources::setClock(nullptr); }
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    static Clock::time_point now() { return Clock::time_point(Clock::duration(s_now.load())); }
    template <class Duration>
    void advance(Duration by)
    {
        s_now += std::chrono::duration_cast<Clock::duration>(by).count();
    }

private:
    static inline std::atomic<Clock::rep> s_now{0};
};
