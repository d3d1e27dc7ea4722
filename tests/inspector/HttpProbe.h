#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "core/EventWait.h"

// Raw HTTP over a loopback socket, so that a test sees exactly what a
// client gets, refusals and closes included.
namespace httpprobe {

struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool closed = false;  // the server closed after it

    std::string header(const std::string& name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class Socket {
public:
    // receiveBuffer: the socket's receive buffer in bytes, fixed before it
    // connects (0: the system's, which grows as the client reads).
    explicit Socket(uint16_t port, int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Socket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads more, waiting up to the time-out; false at the end of the stream.
    bool readMore(int timeoutMs = eventwait::kTimeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    // The next answer; status 0 when none came whole. A HEAD answer has no
    // body whatever its length says.
    Answer read(bool head = false)
    {
        Answer answer;
        size_t end;
        while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) {
                answer.closed = m_eof;
                return answer;
            }
        }
        const std::string text = m_buffer.substr(0, end);
        size_t pos = text.find("\r\n");
        const std::string statusLine = text.substr(0, pos);
        answer.status = std::atoi(statusLine.substr(statusLine.find(' ') + 1).c_str());
        while (pos != std::string::npos && pos < text.size()) {
            const size_t next = text.find("\r\n", pos + 2);
            const std::string line = text.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& ch : name) {
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                }
                answer.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            pos = next;
        }
        size_t length = 0;
        if (!head && answer.headers.count("content-length")) {
            length = std::strtoul(answer.header("content-length").c_str(), nullptr, 10);
        }
        while (m_buffer.size() < end + 4 + length) {
            if (!readMore()) {
                answer.status = 0;
                return answer;
            }
        }
        answer.body = m_buffer.substr(end + 4, length);
        m_buffer.erase(0, end + 4 + length);
        return answer;
    }

    // Whether the server closes the connection (within the time-out),
    // dropping whatever else it sends.
    bool closedByServer()
    {
        return eventwait::until([&] {
            readMore(10);
            return m_eof;
        });
    }

    // Whether the server closes within timeoutMs, sending nothing first.
    bool closedWithin(int timeoutMs)
    {
        readMore(timeoutMs);
        return m_eof;
    }

private:
    int m_fd = -1;
    std::string m_buffer;
    bool m_eof = false;
};

inline std::string get(const std::string& path, uint16_t port, const std::string& extra = "")
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra + "\r\n";
}

// One request on a connection of its own.
inline Answer ask(uint16_t port, const std::string& request, bool head = false)
{
    Socket socket(port);
    if (!socket.ok() || !socket.send(request)) {
        return {};
    }
    return socket.read(head);
}

}  // namespace httpprobe
