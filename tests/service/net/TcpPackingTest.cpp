/*
 * Drives tcppacking::cut with hand-built byte streams and checks what it hands to a sink and how
 * many bytes it leaves held. The helpers build heartbeats, frames and damaged variants, and feed
 * places each read behind the bytes still held, then cuts. The count it returns must be passed to
 * the next feed, because the remainder sits at the start of the same buffer. A recording sink
 * keeps the order of the items and a copy of every frame. The last tests check the heartbeat
 * answer and the stale rule on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/net/NetTestSupport.h"
#include "core/tcpPacking.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Heartbeats and frames share one list, so a test sees their relative order; a frame's entry
// carries its size, such as frame20.
struct CRecorder : tcppacking::IPackingSink {
    void onHeartbeat() override { items.push_back("hb"); }
    void onFrame(const uint8_t* bytes, size_t size) override
    {
        items.push_back("frame" + std::to_string(size));
        // Copied because bytes points into the receive buffer, which the next feed writes over.
        frames.emplace_back(bytes, bytes + size);
    }
    std::vector<std::string> items;
    std::vector<Bytes> frames;
};

Bytes heartbeat() { return {0x99, 0x99, 0x00, 0x08, 0x12, 0x34, 0x56, 0x78}; }

// The frame has 16 bytes besides its payload, so 20 gives a payload of 4; a total below 16 still
// yields a 16-byte frame.
Bytes frameOfLength(size_t total, uint8_t fill = 0x11)
{
    Bytes f = nettest::hostFrame(0x0002, 0, 0, 0xFFFF, 0, Bytes(total >= 16 ? total - 16 : 0, fill));
    return f;
}

// Changes only the length field, low byte first, and leaves the real size alone: 16385 (0x4001) is
// stored as 01 40. Needs at least 5 bytes.
Bytes withLength(Bytes f, uint16_t length)
{
    f[3] = length & 0xFF;
    f[4] = length >> 8;
    return f;
}

Bytes prefix(Bytes f, size_t n)
{
    f.resize(n);
    return f;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Feeds the reads one after another, as the read callback does.
size_t feed(CRecorder& rec, std::vector<uint8_t>& buffer, size_t held, const Bytes& read)
{
    // No bound is checked here: held plus the read must fit in the buffer.
    std::memcpy(buffer.data() + held, read.data(), read.size());
    return tcppacking::cut(buffer.data(), held + read.size(), rec);
}

struct SCutCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Bytes stream;
    std::vector<std::string> items;
    size_t held;
};

class TcpPackingCut : public ::testing::TestWithParam<SCutCase> {};

TEST_P(TcpPackingCut, CutsOneRead)
{
    const auto& c = GetParam();
    std::vector<uint8_t> buffer(tcppacking::kRcvBufferSize);
    CRecorder rec;
    size_t held = feed(rec, buffer, 0, c.stream);
    EXPECT_EQ(rec.items, c.items);
    EXPECT_EQ(held, c.held);
}

// Needs n of at least 2. Bytes 3 and 4 stay zero, so a block judged as a frame has length 0 and is
// dropped.
Bytes aa44Block(size_t n)
{
    Bytes b(n, 0x00);
    b[0] = 0xAA;
    b[1] = 0x44;
    return b;
}

// In HeartbeatPrefixTakesPrecedence the bytes 08 10 would also read as a valid frame length,
// 0x1008 or 4104, which would leave all 16 bytes held; the heartbeat is taken first, so 8 remain.
INSTANTIATE_TEST_SUITE_P(
    Rules, TcpPackingCut,
    ::testing::Values(
        SCutCase{"OnlyHeartbeats", cat({heartbeat(), heartbeat(), heartbeat()}), {"hb", "hb", "hb"}, 0},
        SCutCase{"TwoHeartbeatsAndFrame", cat({heartbeat(), heartbeat(), frameOfLength(20)}),
                 {"hb", "hb", "frame20"}, 0},
        SCutCase{"Length16Accepted", frameOfLength(16), {"frame16"}, 0},
        SCutCase{"Length16384Accepted", frameOfLength(16384), {"frame16384"}, 0},
        SCutCase{"Length15DropsAll", cat({withLength(frameOfLength(40), 15)}), {}, 0},
        SCutCase{"Length16385DropsAll", cat({withLength(frameOfLength(20000), 16385)}), {}, 0},
        SCutCase{"BadLengthAfterGoodFrameDropsRest",
                 cat({frameOfLength(16), withLength(frameOfLength(30), 3), heartbeat()}), {"frame16"}, 0},
        SCutCase{"HeartbeatPrefixTakesPrecedence",
                 Bytes{0x99, 0x99, 0x00, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 {"hb"}, 8},
        SCutCase{"Skip262", cat({aa44Block(262), frameOfLength(16)}), {"frame16"}, 0},
        SCutCase{"Block261JudgedByLength", aa44Block(261), {}, 0},
        SCutCase{"ShortHeldIsKept", Bytes(15, 0x01), {}, 15},
        SCutCase{"IncompleteFrameIsKept", prefix(frameOfLength(100), 50), {}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpPacking, FrameSplitOverReadsIsReassembled)
{
    std::vector<uint8_t> buffer(tcppacking::kRcvBufferSize);
    CRecorder rec;
    Bytes f = frameOfLength(300, 0x5A);
    size_t held = 0;
    // 300 bytes in steps of 7 make 42 full reads and a last one of 6.
    for (size_t pos = 0; pos < f.size(); pos += 7) {
        size_t n = std::min<size_t>(7, f.size() - pos);
        held = feed(rec, buffer, held, Bytes(f.begin() + pos, f.begin() + pos + n));
    }
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0], f);
    EXPECT_EQ(held, 0u);
}

TEST(TcpPacking, RemainderMovesToBufferStart)
{
    std::vector<uint8_t> buffer(tcppacking::kRcvBufferSize);
    CRecorder rec;
    Bytes next = frameOfLength(40, 0x77);
    size_t held = feed(rec, buffer, 0, cat({heartbeat(), Bytes(next.begin(), next.begin() + 20)}));
    ASSERT_EQ(held, 20u);
    // The 20 bytes came in at offset 8, behind the heartbeat, and must now lie at offset 0, since
    // the next read is placed at offset 20.
    EXPECT_EQ(0, std::memcmp(buffer.data(), next.data(), 20));
    held = feed(rec, buffer, held, Bytes(next.begin() + 20, next.end()));
    EXPECT_EQ(held, 0u);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0], next);
}

// A sink that takes the first items and keeps the next: the cutting ends
// there, and what it kept, heartbeat or frame, is first of the held bytes.
TEST(TcpPacking, KeptItemStaysFirstOfTheHeldBytes)
{
    struct CKeeper : CRecorder {
        void onHeartbeat() override { take("hb"); }
        void onFrame(const uint8_t* bytes, size_t size) override
        {
            if (take("frame")) {
                frames.emplace_back(bytes, bytes + size);
            }
        }
        bool keepsFrame() const override { return kept; }
        bool take(const std::string& item)
        {
            // Decided anew for each item, before it is recorded: with room 2 the first two are
            // taken and the third is refused.
            kept = items.size() == room;
            if (!kept) {
                items.push_back(item);
            }
            return !kept;
        }
        size_t room = 0;
        bool kept = false;
    };
    const Bytes f = frameOfLength(20, 0x42);
    const Bytes read = cat({heartbeat(), f, heartbeat(), f});
    struct {
        size_t room;
        // The read is 8 + 20 + 8 + 20 = 56 bytes; each item taken lowers the held count by its
        // size, so room 2 leaves 56 - 28 = 28.
        size_t held;
    } cases[] = {{0, 56}, {1, 48}, {2, 28}, {3, 20}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        std::vector<uint8_t> buffer(tcppacking::kRcvBufferSize);
        CKeeper keeper;
        keeper.room = c.room;
        const size_t held = feed(keeper, buffer, 0, read);
        EXPECT_EQ(keeper.items.size(), c.room);
        ASSERT_EQ(held, c.held);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(held)),
                  Bytes(read.end() - static_cast<std::ptrdiff_t>(held), read.end()));
    }
}

TEST(TcpPacking, HeartbeatAnswerBytes)
{
    const Bytes expected{0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(tcppacking::kHeartbeatAnswer, tcppacking::kHeartbeatAnswer + 8), expected);
}

// The limit is inclusive: a gap of 1001000000 ns is stale, one nanosecond less is not. With
// nothing held, no gap is stale.
TEST(TcpPacking, StaleRule)
{
    struct {
        size_t held;
        int64_t gapNs;
        bool stale;
    } cases[] = {
        {10, 1000999999, false},
        {10, 1001000000, true},
        {10, 5000000000, true},
        {0, 5000000000, false},
        {1, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tcppacking::isStale(c.held, 1000, 1000 + c.gapNs), c.stale) << c.held << " " << c.gapNs;
    }
}

}  // namespace
