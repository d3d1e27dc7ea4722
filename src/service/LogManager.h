#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include "service/UdpServer.h"

// Sends each formatted line as one datagram from a socket of its own,
// bound to 127.0.0.1 on an ephemeral port.
class CLogRelaySink : public spdlog::sinks::base_sink<std::mutex> {
public:
    CLogRelaySink(const std::string& host, uint16_t port);
    ~CLogRelaySink() override;

    // The sink socket's own address (port 0 when it could not be bound).
    sockaddr_in localAddress() const { return m_local; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    int m_socket = -1;
    sockaddr_in m_local{};
    sockaddr_in m_target{};
};

// Relay of the service's own log lines: they become the processor log and
// run-log notifications to the desktop application.
class CLogManager : public CUdpServer {
public:
    static const std::string LOCAL_HOST;
    static constexpr int32_t kRelayPort = 11968;

    CLogManager();
    explicit CLogManager(int32_t port);
    ~CLogManager() override;

    void createLogger(std::string host, int32_t port);
    void destroyLogger();
    spdlog::logger* getLogger() const { return m_logger.get(); }

    void udpMessageReceived(const uint8_t* data, int32_t len, int32_t fd, const sockaddr_in& sender) override;

    // Text rules of one relayed line: up to the first zero byte, the first
    // "[info]" written "[Info]".
    static std::string relayedLine(const uint8_t* data, int32_t len);

private:
    std::shared_ptr<spdlog::logger> m_logger;
    std::shared_ptr<CLogRelaySink> m_sink;
    // Set once the logger and its sink exist; datagrams before it are dropped.
    std::atomic<bool> m_ready{false};
    std::string m_className = "CLogManager";
};
