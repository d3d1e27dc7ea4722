#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/ClientFrames.h"
#include "miravo/AnswerFrame.h"

// A stand-in for the service on an ephemeral loopback port: it takes one
// connection, reads request frames and heartbeats, and answers each frame
// as its reply function says.
namespace fakeservice {

struct SPack {
    uint16_t mode = 0;
    uint8_t ids[3] = {0, 0, 0};
    uint16_t serial = 0;
    uint16_t count = 0;
    uint16_t index = 0;
    std::string slice;
};

inline std::vector<uint8_t> answer(uint8_t kind, const uint8_t ids[3], uint16_t serial, const std::string& payload,
                                   uint16_t count = 1, uint16_t index = 0)
{
    std::vector<uint8_t> out(payload.size() + answerframe::kOverhead, 0);
    answerframe::write(out.data(), kind, ids, serial, count, index,
                       reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    return out;
}

class CFakeService {
public:
    // Bytes to write after a pack (all packs so far given); empty: none.
    // close set: the connection is closed after them.
    using Reply = std::function<std::vector<uint8_t>(const std::vector<SPack>& packs, bool& close)>;

    explicit CFakeService(Reply reply) : m_reply(std::move(reply))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        ::listen(m_listen, 1);
        socklen_t len = sizeof(at);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &len);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~CFakeService()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }
    // What arrived; read once the client has ended.
    const std::vector<SPack>& packs() const { return m_packs; }
    size_t heartbeats() const { return m_heartbeats; }

private:
    void serve()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        std::string held;
        char chunk[65536];
        bool open = true;
        while (open) {
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            held.append(chunk, static_cast<size_t>(n));
            while (open && held.size() >= 8) {
                const auto* p = reinterpret_cast<const uint8_t*>(held.data());
                if (p[0] == 0x99) {
                    ++m_heartbeats;
                    ::send(fd, clientframes::kHeartbeat, clientframes::kHeartbeatSize, MSG_NOSIGNAL);
                    held.erase(0, 8);
                    continue;
                }
                const size_t total = p[3] | (p[4] << 8);
                if (held.size() < total) {
                    break;
                }
                SPack pack;
                pack.mode = static_cast<uint16_t>(p[14] | (p[15] << 8));
                std::memcpy(pack.ids, p + 16, 3);
                pack.serial = static_cast<uint16_t>(p[19] | (p[20] << 8));
                pack.count = static_cast<uint16_t>(p[24] | (p[25] << 8));
                pack.index = static_cast<uint16_t>(p[26] | (p[27] << 8));
                pack.slice = held.substr(32, total - 33);
                held.erase(0, total);
                m_packs.push_back(pack);
                bool close = false;
                const std::vector<uint8_t> out = m_reply(m_packs, close);
                if (!out.empty()) {
                    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                }
                open = !close;
            }
        }
        ::close(fd);
    }

    Reply m_reply;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::vector<SPack> m_packs;
    size_t m_heartbeats = 0;
};

}  // namespace fakeservice
