#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct event;
struct event_base;

struct _tagSTimerItem {
    int id = 0;
    int32_t interval = 0; // microseconds
    bool active = false;
    int64_t last = 0; // microseconds since the owner's start time
};

// A thread with its own event loop and millisecond timers known by id.
// Derived classes call startLoop() at the end of their constructor and
// stopLoop() at the start of their destructor, so that the loop never
// calls into a half-built or half-destroyed object.
class CTimerThread {
public:
    CTimerThread();
    virtual ~CTimerThread();
    CTimerThread(const CTimerThread&) = delete;
    CTimerThread& operator=(const CTimerThread&) = delete;

    virtual void preTimerRun() {}
    virtual void timerRun();
    virtual void timerEvent(int id) = 0;

    int startTimer(int ms);
    void stopTimer(int id);
    void restartTimer(int id, int ms);
    int killTimer(int id);
    int64_t getTimeStamp() const;

    void startLoop();
    void stopLoop();

    // Called by the tick event.
    void timerCallback();

protected:
    std::string m_name = "CTimerThread";

private:
    void initTimer();

    std::mutex m_mutex;
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
    event* m_tickEvent = nullptr;
    event_base* m_base = nullptr;
    std::map<int, std::shared_ptr<_tagSTimerItem>> m_timers;
    std::chrono::steady_clock::time_point m_start;
};

// A thread running one task at a fixed interval.
class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    void Start(uint32_t ms, bool runAtStart);
    void Stop();
    void SetExit(bool exit);
    bool hasThread() const { return m_thread.joinable(); }

protected:
    void Run();

    std::atomic<bool> m_exit{false};
    std::atomic<bool> m_runAtStart{false};
    uint32_t m_interval = 1000;
    std::function<void()> m_task;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

class CDetectFpgaBoardTimer : public CTimer {
public:
    void DetectFpgaBoard() {}
};

// The processor's clock: the platform layer sets the real-time clock and the
// system time (on the desktop it only records them).
class CRTCAndSystemTime {
public:
    struct tm* GetCSTTime();
    void SetCSTTime(const struct tm& time);
    void SetRTCTime(const struct tm& time);
};
