#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/ClientFrames.h"

// One connection to the service over TCP, or a datagram socket towards its
// UDP port, that sends request frames and hands on the service's messages.
// While it waits it keeps the connection alive with heartbeats.
class CHostLink {
public:
    using Clock = std::chrono::steady_clock;
    enum class EStatus : uint8_t {
        Ok,
        Refused,   // nothing listens
        TimedOut,  // the deadline passed
        Closed,    // the service closed the connection
        NotFrame,  // the service sent bytes that are not a frame
        Failed,    // any other system error
    };
    // Called for each message; returns true when the wait is over.
    using Sink = std::function<bool(const clientframes::SMessage&)>;

    static constexpr std::chrono::seconds kHeartbeatEvery{5};

    CHostLink() = default;
    ~CHostLink();
    CHostLink(const CHostLink&) = delete;
    CHostLink& operator=(const CHostLink&) = delete;

    EStatus open(const std::string& host, uint16_t port, bool datagram, Clock::time_point deadline);
    EStatus send(const std::vector<uint8_t>& frame, Clock::time_point deadline);
    // Reads until sink says done, the deadline passes or stop() says so.
    EStatus wait(Clock::time_point deadline, const Sink& sink, const std::function<bool()>& stop = {});
    // Raw bytes until the peer closes or complete(out) holds (for an HTTP
    // reply); false on a time-out or an error.
    bool readAll(Clock::time_point deadline, std::string& out,
                 const std::function<bool(const std::string&)>& complete);
    // What went wrong last, in words.
    const std::string& fault() const { return m_fault; }

private:
    EStatus fail(EStatus status, std::string text);
    // Reads what is there into the reader; messages go to m_pending.
    EStatus drain();

    int m_fd = -1;
    bool m_datagram = false;
    Clock::time_point m_lastSent{};
    clientframes::CStreamReader m_reader;
    std::vector<uint8_t> m_buffer;
    // Messages read while a send waited, handed on by the next wait.
    std::vector<clientframes::SMessage> m_pending;
    std::string m_fault;
};
