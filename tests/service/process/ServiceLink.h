#pragma once

// TCP links of the tests to a service process: connections, heartbeat round
// trips and the host frames read off a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include "core/TestRegex.h"
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "service/process/ServiceRun.h"

namespace proctest {

inline constexpr uint8_t kHeartbeat[8] = {0x99, 0x99, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};
inline constexpr uint8_t kHeartbeatAnswer[8] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

// The TCP port the run reports, 0 when none is reported.
inline uint16_t tcpPortOf(const ServiceRun& run) {
    std::smatch m;
    std::string out = run.output();
    if (!std::regex_search(out, m, std::regex("tcp port = (\\d+)"))) {
        return 0;
    }
    return static_cast<uint16_t>(std::stoi(m[1].str()));
}

inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// A connection to the service, or -1 when none is made within timeoutMs.
inline int connectTo(uint16_t port, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        return fd;
    }
    pollfd pfd{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof(err);
    if (errno == EINPROGRESS && ::poll(&pfd, 1, timeoutMs) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads exactly n bytes into out, until the deadline or stop().
inline bool recvExact(int fd, uint8_t* out, size_t n, std::chrono::steady_clock::time_point deadline,
                      const std::function<bool()>& stop) {
    size_t have = 0;
    pollfd pfd{fd, POLLIN, 0};
    while (have < n && std::chrono::steady_clock::now() < deadline) {
        if (::poll(&pfd, 1, 100) != 1) {
            if (stop()) {
                return false;
            }
            continue;
        }
        ssize_t got = ::recv(fd, out + have, n - have, 0);
        if (got <= 0) {
            return false;
        }
        have += static_cast<size_t>(got);
    }
    return have == n;
}

// Sends all bytes on a connection that may be non-blocking; false when the
// connection fails or the deadline passes.
inline bool sendAll(int fd, const uint8_t* bytes, size_t n, std::chrono::steady_clock::time_point deadline) {
    size_t sent = 0;
    while (sent < n && std::chrono::steady_clock::now() < deadline) {
        ssize_t put = ::send(fd, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (put > 0) {
            sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
    }
    return sent == n;
}

// The next frame on fd: a heartbeat answer (8 bytes) or a host frame read
// whole by its length field. False when none comes by the deadline, once
// stop() holds without one, or when the length field is below the header.
inline bool nextFrame(
    int fd, std::vector<uint8_t>& frame, std::chrono::steady_clock::time_point deadline,
    const std::function<bool()>& stop = [] { return false; }) {
    uint8_t head[5] = {};
    if (!recvExact(fd, head, sizeof(head), deadline, stop)) {
        return false;
    }
    frame.assign(head, head + sizeof(head));
    const bool heartbeat = head[0] == kHeartbeatAnswer[0] && head[1] == kHeartbeatAnswer[1];
    const size_t length =
        heartbeat ? sizeof(kHeartbeatAnswer) : static_cast<size_t>(head[3] | (head[4] << 8));
    if (length < sizeof(head)) {
        return false;
    }
    frame.resize(length);
    return recvExact(fd, frame.data() + sizeof(head), length - sizeof(head), deadline, stop);
}

// Sends a heartbeat on the connection and waits for its answer; false when
// none comes by the deadline, or once stop() holds without one. Host frames
// pushed before the answer (the connection notice of the desktop
// connection, and whatever is pushed to it meanwhile) are passed over.
inline bool heartbeatOn(
    int fd, std::chrono::steady_clock::time_point deadline,
    const std::function<bool()>& stop = [] { return false; }) {
    if (::send(fd, kHeartbeat, sizeof(kHeartbeat), MSG_NOSIGNAL) != sizeof(kHeartbeat)) {
        return false;
    }
    std::vector<uint8_t> frame;
    while (nextFrame(fd, frame, deadline, stop)) {
        if (frame[0] == kHeartbeatAnswer[0] && frame[1] == kHeartbeatAnswer[1]) {
            return std::memcmp(frame.data(), kHeartbeatAnswer, sizeof(kHeartbeatAnswer)) == 0;
        }
    }
    return false;
}

inline int msUntil(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

// A heartbeat round trip on a new connection, retried (the service may
// refuse or drop connections meanwhile) until one is answered or the
// time-out passes.
inline bool answersAgain(uint16_t port) {
    const auto deadline = std::chrono::steady_clock::now() + eventwait::kTimeout;
    do {
        int fd = connectTo(port, msUntil(deadline));
        bool ok = fd >= 0 && heartbeatOn(fd, deadline);
        if (fd >= 0) {
            ::close(fd);
        }
        if (ok) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace proctest
