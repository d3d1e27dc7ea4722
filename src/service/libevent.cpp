#include "service/libevent.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>

#include <spdlog/spdlog.h>

#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/ThreadManager.h"
#include "service/UdpServer.h"
#include "service/libeventParts.h"
#include "miravo/CMiravoHelper.h"

CLibevent* CLibevent::m_pInstance = nullptr;
CLibevent::CGarbo CLibevent::m_garbo;

namespace libeventparts {

const timeval kOneSecond{1, 0};

volatile sig_atomic_t g_earlyInterrupt = 0;

std::function<void()> g_interruptHook;

void signalCallBack(evutil_socket_t, short, void* arg)
{
    auto* base = static_cast<event_base*>(arg);
    spdlog::info("Caught an interrupt signal; exiting cleanly in two seconds.\n");
    if (g_interruptHook) {
        g_interruptHook();
    }
    event_base_loopbreak(base);
    timeval delay{2, 0};
    event_base_loopexit(base, &delay);
}

}  // namespace libeventparts

using namespace libeventparts;

namespace {

void earlyInterruptHandler(int) { g_earlyInterrupt = 1; }

void delayInitCallBack(evutil_socket_t, short, void* arg)
{
    spdlog::info("delayInitCallBack: {}\n", 0);
    static_cast<CLibevent*>(arg)->onDelayInit();
}

void timerCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onTestFileTimer(); }

void reapCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->reapClients(); }

void purgeCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onPurgeTimer(); }

void acceptResumeCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onAcceptResume(); }

void resumeReadingCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onResumeReading(); }

void busyTurnCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onBusyTurn(); }

} // namespace

CLibevent::CGarbo::~CGarbo()
{
    // The replay table releases its envelopes as a static of its own.
    delete CLibevent::m_pInstance;
    CLibevent::m_pInstance = nullptr;
}

CLibevent* CLibevent::getInstance()
{
    // Set once inside the guarded initialisation: every caller sees it.
    static CLibevent* instance = [] {
        m_pInstance = new CLibevent();
        return m_pInstance;
    }();
    return instance;
}

CLibevent::CLibevent() : m_className("CLibevent") { devicelinks::install(this); }

void CLibevent::catchEarlyInterrupt()
{
    struct sigaction action {};
    action.sa_handler = earlyInterruptHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

CLibevent::~CLibevent()
{
    devicelinks::install(nullptr);
    clearTcpClientContext();
}

void CLibevent::run(uint16_t tcpPort, uint32_t udpPort)
{
    m_tcpPort = tcpPort;
    m_udpPort = static_cast<int32_t>(udpPort);
    // A write to a connection its peer has reset fails with EPIPE (and the
    // connection's event callback) instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    evthread_use_pthreads();
    event_config* config = event_config_new();
    if (config != nullptr) {
        event_config_set_max_dispatch_interval(config, nullptr, kBusyTurnsPerLook, kBusyPriority);
        m_base = event_base_new_with_config(config);
        event_config_free(config);
    }
    if (m_base == nullptr || event_base_priority_init(m_base, kPriorities) != 0) {
        spdlog::error("Could not initialize libevent!");
        std::exit(1);
    }
    evthread_make_base_notifiable(m_base);
    m_maxQueuedBytes = maxQueuedBytesSetting(std::getenv("BEXON_TCP_MAX_QUEUED_BYTES"));
    createBoundLook(m_base);
    m_reapEvent = event_new(m_base, -1, 0, reapCallBack, this);
    m_purgeEvent = event_new(m_base, -1, EV_PERSIST, purgeCallBack, this);
    if (m_purgeEvent != nullptr) {
        event_add(m_purgeEvent, &kOneSecond);
    }
    m_acceptResumeEvent = evtimer_new(m_base, acceptResumeCallBack, this);
    {
        std::lock_guard<std::mutex> lock(m_resumeMutex);
        m_resumeEvent = event_new(m_base, -1, 0, resumeReadingCallBack, this);
        // Resumed reads are a busy connection's: they wait behind light ones.
        if (m_resumeEvent != nullptr) {
            event_priority_set(m_resumeEvent, kBusyPriority);
        }
    }
    m_busyTurnEvent = event_new(m_base, -1, 0, busyTurnCallBack, this);
    if (m_busyTurnEvent != nullptr) {
        event_priority_set(m_busyTurnEvent, kBusyPriority);
    }
    m_busyTurnAskedNs = 0;
    m_busyRanNs = 0;
    m_lightTurnsSinceBusy = 0;

    createTcp(tcpPort, m_base);
    createDelayInit(m_base);
    createTimer(m_base);
    createSPISignal(m_base);
    createFrontUart(m_base);
    createRaw(m_base);
    createUdpDiscover();
    {
        std::unique_lock<std::shared_mutex> sendLock(m_sendLock);
        m_sendOpen = true;
    }
    m_baseRunning = m_base;
    spdlog::info("main thread enter: {}\n", 0);

    event_base_dispatch(m_base);

    // Output threads may still call sendData: refuse sends from here on.
    {
        std::unique_lock<std::shared_mutex> sendLock(m_sendLock);
        m_sendOpen = false;
    }
    m_baseRunning = nullptr;
    {
        // Resumes asked for from here on find no event and no connection.
        std::lock_guard<std::mutex> lock(m_resumeMutex);
        if (m_resumeEvent != nullptr) {
            event_free(m_resumeEvent);
            m_resumeEvent = nullptr;
        }
        m_resumes.clear();
    }
    destroyDelayInit();
    if (m_listener != nullptr) {
        evconnlistener_free(m_listener);
        m_listener = nullptr;
    }
    if (m_signalEvent != nullptr) {
        event_free(m_signalEvent);
        m_signalEvent = nullptr;
    }
    clearTcpClientContext();
    destroyTimer();
    destroySPISignal();
    destroyFrontUart();
    destroyRaw();
    destroyUdpDiscover();
    for (event** ev :
         {&m_reapEvent, &m_purgeEvent, &m_acceptResumeEvent, &m_boundEvent, &m_servedLookEvent, &m_busyTurnEvent}) {
        if (*ev != nullptr) {
            event_free(*ev);
            *ev = nullptr;
        }
    }
    event_base_free(m_base);
    m_base = nullptr;
    m_heartbeatTimeout = nullptr;
    m_heldTimeout = nullptr;
    spdlog::info("libevent loop exit:\n");
}

void CLibevent::createDelayInit(event_base* base)
{
    m_delayInitEvent = evtimer_new(base, delayInitCallBack, this);
    if (m_delayInitEvent != nullptr) {
        evtimer_add(m_delayInitEvent, &kOneSecond);
    }
}

void CLibevent::destroyDelayInit()
{
    if (m_delayInitEvent != nullptr) {
        event_free(m_delayInitEvent);
        m_delayInitEvent = nullptr;
    }
}

void CLibevent::createTimer(event_base* base)
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_timerEvent = evtimer_new(base, timerCallBack, this);
    if (m_timerEvent != nullptr) {
        evtimer_add(m_timerEvent, &kOneSecond);
    }
}

