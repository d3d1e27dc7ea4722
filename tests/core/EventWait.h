#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Waits for something another thread or process brings about: a condition
// polled until it holds, given a time-out far above what it takes on a
// loaded machine, so that only a missing event ever reaches it.
namespace eventwait {

inline constexpr std::chrono::seconds kTimeout{60};
// The same for poll() and other calls that take milliseconds.
inline constexpr int kTimeoutMs = static_cast<int>(std::chrono::milliseconds(kTimeout).count());

// True as soon as pred() holds; false when the time-out passes first.
template <typename Pred>
bool until(Pred pred, std::chrono::milliseconds timeout = kTimeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True as soon as fn() has returned on a thread of its own; false when the
// time-out passes first. The thread is detached either way, so a call that
// never returns fails the test instead of hanging it: fn holds by value
// whatever it uses.
template <typename Fn>
bool returns(Fn fn, std::chrono::milliseconds timeout = kTimeout)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([fn = std::move(fn), done]() mutable {
        fn();
        done->store(true);
    }).detach();
    return until([&] { return done->load(); }, timeout);
}

}  // namespace eventwait
