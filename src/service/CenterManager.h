#pragma once

#include <atomic>

class CDataManager;
class CUpgradeManager;
class CWorkerManager;
class COutputManager;
class CThreadManager;
class CLogManager;
class CXLogger;

// Process-wide registry of the service's managers, created on first use.
class CCenterManager {
public:
    static CCenterManager* getInstance();
    // The registry when it has been created, else null; never creates it.
    static CCenterManager* getInstanceIfCreated();
    // Stops the worker pool and the background threads, if the registry exists.
    static void stopWorkers();
    // Stops the output threads, if the registry exists: once the event loop
    // has ended nothing they hold can leave, so what is queued is dropped.
    static void stopOutput();
    // On an interrupt, while the loop still runs: the request and push
    // threads end their passes (what they hold is dropped), then the output
    // threads stop. Joined later, by stopWorkers.
    static void interrupt();
    // Gives the worker pool the workers of the service's own events; the
    // registry does it when created.
    static void installWorkers();

    CDataManager* getDataManager() const { return m_pDataManager; }
    CUpgradeManager* getUpgradeManager() const { return m_pUpgradeManager; }
    CWorkerManager* getWorkerManager() const { return m_pWorkerManager.load(); }
    COutputManager* getOutputManager() const { return m_pOutputManager; }
    CThreadManager* getThreadManager() const { return m_pThreadManager.load(); }
    CLogManager* getLoggerManager() const { return m_pLogManager; }
    CXLogger* getRcvLogger() const { return m_pRcvLogger; }
    bool isDeviceReady() const { return true; }

    CCenterManager(const CCenterManager&) = delete;
    CCenterManager& operator=(const CCenterManager&) = delete;

private:
    CCenterManager();
    ~CCenterManager();
    // Ends the log relay (whose thread reaches the push thread), then the
    // worker pool and the background threads.
    void stopThreads();

    CDataManager* m_pDataManager = nullptr;
    CUpgradeManager* m_pUpgradeManager = nullptr;
    // Taken away by stopWorkers while other threads may still ask.
    std::atomic<CWorkerManager*> m_pWorkerManager{nullptr};
    COutputManager* m_pOutputManager = nullptr;
    std::atomic<CThreadManager*> m_pThreadManager{nullptr};
    CLogManager* m_pLogManager = nullptr;
    CXLogger* m_pRcvLogger = nullptr;
};