void CLibevent::destroyTimer()
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timerEvent != nullptr) {
        event_free(m_timerEvent);
        m_timerEvent = nullptr;
    }
}

void CLibevent::setInterruptHook(std::function<void()> hook) { g_interruptHook = std::move(hook); }

void CLibevent::createUdpDiscover()
{
    m_udpServer = new CUdpServer(m_udpPort);
    // A marker left by an earlier run that was killed must not announce
    // this one: it is removed once the port is known, long before the
    // delayed initialisation can write it again.
    m_udpServer->waitForBind(std::chrono::seconds(5));
    CUdpServer* server = m_udpServer;
    CMiravoHelper::setUdpBoundPort([server] { return server->getBoundPort(); });
    CMiravoHelper::removeStaleReadyMarker();
}

void CLibevent::destroyUdpDiscover()
{
    CMiravoHelper::setUdpBoundPort({});
    delete m_udpServer;
    m_udpServer = nullptr;
}

uint16_t CLibevent::getUdpBoundPort() const { return m_udpServer != nullptr ? m_udpServer->getBoundPort() : 0; }

void CLibevent::onDelayInit()
{
    delayInit();
}

void CLibevent::delayInit()
{
    CCenterManager::getInstance()->getThreadManager()->init();
    m_bDelayInit = true;
}

int CLibevent::createUdpSocket(uint16_t port) { return CUdpServer::bindLoopback(port, m_className, nullptr); }

void CLibevent::sendData(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return;
    }
    std::shared_lock<std::shared_mutex> sendLock(m_sendLock);
    if (!m_sendOpen) {
        spdlog::warn("{}/{} loop not running, frame dropped: {}", m_className, "sendData", wrapper->toString());
        return;
    }
    switch (wrapper->channelType) {
    case FrameChannelType_UNKNOW:
        spdlog::error("{}/{} should not been here", m_className, "sendData");
        spdlog::error("{} error,channelType = default", "sendData");
        break;
    case FrameChannelType_FTA_SPI:
        spdlog::error("{} error,channelType = FrameChannelType_FTA_SPI", "sendData");
        break;
    case FrameChannelType_HTA_LAN:
    case FrameChannelType_HTA_USB:
    case FrameChannelType_HTA_RS232:
        sendToHost(&wrapper, 1);
        break;
    case FrameChannelType_FATA_RS232:
    case FrameChannelType_ATFA_RS232:
        sendDataToFrontPanel(wrapper);
        break;
    case FrameChannelType_ATF_SPI:
    case FrameChannelType_ATF_LAN:
        sendDataToFPGA(wrapper);
        break;
    default:
        spdlog::error("{} error,channelType = default", "sendData");
        break;
    }
}
