#include "core/libevent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <event2/thread.h>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/BexonService.h"
#include "core/CenterManager.h"
#include "core/DataManager.h"
#include "core/ThreadManager.h"

CLibevent* CLibevent::m_pInstance = nullptr;
CLibevent::CGarbo CLibevent::m_garbo;

namespace {
// Test-file replay: 0 until the file has been read, 1 while replaying.
uint8_t g_replayCnt = 0;
// The first five frames of the file, fed again on every later tick.
std::array<std::shared_ptr<_stFrameWrapper>, 5> g_fwTest;

const timeval kOneSecond{1, 0};

void signalCallBack(evutil_socket_t, short, void* arg)
{
    auto* base = static_cast<event_base*>(arg);
    spdlog::info("Caught an interrupt signal; exiting cleanly in two seconds.\n");
    event_base_loopbreak(base);
    timeval delay{2, 0};
    event_base_loopexit(base, &delay);
}

void delayInitCallBack(evutil_socket_t, short, void* arg)
{
    spdlog::info("delayInitCallBack: {}\n", 0);
    static_cast<CLibevent*>(arg)->onDelayInit();
}

void timerCallBack(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onTestFileTimer(); }

void spiSignalCallBack(evutil_socket_t, short, void*) {}

void tcpServerListenerCallback(evconnlistener*, evutil_socket_t fd, sockaddr*, int, void*)
{
    spdlog::debug("tcp-lif {} connection not served", "tcpServerListenerCallback");
    evutil_closesocket(fd);
}

// Reads "fpgaInfo" of the test file into byte frames. False when the file is
// missing or unusable; the replay is then off for the run.
bool readTestFile(const std::string& path, std::vector<std::vector<uint8_t>>& frames)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || doc.is_null() || !doc.is_object()) {
        return false;
    }
    auto it = doc.find("fpgaInfo");
    if (it == doc.end() || it->is_null()) {
        return false;
    }
    if (!it->is_array()) {
        spdlog::error("{}: fpgaInfo is not an array", path);
        return false;
    }
    for (size_t index = 0; index < it->size(); ++index) {
        const auto& frame = (*it)[index];
        if (!frame.is_array()) {
            spdlog::error("{}: frame {} is not an array, replay stopped", path, index);
            return false;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(frame.size());
        for (size_t pos = 0; pos < frame.size(); ++pos) {
            const auto& element = frame[pos];
            if (element.is_number_unsigned()) {
                bytes.push_back(static_cast<uint8_t>(element.get<uint64_t>() & 0xFF));
            } else if (element.is_number_integer()) {
                bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(element.get<int64_t>()) & 0xFF));
            } else {
                spdlog::error("{}: element {} of frame {} is not an integer, replay stopped", path, pos, index);
                return false;
            }
        }
        frames.push_back(std::move(bytes));
    }
    return true;
}
} // namespace

CLibevent::CGarbo::~CGarbo()
{
    // The replay table releases its envelopes as a static of its own.
    delete CLibevent::m_pInstance;
    CLibevent::m_pInstance = nullptr;
}

CLibevent* CLibevent::getInstance()
{
    static CLibevent* instance = new CLibevent();
    if (m_pInstance == nullptr) {
        m_pInstance = instance;
    }
    return instance;
}

CLibevent::CLibevent() : m_className("CLibevent") {}

CLibevent::~CLibevent() { clearTcpClientContext(); }

void CLibevent::run(uint16_t tcpPort, uint32_t udpPort)
{
    m_tcpPort = tcpPort;
    m_udpPort = static_cast<int32_t>(udpPort);
    evthread_use_pthreads();
    m_base = event_base_new();
    if (m_base == nullptr) {
        spdlog::error("Could not initialize libevent!");
        std::exit(1);
    }
    evthread_make_base_notifiable(m_base);

    createTcp(tcpPort, m_base);
    createDelayInit(m_base);
    createTimer(m_base);
    createSPISignal(m_base);
    createFrontUart(m_base);
    createRaw(m_base);
    createUdpDiscover();
    spdlog::info("main thread enter: {}\n", 0);

    event_base_dispatch(m_base);

    destroyDelayInit();
    destroyTcp();
    destroyTimer();
    destroySPISignal();
    destroyFrontUart();
    destroyRaw();
    destroyUdpDiscover();
    event_base_free(m_base);
    m_base = nullptr;
    spdlog::info("libevent loop exit:\n");
}

void CLibevent::createTcp(uint16_t port, event_base* base)
{
    uint32_t current = port;
    for (;;) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(current));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listener = evconnlistener_new_bind(base, tcpServerListenerCallback, base,
                                             LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 20,
                                             reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        if (m_listener != nullptr) {
            break;
        }
        if (current >= 65535) {
            spdlog::error("{}/{} no free tcp port from {}", m_className, "createTcp", port);
            std::exit(1);
        }
        ++current;
    }
    m_tcpPort = static_cast<int32_t>(current);
    std::cout << "tcp port = " << m_tcpPort << std::endl;

    m_signalEvent = evsignal_new(base, SIGINT, signalCallBack, base);
    if (m_signalEvent == nullptr || event_add(m_signalEvent, nullptr) < 0) {
        spdlog::info("Could not create/add a signal event!\n");
        std::exit(1);
    }
}

void CLibevent::destroyTcp()
{
    if (m_listener != nullptr) {
        evconnlistener_free(m_listener);
        m_listener = nullptr;
    }
    if (m_signalEvent != nullptr) {
        event_free(m_signalEvent);
        m_signalEvent = nullptr;
    }
    clearTcpClientContext();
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
    m_timerEvent = evtimer_new(base, timerCallBack, this);
    if (m_timerEvent != nullptr) {
        evtimer_add(m_timerEvent, &kOneSecond);
    }
}

