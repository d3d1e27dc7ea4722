#include "service/CenterManager.h"

#include <atomic>

#include "service/DataManager.h"
#include "service/HardwareDetection.h"
#include "service/LogManager.h"
#include "service/ThreadManager.h"
#include "core/CurrentInstance.h"
#include "core/FrameRoute.h"
#include "core/Worker.h"
#include "service/ParamInitWorker.h"
#include "core/WorkerManager.h"
#include "frames/fpga/FpgaToArmFrameee.h"
#include "frames/output/OutputManager.h"
#include "service/libevent.h"
#include "service/UpgradeManager.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/InstallUpgradeLinks.h"
#include "miravo/CMiravoTrans.h"
#include "service/NetWorkConfig.h"

// The table that keeps every frame file of the registry linked in.
extern const int g_frameLinks_service;
[[gnu::used]] static const int* const g_frameLinksAnchor = &g_frameLinks_service;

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

void CCenterManager::installWorkers()
{
    CWorkerManager::installWorker(AppEventType_ParamInit, [] { return new CParamInitWorker(); });
    CWorkerManager::installWorker(AppEventType_Upgrade, [] { return new CUpgradeWorker(); });
    CWorkerManager::installWorker(AppEventType_RcvCard, [] { return new CUpgradeWorker(); });
}

CCenterManager::CCenterManager()
{
    m_pRcvLogger = nullptr;
    installWorkers();
    m_pDataManager = new CDataManager();
    m_pUpgradeManager = new CUpgradeManager();
    m_pWorkerManager = new CWorkerManager();
    // The output threads send through the event loop's links.
    CLibevent::getInstance();
    m_pOutputManager = new COutputManager();
    m_pDataManager->setOutputManager(m_pOutputManager);
    m_pThreadManager = new CThreadManager();
    m_pLogManager = new CLogManager();
    currentinstance::publish<IUpgradeRequests>(m_pUpgradeManager);
    currentinstance::publish(m_pWorkerManager.load());
    currentinstance::publish(m_pOutputManager);
    frameroute::install(m_pDataManager);
    installHardwareHooks();
    installHardwareDetection();
    installUpgradeLinks();
    CMiravoTrans::setLanApplier(&CNetWorkConfig::SetLanIpAddress);
    CFpgaToArmFrameee::setRcvLoggerSource([this] { return m_pRcvLogger; });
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

void CCenterManager::stopOutput()
{
    CCenterManager* self = g_created.load();
    if (self != nullptr && self->m_pOutputManager != nullptr) {
        self->m_pOutputManager->releaseThreads();
    }
}

void CCenterManager::interrupt()
{
    CCenterManager* self = g_created.load();
    if (self == nullptr) {
        return;
    }
    if (CThreadManager* threads = self->m_pThreadManager.load()) {
        threads->interrupt();
    }
    stopOutput();
}

void CCenterManager::stopThreads()
{
    if (m_pLogManager != nullptr) {
        m_pLogManager->destroyUdpServer();
    }
    // Queued events finish first, then the background threads end.
    CWorkerManager* workers = m_pWorkerManager.exchange(nullptr);
    currentinstance::withdraw(workers);
    delete workers;
    delete m_pThreadManager.exchange(nullptr);
    // Last, as the threads above may still have queued frames; nothing of
    // the output threads runs on into the exit.
    if (m_pOutputManager != nullptr) {
        m_pOutputManager->releaseThreads();
    }
}

CCenterManager::~CCenterManager()
{
    g_created = nullptr;
    stopThreads();
    currentinstance::withdraw<IUpgradeRequests>(m_pUpgradeManager);
    delete m_pUpgradeManager;
    m_pUpgradeManager = nullptr;
    // The route goes first; a producer still running at exit (a card save,
    // a progress reporter, the detection thread) then reaches no manager.
    frameroute::install(nullptr);
    m_pDataManager->setOutputManager(nullptr);
    currentinstance::withdraw(m_pOutputManager);
    delete m_pOutputManager;
    m_pOutputManager = nullptr;
    delete m_pDataManager;
    m_pDataManager = nullptr;
    delete m_pLogManager;
    m_pLogManager = nullptr;
    CFpgaToArmFrameee::setRcvLoggerSource(nullptr);
    CMiravoTrans::setLanApplier(nullptr);
    m_pRcvLogger = nullptr;
}
