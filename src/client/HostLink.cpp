#include "client/HostLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace {
constexpr size_t kReadSize = 65536;

int msUntil(CHostLink::Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - CHostLink::Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, 1000));
}
}  // namespace

CHostLink::~CHostLink()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

CHostLink::EStatus CHostLink::fail(EStatus status, std::string text)
{
    m_fault = std::move(text);
    return status;
}

CHostLink::EStatus CHostLink::open(const std::string& host, uint16_t port, bool datagram, Clock::time_point deadline)
{
    m_datagram = datagram;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return fail(EStatus::Failed, fmt::format("no address for host {}", host));
    }
    m_fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        freeaddrinfo(found);
        return fail(EStatus::Failed, fmt::format("socket: {}", std::strerror(errno)));
    }
    const int rc = ::connect(m_fd, found->ai_addr, found->ai_addrlen);
    const int err = errno;
    freeaddrinfo(found);
    const std::string where = fmt::format("{}:{}", host, port);
    if (rc != 0 && err != EINPROGRESS) {
        if (err == ECONNREFUSED) {
            return fail(EStatus::Refused, fmt::format("nothing listens on {}", where));
        }
        return fail(EStatus::Failed, fmt::format("cannot connect to {}: {}", where, std::strerror(err)));
    }
    if (rc != 0) {
        pollfd p{m_fd, POLLOUT, 0};
        while (true) {
            const int n = ::poll(&p, 1, msUntil(deadline));
            if (n > 0) {
                break;
            }
            if (n < 0 && errno != EINTR) {
                return fail(EStatus::Failed, fmt::format("poll: {}", std::strerror(errno)));
            }
            if (Clock::now() >= deadline) {
                return fail(EStatus::TimedOut, fmt::format("no connection to {} within the time-out", where));
            }
        }
        int soError = 0;
        socklen_t len = sizeof(soError);
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError == ECONNREFUSED) {
            return fail(EStatus::Refused, fmt::format("nothing listens on {}", where));
        }
        if (soError != 0) {
            return fail(EStatus::Failed, fmt::format("cannot connect to {}: {}", where, std::strerror(soError)));
        }
    }
    if (!datagram) {
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    m_lastSent = Clock::now();
    return EStatus::Ok;
}

CHostLink::EStatus CHostLink::send(const std::vector<uint8_t>& frame, Clock::time_point deadline)
{
    size_t at = 0;
    while (at < frame.size()) {
        const ssize_t n = ::send(m_fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<size_t>(n);
            if (m_datagram) {
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() >= deadline) {
                return fail(EStatus::TimedOut, "the service took no more bytes within the time-out");
            }
            // The service's answers are read meanwhile, so neither side
            // waits for the other.
            pollfd p{m_fd, static_cast<short>(POLLOUT | (m_datagram ? 0 : POLLIN)), 0};
            if (::poll(&p, 1, msUntil(deadline)) > 0 && (p.revents & POLLIN) != 0) {
                const EStatus drained = drain();
                if (drained != EStatus::Ok) {
                    return drained;
                }
            }
            continue;
        }
        if (errno == ECONNREFUSED) {
            return fail(EStatus::Refused, "nothing listens on the port");
        }
        if (errno == EPIPE || errno == ECONNRESET) {
            return fail(EStatus::Closed, "the service closed the connection");
        }
        return fail(EStatus::Failed, fmt::format("send: {}", std::strerror(errno)));
    }
    m_lastSent = Clock::now();
    return EStatus::Ok;
}

CHostLink::EStatus CHostLink::drain()
{
    m_buffer.resize(kReadSize);
    const ssize_t got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
    if (got == 0) {
        return fail(EStatus::Closed, "the service closed the connection");
    }
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK
                   ? EStatus::Ok
                   : fail(EStatus::Closed, fmt::format("recv: {}", std::strerror(errno)));
    }
    if (m_reader.feed(m_buffer.data(), static_cast<size_t>(got), m_pending) !=
        clientframes::CStreamReader::EStatus::Ok) {
        return fail(EStatus::NotFrame, "the service sent " + m_reader.fault());
    }
    return EStatus::Ok;
}

CHostLink::EStatus CHostLink::wait(Clock::time_point deadline, const Sink& sink, const std::function<bool()>& stop)
{
    m_buffer.resize(kReadSize);
    std::vector<clientframes::SMessage> messages;
    while (!m_pending.empty()) {
        const clientframes::SMessage message = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        if (sink(message)) {
            return EStatus::Ok;
        }
    }
    while (true) {
        if (stop && stop()) {
            return EStatus::Ok;
        }
        if (!m_datagram && Clock::now() - m_lastSent >= kHeartbeatEvery) {
            const std::vector<uint8_t> beat(clientframes::kHeartbeat,
                                            clientframes::kHeartbeat + clientframes::kHeartbeatSize);
            const EStatus sent = send(beat, deadline);
            if (sent != EStatus::Ok) {
                return sent;
            }
        }
        const Clock::time_point next = m_datagram ? deadline : std::min(deadline, m_lastSent + kHeartbeatEvery);
        pollfd p{m_fd, POLLIN, 0};
        const int n = ::poll(&p, 1, msUntil(next));
        if (n < 0 && errno != EINTR) {
            return fail(EStatus::Failed, fmt::format("poll: {}", std::strerror(errno)));
        }
        if (n > 0) {
            const ssize_t got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
            if (got == 0 && !m_datagram) {
                return fail(EStatus::Closed, "the service closed the connection");
            }
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                    continue;
                }
                if (errno == ECONNREFUSED) {
                    return fail(EStatus::Refused, "nothing listens on the port");
                }
                if (errno == ECONNRESET) {
                    return fail(EStatus::Closed, "the service closed the connection");
                }
                return fail(EStatus::Failed, fmt::format("recv: {}", std::strerror(errno)));
            }
            messages.clear();
            const auto status = m_datagram
                                    ? m_reader.feedDatagram(m_buffer.data(), static_cast<size_t>(got), messages)
                                    : m_reader.feed(m_buffer.data(), static_cast<size_t>(got), messages);
            for (const clientframes::SMessage& message : messages) {
                if (sink(message)) {
                    return EStatus::Ok;
                }
            }
            if (status != clientframes::CStreamReader::EStatus::Ok) {
                return fail(EStatus::NotFrame, "the service sent " + m_reader.fault());
            }
            continue;
        }
        if (Clock::now() >= deadline) {
            return fail(EStatus::TimedOut, "no answer within the time-out");
        }
    }
}

bool CHostLink::readAll(Clock::time_point deadline, std::string& out,
                        const std::function<bool(const std::string&)>& complete)
{
    char chunk[16384];
    while (Clock::now() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, msUntil(deadline)) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        out.append(chunk, static_cast<size_t>(got));
        if (complete(out)) {
            return true;
        }
    }
    return false;
}
