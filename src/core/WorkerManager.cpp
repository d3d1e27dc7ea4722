#include "core/WorkerManager.h"

#include <exception>
#include <string>

#include <spdlog/spdlog.h>

#include "core/Worker.h"

ThreadPool::ThreadPool(size_t threads)
{
    for (size_t i = 0; i < threads; ++i) {
        m_workers.emplace_back([this] {
            for (;;) {
                std::function<void()> task;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_cond.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                    if (m_stop && m_tasks.empty()) {
                        return;
                    }
                    task = std::move(m_tasks.front());
                    m_tasks.pop_front();
                }
                task();
            }
        });
    }
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cond.notify_all();
    for (auto& t : m_workers) {
        if (t.joinable()) {
            t.join();
        }
    }
}

CWorkerManager::CWorkerManager() : m_pool(std::make_unique<ThreadPool>(8)) {}

CWorkerManager::~CWorkerManager() { stop(); }

void CWorkerManager::stop()
{
    std::unique_ptr<ThreadPool> pool;
    {
        // After this no run reaches the pool; its threads are joined below,
        // where a run of theirs is refused.
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (m_stopping.exchange(true)) {
            return;
        }
        pool = std::move(m_pool);
    }
    pool.reset();
    if (const uint64_t dropped = m_dropped.load(); dropped > 0) {
        spdlog::info("CWorkerManager/stop stopped: {} queued events not run, dropped", dropped);
    }
}

size_t CWorkerManager::threadCount() const
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    return m_pool ? m_pool->threadCount() : 0;
}

bool CWorkerManager::run(const std::shared_ptr<CBaseEvent>& event)
{
    if (!event) {
        return false;
    }
    bool stopped = true;
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (!m_stopping.load() && m_pool) {
            stopped = false;
            try {
                m_pool->enqueue([this, event] {
                    if (m_stopping.load()) {
                        ++m_dropped;
                        done(event);
                        return;
                    }
                    process(event);
                });
                return true;
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
    }
    // The creator is told outside the lock, as it may queue again.
    if (stopped) {
        spdlog::warn("CWorkerManager/run event type {} not queued: the pool has stopped",
                     static_cast<int>(event->getType()));
    } else {
        spdlog::error("CWorkerManager/run event type {} not queued: {}", static_cast<int>(event->getType()), failure);
    }
    done(event);
    return false;
}

namespace {

struct SWorkerMakers {
    std::mutex mutex;
    std::map<int32_t, CWorkerManager::WorkerMaker> makers;
};

SWorkerMakers& workerMakers()
{
    static SWorkerMakers makers;
    return makers;
}

}  // namespace

void CWorkerManager::installWorker(_tagAppEventType type, WorkerMaker maker)
{
    SWorkerMakers& registry = workerMakers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (maker) {
        registry.makers[type] = std::move(maker);
    } else {
        registry.makers.erase(type);
    }
}

CWorker* CWorkerManager::getWoker(const std::shared_ptr<CBaseEvent>& event)
{
    if (!event) {
        return nullptr;
    }
    switch (event->getType()) {
    case AppEventType_Image:
        return new CImageWorker();
    case AppEventType_ParamInit:
    case AppEventType_Upgrade:
    case AppEventType_RcvCard: {
        WorkerMaker maker;
        {
            SWorkerMakers& registry = workerMakers();
            std::lock_guard<std::mutex> lock(registry.mutex);
            auto it = registry.makers.find(event->getType());
            if (it != registry.makers.end()) {
                maker = it->second;
            }
        }
        return maker ? maker() : nullptr;
    }
    default:
        return nullptr;
    }
}

void CWorkerManager::process(const std::shared_ptr<CBaseEvent>& event)
{
    std::unique_ptr<CWorker> worker(getWoker(event));
    if (!worker) {
        spdlog::warn("CWorkerManager/process no worker for event type {}, dropped", static_cast<int>(event->getType()));
    } else {
        try {
            worker->process(event);
        } catch (const std::exception& e) {
            spdlog::error("CWorkerManager/process event type {} failed: {}", static_cast<int>(event->getType()), e.what());
        } catch (...) {
            spdlog::error("CWorkerManager/process event type {} failed", static_cast<int>(event->getType()));
        }
    }
    done(event);
}

void CWorkerManager::done(const std::shared_ptr<CBaseEvent>& event)
{
    if (auto* creator = event->getCreator()) {
        try {
            creator->eventDone(event);
        } catch (...) {
            spdlog::error("CWorkerManager/process eventDone of event type {} failed", static_cast<int>(event->getType()));
        }
    }
}
