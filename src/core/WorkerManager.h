#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/BaseEvent.h"

class CWorker;

// Fixed pool of threads running queued tasks, first in first started.
class ThreadPool {
public:
    explicit ThreadPool(size_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    template <class F>
    std::future<void> enqueue(F&& f)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(std::forward<F>(f));
        std::future<void> result = task->get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) {
                throw std::runtime_error("enqueue on stopped ThreadPool");
            }
            m_tasks.emplace_back([task] { (*task)(); });
        }
        m_cond.notify_one();
        return result;
    }

    size_t threadCount() const { return m_workers.size(); }

private:
    std::vector<std::thread> m_workers;
    std::deque<std::function<void()>> m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_stop = false;
};

// Runs application events on the pool, each by the worker of its type.
// At its stop the events under way finish; those not started are dropped,
// their creators told, and counted in one line.
class CWorkerManager {
public:
    CWorkerManager();
    ~CWorkerManager();

    // Ends the pool as above and joins its threads; any thread but a pool
    // thread may call it, once. A run that races it is either queued
    // before it or refused; either way its creator is told once.
    void stop();
    bool isStopping() const { return m_stopping.load(); }

    bool run(const std::shared_ptr<CBaseEvent>& event);
    void process(const std::shared_ptr<CBaseEvent>& event);
    CWorker* getWoker(const std::shared_ptr<CBaseEvent>& event);
    // The worker of an event type the pool does not know itself (the
    // parameter initialisation and the upgrades), installed by the service;
    // an event of a type with no worker is dropped. An empty maker removes it.
    using WorkerMaker = std::function<CWorker*()>;
    static void installWorker(_tagAppEventType type, WorkerMaker maker);
    size_t threadCount() const;

private:
    // Tells the creator that its event is over (run or dropped).
    static void done(const std::shared_ptr<CBaseEvent>& event);

    // Makes run's check and enqueue one step against stop's withdrawal.
    mutable std::mutex m_runMutex;
    std::unique_ptr<ThreadPool> m_pool;
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_dropped{0};
};
