// One receiver update that adds and misses cards, pushed by the service's
// push thread to a desktop client on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/EventWait.h"
#include "service/CenterManager.h"
#include "core/TestHome.h"
#include "service/ThreadManager.h"
#include "service/libevent.h"
#include "device/CDeviceBase.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "miravo/notify/RcvReplies.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes recvBytes(int fd, size_t n, int timeoutMs)
{
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) != 1) {
            continue;
        }
        uint8_t buf[4096];
        ssize_t got = ::recv(fd, buf, std::min(sizeof(buf), n - out.size()), 0);
        if (got <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// One notification's frames joined: its id and payload.
struct SJoined {
    uint32_t id = 0;
    Bytes payload;
};

bool readNotification(int fd, SJoined& joined)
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
bool readReceiverNotification(int fd, SJoined& joined)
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

}  // namespace

TEST(NotificationPush, ReceiverUpdateReachesTheDesktopClient)
{
    TestHome::path();
    std::thread loop([] { CLibevent::getInstance()->run(9999, 0); });
    struct Stop {
        std::thread& loop;
        ~Stop()
        {
            ::kill(::getpid(), SIGINT);
            loop.join();
            // As the service does at shut-down: the background threads end
            // before static destruction.
            CCenterManager::stopWorkers();
        }
    } stop{loop};
    CActivePushToHostThread* push = nullptr;
    eventwait::until([&push] {
        CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
        push = threads == nullptr ? nullptr : threads->getActivePushToHostThread();
        return push != nullptr;
    });
    ASSERT_NE(push, nullptr);

    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    eventwait::until([] { return !CLibevent::getInstance()->getAllTcpClientContextBev(255).empty(); });
    ASSERT_FALSE(CLibevent::getInstance()->getAllTcpClientContextBev(255).empty());

    CMiravoHelper* helper = CMiravoBase::getInstance()->getHelper();
    CDeviceBase* device = helper->getDeviceBase();
    const SOutputMask mask{4, 0x81, 2, 7};
    SOutputPort port;
    port.mask = mask;
    device->SetOutputPortInfos({port});
    // Card 0 on the port, then a read-back that finds only card 1.
    rcvtest::SCard first;
    rcvtest::SCard second;
    second.index = 1;
    for (const rcvtest::SCard& card : {first, second}) {
        const rcvtest::Reply reply = rcvtest::basicReply(card);
        helper->SetRcvUpdateBegin(7);
        helper->SetReceiverBasicInfos(rcvtest::buffers({reply}), false);
        helper->SetRcvUpdateFinished();
    }
    std::map<int, SReceiverStatus> stored;
    device->GetPortReceiversInfo(mask, stored);
    ASSERT_EQ(stored.size(), 1u);

    SJoined initial;
    ASSERT_TRUE(readReceiverNotification(fd, initial));
    EXPECT_EQ(initial.id, 0x010504u) << "the first update adds card 0";
    SJoined add;
    SJoined miss;
    ASSERT_TRUE(readReceiverNotification(fd, add));
    ASSERT_TRUE(readReceiverNotification(fd, miss));
    EXPECT_EQ(add.id, 0x010504u);
    EXPECT_EQ(miss.id, 0x010505u);
    EXPECT_EQ(add.payload, miravoToHost::getReceiverAdd({stored.at(1)}).data);
    EXPECT_EQ(miss.payload, miravoToHost::getReceiverMiss({SReceiverMask{mask, 0}}).data);
    EXPECT_TRUE(recvBytes(fd, 1, 300).empty()) << "nothing else is pushed";
    ::close(fd);
}
