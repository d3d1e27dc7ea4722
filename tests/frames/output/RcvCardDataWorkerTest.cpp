#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frames/output/OutputRoad.h"
#include "frames/output/UpateRcvCardDataWorker.h"

namespace rcv_card_data_worker_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Worker = CUpateRcvCardDataWorker;

constexpr size_t kBlock = 160;
const tagSBoardKey kBoard{7, 131};

// Blocks of three cards on port 0 and one on port 1, each marked at byte 16
// with its number, kept alive for the worker's pointers.
struct SCards {
    std::vector<Bytes> blocks;
    explicit SCards(size_t cards = 4)
    {
        for (size_t i = 0; i < cards; ++i) {
            Bytes b(kBlock, 0);
            b[16] = static_cast<uint8_t>(0xA0 + i);
            blocks.push_back(b);
        }
    }
    // The u16 at `at` (first byte least significant) of card i raised.
    SCards raised(size_t card, size_t at, uint16_t by) const
    {
        SCards next = *this;
        Bytes& b = next.blocks[card];
        const uint16_t v = static_cast<uint16_t>(b[at] | (b[at + 1] << 8)) + by;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return next;
    }
    Worker::CardData data() const
    {
        Worker::CardData d;
        for (size_t i = 0; i < blocks.size(); ++i) {
            d[kBoard][i < 3 ? 0 : 1].push_back(blocks[i].data());
        }
        return d;
    }
    Worker::CardLengths lengths() const
    {
        Worker::CardLengths l;
        for (size_t i = 0; i < blocks.size(); ++i) {
            l[kBoard][i < 3 ? 0 : 1].push_back(static_cast<uint16_t>(kBlock));
        }
        return l;
    }
};

class RcvCardDataWorker : public ::testing::Test {
protected:
    void set(const SCards& cards)
    {
        kept.push_back(cards);
        worker.SetRcvCardData(kept.back().data(), kept.back().lengths());
    }
    // The card marks of the frames sent so far, in order.
    std::vector<uint8_t> marks()
    {
        std::vector<uint8_t> out;
        for (const auto& s : road.links.sent()) {
            EXPECT_EQ(s.wrapper->channelType, FrameChannelType_ATF_LAN);
            EXPECT_EQ(s.wrapper->bufferSize, static_cast<int64_t>(kBlock - 16));
            out.push_back(s.wrapper->data[0]);
        }
        return out;
    }

    outputroad::COutputRoad road;
    Worker worker;
    std::vector<SCards> kept;
};

} // namespace

TEST(RcvCardDataWorkerTable, FieldsAndThresholdsItWatches)
{
    Worker worker;
    const std::vector<tagSCompare> table = worker.monitorTable();
    ASSERT_EQ(table.size(), 4u);
    const struct {
        uint16_t offset, count;
        uint32_t threshold;
    } expected[] = {{27, 2, 1}, {29, 2, 10}, {65, 4, 1}, {149, 1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].offset, expected[i].offset);
        EXPECT_EQ(table[i].count, expected[i].count);
        EXPECT_EQ(table[i].mode, 0);
        EXPECT_EQ(table[i].threshold, expected[i].threshold);
        EXPECT_EQ(table[i].byteOrder, 0u);
    }
    const Bytes shortBlock(15, 1);
    EXPECT_EQ(Worker::GroupRcvCardFrame(FrameChannelType_ATF_LAN, {}, shortBlock.data(), 15), nullptr);
}

TEST_F(RcvCardDataWorker, ChangedCardsGoOutAfterTheDelay)
{
    worker.SetAutoUpdateEnable(1);
    worker.SetInterface(FrameChannelType_ATF_LAN, tagSInterface{});
    const SCards first;
    set(first);
    worker.SetAllRcvCardChange(0);

    // Raised by 1 is within the threshold; raised by 2 is not.
    const SCards quiet = first.raised(1, 27, 1);
    set(quiet);
    const uint64_t changedAt = road.route.getTimeStamp();
    set(quiet.raised(3, 27, 2));
    ASSERT_TRUE(road.links.waitFor(1));
    EXPECT_EQ(marks(), (std::vector<uint8_t>{0xA3}));
    EXPECT_GE(road.links.sent()[0].at - changedAt, 95000u) << "about 100 ms after the change";

    // A card more: the next firing sends every block.
    set(SCards(5));
    ASSERT_TRUE(road.links.waitFor(6));
    std::vector<uint8_t> all = marks();
    all.erase(all.begin());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST_F(RcvCardDataWorker, WithoutAutoUpdateNothingIsCompared)
{
    worker.SetInterface(FrameChannelType_ATF_LAN, tagSInterface{});
    const SCards first;
    set(first);
    set(first.raised(0, 29, 500));
    // A read on demand sends every block, whatever changed.
    worker.ReadRcvCardData(FrameChannelType_ATF_LAN, tagSInterface{});
    ASSERT_TRUE(road.links.waitFor(4));
    std::vector<uint8_t> all = marks();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
}

}  // namespace rcv_card_data_worker_test
