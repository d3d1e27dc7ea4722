#pragma once
// A desktop client of the service on loopback: the event loop runs on a
// thread of its own for the life of the object, and the client reads the
// notifications the push thread sends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/net/NetTestSupport.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/miravoToHost.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"

namespace pushclient {

using Bytes = std::vector<uint8_t>;

using nettest::recvBytes;

// One notification's frames joined: its id and payload.
struct SJoined {
    uint32_t id = 0;
    Bytes payload;
};

inline bool readNotification(int fd, SJoined& joined)
{
    for (;;) {
        Bytes head = recvBytes(fd, 18, eventwait::kTimeoutMs);
        if (head.size() != 18 || head[0] != 0xF6 || head[8] != 3) {
            return false;
        }
        const size_t length = static_cast<size_t>(head[3] | (head[4] << 8));
        Bytes rest = recvBytes(fd, length - 18, eventwait::kTimeoutMs);
        if (rest.size() != length - 18) {
            return false;
        }
        uint8_t sum = 0;
        for (uint8_t b : head) sum = static_cast<uint8_t>(sum + b);
        for (size_t i = 0; i + 1 < rest.size(); ++i) sum = static_cast<uint8_t>(sum + rest[i]);
        EXPECT_EQ(sum, rest.back());
        joined.id = (static_cast<uint32_t>(head[9]) << 16) | (head[10] << 8) | head[11];
        joined.payload.insert(joined.payload.end(), rest.begin(), rest.end() - 1);
        const uint16_t count = static_cast<uint16_t>(head[14] | (head[15] << 8));
        const uint16_t index = static_cast<uint16_t>(head[16] | (head[17] << 8));
        if (index + 1 >= count) {
            return true;
        }
    }
}

// The next notification other than the connection notice (0x010208) that
// every new desktop connection gets.
inline bool readReceiverNotification(int fd, SJoined& joined)
{
    for (;;) {
        joined = SJoined{};
        if (!readNotification(fd, joined)) {
            return false;
        }
        if (joined.id != miravoToHost::kPrcConnectInfo) {
            return true;
        }
    }
}

// The event loop on its own thread, the push thread it starts and one
// desktop client; SIGINT and the workers' stop at the end.
class CPushRoad {
public:
    CPushRoad() : m_loop([] { CLibevent::getInstance()->run(9999, 0); }) {}
    ~CPushRoad()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        ::kill(::getpid(), SIGINT);
        m_loop.join();
        // As the service does at shut-down: the background threads end
        // before static destruction.
        CCenterManager::stopWorkers();
    }
    CPushRoad(const CPushRoad&) = delete;
    CPushRoad& operator=(const CPushRoad&) = delete;

    // Waits for the push thread and connects the client; false when either fails.
    bool connect()
    {
        CActivePushToHostThread* push = nullptr;
        eventwait::until([&push] {
            CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
            push = threads == nullptr ? nullptr : threads->getActivePushToHostThread();
            return push != nullptr;
        });
        if (push == nullptr) {
            return false;
        }
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            return false;
        }
        return eventwait::until([] { return !CLibevent::getInstance()->getAllTcpClientContextBev(255).empty(); });
    }
    int fd() const { return m_fd; }

private:
    std::thread m_loop;
    int m_fd = -1;
};

}  // namespace pushclient
