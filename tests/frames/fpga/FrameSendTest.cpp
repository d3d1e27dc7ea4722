#include <gtest/gtest.h>

#include <string>

#include "frames/fpga/NetportBatchSupport.h"

namespace {

class FrameSend : public ::testing::Test {
protected:
    void SetUp() override { frameroute::install(&m_route); }
    void TearDown() override { frameroute::install(nullptr); }
    CRecordRoute m_route;
};

TEST_F(FrameSend, QueuedWrapperEqualsTheReturnedOne)
{
    struct Case {
        uint32_t transport, interval, priority;
        int32_t controlType;
        uint16_t length;
    };
    for (const Case& c : {Case{0, 0, 1, -1, 22}, Case{1, 0, 1, -1, 22}, Case{0, 50, 4, 3, 280}}) {
        m_route.clear();
        tagSA2FCmdDeal cmd;
        cmd.slot = 0x0203;
        cmd.boardType = 0x83;
        cmd.transport = c.transport;
        cmd.interval = c.interval;
        cmd.priority = c.priority;
        cmd.controlType = c.controlType;
        cmd.length = c.length;
        for (uint16_t i = 0; i < c.length; ++i) {
            cmd.payload[i] = static_cast<uint8_t>(0xA0 + i);
        }
        auto returned = CArmToFpgaFrame::sendSFrameWrapper_ex(cmd, "probeBuilder");
        EXPECT_TRUE(m_route.wrappers().empty()) << "the _ex form queues nothing";
        CArmToFpgaFrame::sendSFrameWrapper(cmd, "probeBuilder");
        ASSERT_EQ(m_route.wrappers().size(), 1u);
        const auto queued = m_route.wrappers()[0];
        ASSERT_EQ(queued->bufferSize, returned->bufferSize);
        EXPECT_EQ(Bytes(queued->data, queued->data + queued->bufferSize),
                  Bytes(returned->data, returned->data + returned->bufferSize));
        EXPECT_NE(queued->toString().find(" debug: probeBuilder"), std::string::npos);
        const auto fields = [](const _stFrameWrapper& w) {
            return std::vector<int64_t>{w.channelType, w.controlType, w.priority, w.interval, w.slot, w.boardType};
        };
        EXPECT_EQ(fields(*queued), fields(*returned));
        EXPECT_EQ(fields(*queued), (std::vector<int64_t>{c.transport == 1 ? 6 : 7, c.controlType, c.priority,
                                                          c.interval, 0x0203, 0x83}));
    }
}

TEST_F(FrameSend, ListOfWrappersLeavesAsOneSerialFrame)
{
    CArmToFpgaFrame::sendOutputFrame(Wrappers{});
    EXPECT_TRUE(m_route.frames().empty());
    const Wrappers list{CArmToFpgaFrame::setBatchStart_ex(BatchParamType_LayerScale),
                        CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_LayerScale)};
    CArmToFpgaFrame::sendOutputFrame(list);
    ASSERT_EQ(m_route.frames().size(), 1u);
    auto* serial = dynamic_cast<COutputSerialFrame*>(m_route.frames()[0].get());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->getFrameWrappers(), list);
    EXPECT_TRUE(m_route.wrappers().empty());
    // The log hook and the sequential switch change nothing.
    CArmToFpgaFrame::log("anything");
    CArmToFpgaFrame::enableSequentialSending(true);
    EXPECT_EQ(m_route.frames().size(), 1u);
    EXPECT_EQ(static_cast<int>(A2FCmd_NetPortAreaAndLayoutEnd), 0x73);
}

}  // namespace
