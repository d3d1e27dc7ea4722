#include "core/CenterManager.h"

#include <atomic>

#include "core/DataManager.h"
#include "core/LogManager.h"
#include "core/ThreadManager.h"
#include "core/WorkerManager.h"
#include "frames/output/OutputManager.h"
#include "miravo/InstallHardwareHooks.h"
#include "upgrade/UpgradeManager.h"

namespace {
std::atomic<CCenterManager*> g_created{nullptr};
}

CCenterManager* CCenterManager::getInstance()
{
    static CCenterManager instance;
    return &instance;
}

CCenterManager* CCenterManager::getInstanceIfCreated()
{
    return g_created.load();
}

CCenterManager::CCenterManager()
{
    m_pRcvLogger = nullptr;
    m_pDataManager = new CDataManager();
    m_pUpgradeManager = new CUpgradeManager();
    m_pWorkerManager = new CWorkerManager();
    m_pOutputManager = new COutputManager();
    m_pThreadManager = new CThreadManager();
    m_pLogManager = new CLogManager();
    installHardwareHooks();
    g_created = this;
}

void CCenterManager::stopWorkers()
{
    CCenterManager* self = g_created.load();
    if (self == nullptr) {
        return;
    }
    self->stopThreads();
}

void CCenterManager::stopThreads()
{
    if (m_pLogManager != nullptr) {
        m_pLogManager->destroyUdpServer();
    }
    // Queued events finish first, then the background threads end.
    delete m_pWorkerManager.exchange(nullptr);
    delete m_pThreadManager.exchange(nullptr);
}

CCenterManager::~CCenterManager()
{
    g_created = nullptr;
    stopThreads();
    delete m_pUpgradeManager;
    m_pUpgradeManager = nullptr;
    delete m_pOutputManager;
    m_pOutputManager = nullptr;
    delete m_pDataManager;
    m_pDataManager = nullptr;
    delete m_pLogManager;
    m_pLogManager = nullptr;
    m_pRcvLogger = nullptr;
}
