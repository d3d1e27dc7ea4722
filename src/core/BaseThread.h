#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Long-lived worker: calls its work function over and over until stopped.
class CBaseThread {
public:
    using WorkFn = std::function<void(void*)>;

    CBaseThread();
    virtual ~CBaseThread();
    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    virtual void preRun();
    // Called once the thread is told to end (Stop, SetExit): a worker that
    // waits on a condition of its own wakes it here (wakeWaiter).
    virtual void wake();

    void Start();
    void Stop();
    void SetExit();
    void pause(bool paused);
    bool isPauseStatus() const;
    bool isRunning() const { return m_running.load(); }
    bool hasThread() const { return m_thread.joinable(); }

protected:
    void setWork(WorkFn fn, void* arg);
    // Wakes a worker that waits on the condition under the mutex for a
    // predicate that reads the running flag. The mutex is taken first, so
    // the worker is either before its check or waiting.
    static void wakeWaiter(std::mutex& mutex, std::condition_variable& cond)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
        }
        cond.notify_all();
    }

private:
    void run();

    std::atomic<bool> m_running{true};
    std::atomic<bool> m_pause{false};
    WorkFn m_workFn;
    void* m_workArg = nullptr;
    std::thread m_thread;
};
