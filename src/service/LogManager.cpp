#include "service/LogManager.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include <spdlog/spdlog.h>

#include "core/RunLog.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "device/CDeviceBase.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/miravoToHost.h"

const std::string CLogManager::LOCAL_HOST = "127.0.0.1";

CLogRelaySink::CLogRelaySink(const std::string& host, uint16_t port)
{
    m_target.sin_family = AF_INET;
    m_target.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &m_target.sin_addr) != 1) {
        spdlog::error("CLogRelaySink host not valid: {}", host);
        return;
    }
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        spdlog::error("CLogRelaySink socket fail: {}", std::strerror(errno));
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = 0;
    socklen_t size = sizeof(local);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&m_local), &size) != 0) {
        spdlog::error("CLogRelaySink bind fail: {}", std::strerror(errno));
        ::close(m_socket);
        m_socket = -1;
        m_local = sockaddr_in{};
    }
}

CLogRelaySink::~CLogRelaySink()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

void CLogRelaySink::sink_it_(const spdlog::details::log_msg& msg)
{
    if (m_socket < 0) {
        return;
    }
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    ::sendto(m_socket, formatted.data(), formatted.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&m_target),
             sizeof(m_target));
}

CLogManager::CLogManager() : CLogManager(kRelayPort) {}

CLogManager::CLogManager(int32_t port) : CUdpServer(port, false)
{
    createUdpServer();
    // The sink sends to the port the relay really bound.
    uint16_t bound = waitForBind(std::chrono::seconds(5));
    if (bound == 0) {
        spdlog::error("{}/{} relay not bound, log lines are not relayed", m_className, "CLogManager");
        bound = static_cast<uint16_t>(port);
    }
    createLogger(LOCAL_HOST, bound);
    m_ready.store(true, std::memory_order_release);
    runlog::install([this](const std::string& line) {
        if (spdlog::logger* logger = getLogger()) {
            logger->info(line);
        }
    });
}

CLogManager::~CLogManager()
{
    runlog::install({});
    // No datagram reaches a half-destroyed relay.
    destroyUdpServer();
    destroyLogger();
}

void CLogManager::createLogger(std::string host, int32_t port)
{
    if (m_logger) {
        return;
    }
    m_sink = std::make_shared<CLogRelaySink>(host, static_cast<uint16_t>(port));
    m_sink->set_level(spdlog::level::info);
    m_logger = std::make_shared<spdlog::logger>("", m_sink);
    m_logger->set_level(spdlog::level::info);
    m_logger->flush_on(spdlog::level::off);
}

void CLogManager::destroyLogger()
{
    m_logger.reset();
    m_sink.reset();
}

std::string CLogManager::relayedLine(const uint8_t* data, int32_t len)
{
    if (data == nullptr || len <= 0) {
        return {};
    }
    const char* text = reinterpret_cast<const char*>(data);
    std::string line(text, strnlen(text, static_cast<size_t>(len)));
    size_t pos = line.find("[info]");
    if (pos != std::string::npos) {
        line.replace(pos, 6, "[Info]");
    }
    return line;
}

void CLogManager::udpMessageReceived(const uint8_t* data, int32_t len, int32_t fd, const sockaddr_in& sender)
{
    if (!isInChannel(fd) || data == nullptr || len <= 0) {
        return;
    }
    if (!m_ready.load(std::memory_order_acquire)) {
        spdlog::debug("{}/{} relay not ready, datagram dropped", m_className, "udpMessageReceived");
        return;
    }
    sockaddr_in own = m_sink ? m_sink->localAddress() : sockaddr_in{};
    if (own.sin_port == 0 || sender.sin_port != own.sin_port || sender.sin_addr.s_addr != own.sin_addr.s_addr) {
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, address, sizeof(address));
        spdlog::debug("{}/{} datagram from {}:{} is not the relay's own, dropped", m_className, "udpMessageReceived",
                      address, ntohs(sender.sin_port));
        return;
    }
    const char* text = reinterpret_cast<const char*>(data);
    spdlog::info("{}/{} {}", m_className, "udpMessageReceived", std::string(text, strnlen(text, static_cast<size_t>(len))));
    std::string line = relayedLine(data, len);
    // Gone at the very end of shut-down.
    CMiravoBase* base = CMiravoBase::getInstance();
    CDeviceBase* device = base != nullptr ? base->getHelper()->getDeviceBase() : nullptr;
    if (device == nullptr || !device->AddPrcLog(line)) {
        return;
    }
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    CActivePushToHostThread* push = threads != nullptr ? threads->getActivePushToHostThread() : nullptr;
    if (push != nullptr) {
        push->setPushParams(miravoToHost::getRunLogChange(line));
    }
}
