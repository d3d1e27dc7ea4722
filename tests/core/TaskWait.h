#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// What the threads of this process wait for in the kernel, read from
// /proc/self/task/<tid>/syscall (Linux, x86-64): a thread that waits
// without a time-out costs nothing until it is woken.
namespace taskwait {

// The thread ids of this process. A thread is started and joined once
// first, so that a runtime's own thread started with the first thread
// (ThreadSanitizer's) is already among them.
inline std::set<pid_t> tasks()
{
    static const bool warm = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warm;
    std::set<pid_t> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        ids.insert(static_cast<pid_t>(std::strtol(entry.path().filename().c_str(), nullptr, 10)));
    }
    return ids;
}

// The threads that are in after and not in before.
inline std::set<pid_t> added(const std::set<pid_t>& before, const std::set<pid_t>& after)
{
    std::set<pid_t> out;
    for (pid_t id : after) {
        if (before.count(id) == 0) {
            out.insert(id);
        }
    }
    return out;
}

enum class EWait {
    Other,      // running, or in another call
    Forever,    // a futex wait or an epoll wait without a time-out
    Timed,      // a futex wait with a time-out
};

inline EWait waitOf(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string line;
    if (!std::getline(in, line)) {
        return EWait::Other;
    }
    std::istringstream words(line);
    std::vector<uint64_t> values;
    for (std::string w; words >> w;) {
        values.push_back(std::strtoull(w.c_str(), nullptr, 0));
    }
    if (values.size() < 7 || line.rfind("running", 0) == 0) {
        return EWait::Other;
    }
    constexpr uint64_t kFutex = 202, kEpollWait = 232, kEpollPwait = 281;
    constexpr uint64_t kFutexCommand = 0x7f, kFutexWait = 0, kFutexWaitBitset = 9;
    const uint64_t call = values[0];
    if (call == kFutex) {
        const uint64_t command = values[2] & kFutexCommand;
        if (command != kFutexWait && command != kFutexWaitBitset) {
            return EWait::Other;
        }
        return values[4] == 0 ? EWait::Forever : EWait::Timed;
    }
    if (call == kEpollWait || call == kEpollPwait) {
        return (values[4] & 0xFFFFFFFFu) == 0xFFFFFFFFu ? EWait::Forever : EWait::Other;
    }
    return EWait::Other;
}

// How many times the thread has given up the processor to wait, from
// /proc/self/task/<tid>/status: a thread blocked in one wait adds none, a
// thread that wakes to poll adds one a wake-up. 0 for a thread that is gone.
inline uint64_t voluntarySwitches(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
        }
    }
    return 0;
}

// Whether every one of the threads waits without a time-out.
inline bool allWaitForever(const std::set<pid_t>& ids)
{
    for (pid_t id : ids) {
        if (waitOf(id) != EWait::Forever) {
            return false;
        }
    }
    return !ids.empty();
}

} // namespace taskwait
