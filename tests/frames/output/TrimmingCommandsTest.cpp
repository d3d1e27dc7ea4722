/*
 * Checks how the trimming commands cut a rectangle into pieces and pack each piece as a packet for
 * a receiving card. The cut tests call the split functions alone; the others build whole commands
 * against a simulated chassis, where the recorder catches what the plain calls send and the batch
 * calls return their frames. A frame nests three parts: 32 bytes, a tunnel head of 23 with
 * little-endian fields, then the card packet with big-endian ones. The helpers peel off a part and
 * read it in the matching byte order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/output/ArmToRcvCardFrame.h"
#include "frames/output/TunnelChassis.h"

namespace trimming_commands_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Rects = std::vector<tagSTrimmingRect>;

constexpr size_t kPayload = 32;
constexpr size_t kCardData = kPayload + 23;

Bytes payloadOf(const _stFrameWrapper& w) { return Bytes(w.data + kPayload, w.data + w.bufferSize); }
// Takes the packet's length from bytes 21 and 22 of the payload, so fill behind the packet stays
// out of the comparisons. The wrapper must hold a whole tunnel frame, as the length is used as it
// stands.
Bytes cardDataOf(const _stFrameWrapper& w)
{
    const size_t length = w.data[kPayload + 21] | (w.data[kPayload + 22] << 8);
    return Bytes(w.data + kCardData, w.data + kCardData + length);
}
uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
uint16_t be16(const Bytes& b, size_t at) { return static_cast<uint16_t>((b.at(at) << 8) | b.at(at + 1)); }

class TrimmingCommands : public ::testing::Test {
protected:
    CTunnelChassis chassis;
    FrameRecorder sent;
};

} // namespace

TEST(TrimmingCut, PiecesTileTheRectangleRowByRow)
{
    // 32 x 32 = 1024 pixels stay whole, while 33 x 32 = 1056 are halved by rows. 40 x 100 = 4000
    // goes through 50 rows (2000 pixels) to 25 rows (1000), hence four pieces. A rectangle of no
    // width still yields one piece.
    const struct {
        uint16_t width, height;
        Rects pieces;
    } cases[] = {
        {32, 32, {{3, 4, 32, 32}}},
        {33, 32, {{3, 4, 33, 16}, {3, 20, 33, 16}}},
        {64, 64, {{3, 4, 64, 16}, {3, 20, 64, 16}, {3, 36, 64, 16}, {3, 52, 64, 16}}},
        {40, 100, {{3, 4, 40, 25}, {3, 29, 40, 25}, {3, 54, 40, 25}, {3, 79, 40, 25}}},
        {0, 7, {{3, 4, 0, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(CArmToRcvCardFrame::splitTrimmingFactorCmd(3, 4, c.width, c.height), c.pieces);
    }
    // The delta cut halves at 512 pixels.
    EXPECT_EQ(CArmToRcvCardFrame::splitTrimmingDeltaCmd(0, 0, 32, 32), (Rects{{0, 0, 32, 16}, {0, 16, 32, 16}}));
    // 741 pixels exceed 512, but half of one row is 0 rows: the first piece is empty and the last
    // takes the row that remains. Its 1482 bytes and the 31 around them make 1513, the most a
    // tunnel command carries.
    EXPECT_EQ(CArmToRcvCardFrame::splitTrimmingDeltaCmd(0, 0, 741, 1), (Rects{{0, 0, 741, 0}, {0, 0, 741, 1}}));
}

TEST(TrimmingCut, RectanglesBeyondTheCommandsAreRefusedWithALine)
{
    // 256 x 256 is one byte more than 16 bits can count, and deltas take two bytes a pixel. A row
    // of 1496 factors with 18 bytes around it makes 1514, a row of 742 deltas with 31 makes 1515,
    // both over 1513. -40 x -100 multiplies to a plausible 4000, so the product alone would not
    // give it away.
    const struct {
        const char* what;
        bool delta;
        int width, height;
        const char* line;
    } cases[] = {
        {"more than 65535 factor bytes", false, 256, 256, "splitTrimmingFactorCmd: 256 x 256 pixels need 65536 bytes"},
        {"more than 65535 delta bytes", true, 200, 164, "splitTrimmingDeltaCmd: 200 x 164 pixels need 65600 bytes"},
        {"no piece size", false, 1500, 2, "splitTrimmingFactorCmd: no piece size for rows of 1500 pixels"},
        {"a factor half wider than a payload", false, 1496, 1, "splitTrimmingFactorCmd: a piece of 1496 x 1"},
        {"a delta half wider than a payload", true, 742, 1, "splitTrimmingDeltaCmd: a piece of 742 x 1"},
        {"a negative delta rectangle", true, -40, -100, "splitTrimmingDeltaCmd: rectangle -40 x -100 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Rects pieces =
            c.delta ? CArmToRcvCardFrame::splitTrimmingDeltaCmd(0, 0, c.width, c.height)
                    : CArmToRcvCardFrame::splitTrimmingFactorCmd(0, 0, static_cast<uint16_t>(c.width),
                                                                 static_cast<uint16_t>(c.height));
        EXPECT_TRUE(pieces.empty());
        EXPECT_EQ(log.count(c.line), 1u);
    }
}

TEST_F(TrimmingCommands, FactorWritesGoPieceByPieceToThePortsCard)
{
    const uint16_t port = CTunnelChassis::presentPort();
    auto board = CTunnelChassis::model()->getOutputBoardSimulator(static_cast<uint8_t>(port), 1);
    Bytes factors(64 * 64);
    std::iota(factors.begin(), factors.end(), 0);
    CArmToRcvCardFrame::sendTrimmingFactor(port, 5, 1, 2, 64, 64, factors.data(),
                                           static_cast<uint16_t>(factors.size()));
    const auto wrappers = sent.sent();
    ASSERT_EQ(wrappers.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Bytes payload = payloadOf(*wrappers[i]);
        // The 18 are 14 bytes ahead of the factors and four zero bytes behind them.
        ASSERT_EQ(payload.size(), 23u + 18 + 1024);
        EXPECT_EQ(le16(payload, 1), board->GetSlotToFPGA());
        EXPECT_EQ(le16(payload, 14), payload.size() - 16);
        EXPECT_EQ(le16(payload, 21), payload.size() - 23);
        const Bytes card = cardDataOf(*wrappers[i]);
        EXPECT_EQ(Bytes(card.begin(), card.begin() + 6), (Bytes{0x58, 0, 0, 0, 5, 0x85}));
        EXPECT_EQ(be16(card, 6), 1);
        EXPECT_EQ(be16(card, 8), 2 + 16 * i);
        EXPECT_EQ(be16(card, 10), 64);
        EXPECT_EQ(be16(card, 12), 16);
        EXPECT_TRUE(std::equal(card.begin() + 14, card.begin() + 14 + 1024, factors.begin() + 1024 * i));
        EXPECT_EQ(Bytes(card.end() - 4, card.end()), Bytes(4, 0));
    }
}

TEST_F(TrimmingCommands, ShortDataSkipsThePieceItCannotFill)
{
    const uint16_t port = CTunnelChassis::presentPort();
    // 3996 bytes fill three pieces of 1024. The fourth would need bytes up to 4096 and is left out
    // whole, so the last one sent starts at row 32.
    const Bytes factors(64 * 64 - 100, 7);
    CArmToRcvCardFrame::sendTrimmingFactor(port, 5, 0, 0, 64, 64, factors.data(),
                                           static_cast<uint16_t>(factors.size()));
    ASSERT_EQ(sent.sent().size(), 3u);
    EXPECT_EQ(be16(cardDataOf(*sent.sent()[2]), 8), 32);

    // The batch form the same, with its pacing.
    const auto batch = CArmToRcvCardFrame::sendTrimmingFactor_ex(port, 5, 0, 0, 64, 64, factors, 25);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0]->interval, 25u);
}

TEST_F(TrimmingCommands, RefusedOrUnaddressableWritesSendNothing)
{
    const uint16_t port = CTunnelChassis::presentPort();
    const Bytes factors(3000, 1);
    CArmToRcvCardFrame::sendTrimmingFactor(port, 5, 0, 0, 1500, 2, factors.data(), 3000);
    CArmToRcvCardFrame::sendTrimmingFactor(CTunnelChassis::absentPort(), 5, 0, 0, 32, 32, factors.data(), 3000);
    CArmToRcvCardFrame::sendTrimmingFactor(port, 5, 0, 0, 32, 32, nullptr, 3000);
    // 70000 cut to 16 bits would be 4464, still enough for 16 x 16, so the size has to be judged
    // before it is narrowed.
    EXPECT_TRUE(CArmToRcvCardFrame::sendTrimmingFactor_ex(port, 5, 0, 0, 16, 16, Bytes(70000, 1), 0).empty());
    EXPECT_TRUE(CArmToRcvCardFrame::writeTrimmingDelta_ex(port, 5, 8, 8, 0, 0, 742, 1, false, Bytes(1484), 0).empty());
    EXPECT_TRUE(sent.sent().empty());
}

TEST_F(TrimmingCommands, DeltaWritesCarryTheModuleAndDirection)
{
    const uint16_t port = CTunnelChassis::presentPort();
    // 16 x 40 = 640 pixels are halved into pieces of 20 rows with 640 bytes each, and the second
    // starts at row 6 + 20 = 26.
    Bytes deltas(2 * 16 * 40);
    std::iota(deltas.begin(), deltas.end(), 0);
    const auto batch = CArmToRcvCardFrame::writeTrimmingDelta_ex(port, 3, 16, 8, 4, 6, 16, 40, true, deltas, 12);
    ASSERT_EQ(batch.size(), 2u);
    const Bytes card = cardDataOf(*batch[1]);
    ASSERT_EQ(card.size(), 31u + 2 * 16 * 20);
    EXPECT_EQ(Bytes(card.begin(), card.begin() + 6), (Bytes{0x58, 0, 0, 0, 3, 0x88}));
    EXPECT_EQ(be16(card, 8), 26);
    EXPECT_EQ(be16(card, 12), 20);
    EXPECT_EQ(Bytes(card.begin() + 14, card.begin() + 18), Bytes(4, 0));
    EXPECT_EQ(be16(card, 18), 16);
    EXPECT_EQ(be16(card, 20), 8);
    EXPECT_EQ(card[22], 1);
    // deltas[640] wraps to 128 while deltas[0] is 0, so this byte tells the second piece's data
    // from the first's.
    EXPECT_EQ(card[27], deltas[640]);
    EXPECT_EQ(batch[1]->interval, 12u);
}

TEST_F(TrimmingCommands, ShortCommandsAddressOneCardOrEveryBoardType)
{
    const uint16_t port = CTunnelChassis::presentPort();
    const Bytes all = {0x58, 0, 0, 0xFF, 0xFF};
    auto shortPacket = [](const Bytes& head, uint8_t command) {
        Bytes b = head;
        b.push_back(command);
        b.resize(18, 0);
        return b;
    };
    const auto interval = CArmToRcvCardFrame::writeTrimingDeltaInterval(40);
    ASSERT_EQ(interval.size(), 2u) << "one per output board type";
    for (const auto& w : interval) {
        EXPECT_EQ(cardDataOf(*w), shortPacket(all, 0x89));
        EXPECT_EQ(w->interval, 40u);
        EXPECT_EQ(w->slot, 0xFFFF);
    }
    EXPECT_NE(interval[0]->boardType, interval[1]->boardType);

    // With port 0xFFFF the packet addresses every card, and the 5 passed here appears nowhere in
    // it.
    CArmToRcvCardFrame::resetTrimmingFactor(0xFFFF, 5);
    CArmToRcvCardFrame::reloadTrimmingFactor();
    CArmToRcvCardFrame::sendTrimmingSolidCmd();
    CArmToRcvCardFrame::resetTrimmingFactor(port, 5);
    CArmToRcvCardFrame::readTrimmingFactor(port, 9, 1, 2, 30, 40);
    const auto wrappers = sent.sent();
    // Three commands to all ports give one frame per board type, the last two calls one frame
    // each: 3 x 2 + 2 = 8.
    ASSERT_EQ(wrappers.size(), 8u);
    const uint8_t commands[] = {0x23, 0x66, 0x77};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cardDataOf(*wrappers[i]), shortPacket(all, commands[i / 2])) << i;
        EXPECT_EQ(wrappers[i]->slot, 0xFFFF);
    }
    EXPECT_EQ(cardDataOf(*wrappers[6]), shortPacket({0x58, 0, 0, 0, 5}, 0x23));
    // Four bytes longer than the other short packets: the rectangle fills bytes 6 to 13, high byte
    // first, and eight zeros follow.
    const Bytes read = cardDataOf(*wrappers[7]);
    EXPECT_EQ(read, (Bytes{0x58, 0, 0, 0, 9, 0x44, 0, 1, 0, 2, 0, 30, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace trimming_commands_test
