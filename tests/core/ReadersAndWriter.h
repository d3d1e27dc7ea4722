#pragma once

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "core/EventWait.h"

// Readers and one writer on one object, started together at a barrier.
namespace readersandwriter {

// Each reader calls read() over and over until the writer is done; read()
// names the whole state it saw. The writer, on the calling thread, calls
// write(0), write(1), ... at least minWrites times, and on until every
// reader has seen two different states (its reads fell between writes), or
// the time-out for a missing event passes. Returns how many readers saw two
// different states.
inline int run(int readers, const std::function<int()>& read, const std::function<void(int)>& write,
               int minWrites)
{
    std::barrier start(readers + 1);
    std::atomic<bool> done{false};
    std::atomic<int> overlapped{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            std::set<int> seen;
            bool counted = false;
            while (!done.load()) {
                seen.insert(read());
                if (!counted && seen.size() >= 2) {
                    counted = true;
                    ++overlapped;
                }
            }
        });
    }
    start.arrive_and_wait();
    const auto end = std::chrono::steady_clock::now() + eventwait::kTimeout;
    for (int i = 0; i < minWrites || (overlapped.load() < readers && std::chrono::steady_clock::now() < end); ++i) {
        write(i);
    }
    done = true;
    for (auto& t : threads) {
        t.join();
    }
    return overlapped.load();
}

}  // namespace readersandwriter
