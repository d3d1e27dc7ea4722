// One receiver update that adds and misses cards, pushed by the service's
// push thread to a desktop client on loopback.
#include <gtest/gtest.h>

#include <map>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/miravoToHost.h"
#include "miravo/notify/RcvReplies.h"
#include "service/notify/PushClient.h"

using namespace pushclient;

// Runs two receiver updates on one output port, the first finding card 0 and the second only card
// 1, then checks the stored receivers and the notifications read from the socket. The order is
// fixed: add of card 0, add of card 1, miss of card 0.
TEST(NotificationPush, ReceiverUpdateReachesTheDesktopClient)
{
    TestHome::path();
    pushclient::CPushRoad road;
    ASSERT_TRUE(road.connect());
    const int fd = road.fd();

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
        // Begin and finish bracket each card separately, so the second round holds card 1 without
        // card 0, which is what yields the miss.
        helper->SetRcvUpdateBegin(7);
        helper->SetReceiverBasicInfos(rcvtest::buffers({reply}), false);
        helper->SetRcvUpdateFinished();
    }
    std::map<int, SReceiverStatus> stored;
    device->GetPortReceiversInfo(mask, stored);
    // Card 0 has left the store by now, so its miss below is built from the port mask and index 0.
    ASSERT_EQ(stored.size(), 1u);

    SJoined initial;
    ASSERT_TRUE(readReceiverNotification(fd, initial));
    // Header bytes 9 to 11, here 01 05 04, joined high byte first.
    EXPECT_EQ(initial.id, 0x010504u) << "the first update adds card 0";
    SJoined add;
    SJoined miss;
    ASSERT_TRUE(readReceiverNotification(fd, add));
    ASSERT_TRUE(readReceiverNotification(fd, miss));
    EXPECT_EQ(add.id, 0x010504u);
    EXPECT_EQ(miss.id, 0x010505u);
    EXPECT_EQ(add.payload, miravoToHost::getReceiverAdd({stored.at(1)}).data);
    EXPECT_EQ(miss.payload, miravoToHost::getReceiverMiss({SReceiverMask{mask, 0}}).data);
    // A single byte arriving within 300 ms fails this.
    EXPECT_TRUE(recvBytes(fd, 1, 300).empty()) << "nothing else is pushed";
}
