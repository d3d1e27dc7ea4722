#pragma once

// Connections that keep the service's loop reading: each is made light by
// one heartbeat round trip, then keeps a number of heartbeats in flight,
// sending one more for every answer's worth of bytes that comes back, each
// on a thread of its own until they are stopped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/EventWait.h"

namespace nettest {

class CHeartbeatPumps {
public:
    static constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0xAB, 0xCD, 0xEF, 0x01};
    static constexpr size_t kSize = sizeof(kHeartbeat);

    CHeartbeatPumps(uint16_t port, int connections, int inFlight)
    {
        for (int i = 0; i < connections; ++i) {
            const int fd = connectOne(port);
            if (fd < 0 || !roundTrip(fd)) {
                if (fd >= 0) {
                    ::close(fd);
                }
                return;
            }
            m_fds.push_back(fd);
        }
        m_started = true;
        for (const int fd : m_fds) {
            m_threads.emplace_back([this, fd, inFlight] { pump(fd, inFlight); });
        }
    }
    ~CHeartbeatPumps() { stop(); }
    CHeartbeatPumps(const CHeartbeatPumps&) = delete;
    CHeartbeatPumps& operator=(const CHeartbeatPumps&) = delete;

    // Stops pumping and closes the connections.
    void stop()
    {
        m_stop = true;
        for (std::thread& t : m_threads) {
            t.join();
        }
        m_threads.clear();
        for (const int fd : m_fds) {
            ::close(fd);
        }
        m_fds.clear();
    }
    // Every connection was made and answered its first heartbeat.
    bool started() const { return m_started; }
    // Answers' worth of bytes read back so far, on all connections.
    uint64_t answers() const { return m_answers.load(); }

private:
    static int connectOne(uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        return fd;
    }
    // One heartbeat and its answer; bytes pushed before the answer are
    // passed over.
    static bool roundTrip(int fd)
    {
        if (::send(fd, kHeartbeat, kSize, MSG_NOSIGNAL) != static_cast<ssize_t>(kSize)) {
            return false;
        }
        const uint8_t answer[kSize] = {0x99, 0x99, 0x00, 0x08, 0, 0, 0, 0};
        std::vector<uint8_t> seen;
        while (seen.size() < (1u << 20)) {
            pollfd p{fd, POLLIN, 0};
            uint8_t byte = 0;
            if (::poll(&p, 1, eventwait::kTimeoutMs) != 1 || ::recv(fd, &byte, 1, 0) != 1) {
                return false;
            }
            seen.push_back(byte);
            if (seen.size() >= kSize && std::memcmp(seen.data() + seen.size() - kSize, answer, kSize) == 0) {
                return true;
            }
        }
        return false;
    }
    // One connection's pump, on a thread of its own: every heartbeat in a
    // send of its own, one for each answer's worth of bytes that came.
    void pump(int fd, int inFlight)
    {
        for (int i = 0; i < inFlight; ++i) {
            ::send(fd, kHeartbeat, kSize, MSG_NOSIGNAL);
        }
        size_t partial = 0;
        uint8_t buf[4096];
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) {
                continue;
            }
            const ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                // Ended by the service: no longer pumped.
                return;
            }
            if (n < 0) {
                continue;
            }
            partial += static_cast<size_t>(n);
            for (; partial >= kSize; partial -= kSize) {
                ::send(fd, kHeartbeat, kSize, MSG_NOSIGNAL);
                ++m_answers;
            }
        }
    }

    std::vector<int> m_fds;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_answers{0};
    std::vector<std::thread> m_threads;
};

}  // namespace nettest