void CLibevent::destroyTimer()
{
    if (m_timerEvent != nullptr) {
        event_free(m_timerEvent);
        m_timerEvent = nullptr;
    }
}

void CLibevent::createSPISignal(event_base* base)
{
    m_spiSignalEvent = evsignal_new(base, SIGIO, spiSignalCallBack, nullptr);
    if (m_spiSignalEvent == nullptr || event_add(m_spiSignalEvent, nullptr) < 0) {
        spdlog::error("Could not create/add a spi fpga signal event !\n");
    }
}

void CLibevent::destroySPISignal()
{
    if (m_spiSignalEvent != nullptr) {
        event_free(m_spiSignalEvent);
        m_spiSignalEvent = nullptr;
    }
}

void CLibevent::createFrontUart(event_base*)
{
    // The front panel's serial line is absent on the desktop; a descriptor
    // that was not opened (negative, or standard input) gets no event.
    m_frontUartFd = -1;
    m_frontUartEvent = nullptr;
}

void CLibevent::destroyFrontUart()
{
    if (m_frontUartEvent != nullptr) {
        event_free(m_frontUartEvent);
        m_frontUartEvent = nullptr;
    }
    if (m_frontUartFd > 0) {
        ::close(m_frontUartFd);
    }
    m_frontUartFd = -1;
}

void CLibevent::createRaw(event_base*)
{
    // No raw socket to the FPGA here: -1 is registered with nothing.
    m_rawSocket = -1;
    m_rawEvent = nullptr;
    std::memset(m_rawContextMac.bytes, 0, sizeof(m_rawContextMac.bytes));
}

void CLibevent::destroyRaw()
{
    if (m_rawEvent != nullptr) {
        event_free(m_rawEvent);
        m_rawEvent = nullptr;
    }
    if (m_rawSocket >= 0) {
        ::close(m_rawSocket);
    }
    m_rawSocket = -1;
}

void CLibevent::createUdpDiscover() {}

void CLibevent::destroyUdpDiscover() { m_udpServer = nullptr; }

void CLibevent::onDelayInit()
{
    delayInit();
}

void CLibevent::delayInit()
{
    CCenterManager::getInstance()->getThreadManager()->init();
    m_bDelayInit = true;
}

void CLibevent::onTestFileTimer()
{
    if (g_replayCnt == 0) {
        std::string path = g_appPathDir + "test/fpgainfo";
        std::vector<std::vector<uint8_t>> frames;
        if (!readTestFile(path, frames)) {
            return;
        }
        for (size_t index = 0; index < frames.size(); ++index) {
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->channelType = FrameChannelType_FTA_SPI;
            wrapper->setData(frames[index].data(), static_cast<int64_t>(frames[index].size()));
            CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
            if (index < g_fwTest.size()) {
                g_fwTest[index] = wrapper;
            }
        }
        g_replayCnt = 1;
    } else {
        for (const auto& wrapper : g_fwTest) {
            if (wrapper) {
                CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
            }
        }
    }
    if (m_timerEvent != nullptr) {
        evtimer_add(m_timerEvent, &kOneSecond);
    }
}

int CLibevent::createUdpSocket(uint16_t port)
{
    uint32_t current = port;
    for (;;) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            spdlog::error("udp bind error:{}, {}", std::strerror(errno), errno);
            return -1;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(current));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            spdlog::info("createUdpSocket with port: {}", current);
            return fd;
        }
        spdlog::error("udp bind error:{}, {}", std::strerror(errno), errno);
        ::close(fd);
        if (current >= 65535) {
            return -1;
        }
        ++current;
    }
}

void CLibevent::sendData(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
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
        sendDataToHost(wrapper);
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

tagSTcpClientContext* CLibevent::getTcpClientContext(bufferevent* bev)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tcpClientsContext.find(bev);
    return it == m_tcpClientsContext.end() ? nullptr : it->second;
}

void CLibevent::clearTcpClientContext()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [bev, context] : m_tcpClientsContext) {
        delete context;
        if (bev != nullptr) {
            bufferevent_free(bev);
        }
    }
    m_tcpClientsContext.clear();
}

void CLibevent::sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    spdlog::debug("tcp-lif sendDataToHost tcp to send: len={}", wrapper->bufferSize);
    bufferevent* bev = nullptr;
    std::memcpy(&bev, wrapper->peer, sizeof(bev));
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tcpClientsContext.find(bev);
    if (it == m_tcpClientsContext.end() || it->second == nullptr || !it->second->bValid) {
        spdlog::warn("tcp-life sendDataToHost interfaceInfo not valid: {} {}", wrapper->toString(),
                     reinterpret_cast<uintptr_t>(bev));
        return;
    }
    if (wrapper->data != nullptr && wrapper->bufferSize > 0) {
        if (bufferevent_write(bev, wrapper->data, static_cast<size_t>(wrapper->bufferSize)) != 0) {
            spdlog::error("tcp-lif sendDataToHost write failed, output buffer {}",
                          evbuffer_get_length(bufferevent_get_output(bev)));
        }
    }
    spdlog::debug("tcp-lif sendDataToHost tcp sent: len={}", wrapper->bufferSize);
}

void CLibevent::sendDataToFrontPanel(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    // No front-panel line on the desktop.
    spdlog::debug("{}/{} no front panel: {}", m_className, "sendDataToFrontPanel", wrapper->toString());
}

void CLibevent::sendDataToFPGA(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    // No FPGA link on the desktop.
    spdlog::debug("{}/{} no fpga link: {}", m_className, "sendDataToFPGA", wrapper->toString());
}
