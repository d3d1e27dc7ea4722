/*
 * Follows a frame from SendFpgaLinkFrame to the three places it can reach: the in-memory record
 * read by FpgaLinkFrames, the single listener slot, and the pcapng file named by
 * BEXON_FPGA_CAPTURE. Record, listener and capture belong to the process, so the fixture resets
 * them before and after each case. A new value of the variable is followed by ReopenFpgaCapture,
 * which is why the tests pair the two. Captures are read back through SPcapngFile and compared
 * with what was sent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "core/PcapngReader.h"
#include "core/TestHome.h"
#include "platform/FpgaLink.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

SFpgaLinkFrame frameOf(EFpgaLink link, std::vector<uint8_t> bytes, uint64_t sequence = 0)
{
    SFpgaLinkFrame frame;
    frame.link = link;
    // Lan gives 7, Spi gives 6 and any other link, here FrontPanel, gives 11.
    frame.channelType = link == EFpgaLink::Lan ? 7 : link == EFpgaLink::Spi ? 6 : 11;
    frame.sequence = sequence;
    frame.bytes = std::move(bytes);
    return frame;
}

// Each case starts with an empty record, no listener and no capture.
class FpgaLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture = TestHome::path() /
                  (std::string("capture-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pcapng");
        // A capture that is opened again is appended to, so a file left by an earlier run would
        // add its sections and packets to the counts.
        fs::remove(capture);
        unsetenv("BEXON_FPGA_CAPTURE");
        desktop::ReopenFpgaCapture();
        desktop::ClearFpgaLinkFrames();
        desktop::SetFpgaLinkListener({});
    }
    void TearDown() override
    {
        unsetenv("BEXON_FPGA_CAPTURE");
        desktop::ReopenFpgaCapture();
        desktop::SetFpgaLinkListener({});
        desktop::ClearFpgaLinkFrames();
    }
    // Sets the variable before the reopen, so that the frames sent afterwards go to path.
    void captureTo(const fs::path& path)
    {
        setenv("BEXON_FPGA_CAPTURE", path.c_str(), 1);
        desktop::ReopenFpgaCapture();
    }
    fs::path capture;
};

} // namespace

TEST_F(FpgaLink, RecordKeepsTheNewestFramesInOrder)
{
    // Sequences 0 to 8191 fill the record to its limit with nothing dropped yet.
    for (uint64_t i = 0; i < 8192; ++i) {
        SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {1}, i));
    }
    auto frames = desktop::FpgaLinkFrames();
    ASSERT_EQ(frames.size(), 8192u);
    EXPECT_EQ(frames.front().sequence, 0u);
    // The next one drops the oldest half.
    SendFpgaLinkFrame(frameOf(EFpgaLink::Spi, {2, 3}, 8192));
    frames = desktop::FpgaLinkFrames();
    // Of the 8192 frames held, 4096 are dropped before the new one is added: 8192 - 4096 + 1 =
    // 4097, and the oldest left has sequence 4096.
    ASSERT_EQ(frames.size(), 4097u);
    EXPECT_EQ(frames.front().sequence, 4096u);
    EXPECT_EQ(frames.back().sequence, 8192u);
    EXPECT_EQ(frames.back().link, EFpgaLink::Spi);
    EXPECT_EQ(frames.back().bytes, (std::vector<uint8_t>{2, 3}));
    desktop::ClearFpgaLinkFrames();
    EXPECT_TRUE(desktop::FpgaLinkFrames().empty());
}

TEST_F(FpgaLink, OneListenerSlotSeesEveryLink)
{
    std::vector<std::pair<EFpgaLink, uint64_t>> first;
    std::vector<uint64_t> second;
    // The lambda holds a reference to a local vector, so the slot has to be emptied before the
    // test body ends; TearDown runs only after the locals are gone.
    desktop::SetFpgaLinkListener([&first](const SFpgaLinkFrame& f) { first.emplace_back(f.link, f.sequence); });
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {}, 1));
    SendFpgaLinkFrame(frameOf(EFpgaLink::Spi, {}, 2));
    SendFpgaLinkFrame(frameOf(EFpgaLink::FrontPanel, {}, 3));
    // A new listener takes the slot; an empty one empties it.
    desktop::SetFpgaLinkListener([&second](const SFpgaLinkFrame& f) { second.push_back(f.sequence); });
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {}, 4));
    desktop::SetFpgaLinkListener({});
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {}, 5));
    using Seen = std::vector<std::pair<EFpgaLink, uint64_t>>;
    EXPECT_EQ(first, (Seen{{EFpgaLink::Lan, 1}, {EFpgaLink::Spi, 2}, {EFpgaLink::FrontPanel, 3}}));
    EXPECT_EQ(second, (std::vector<uint64_t>{4}));
    // The record does not depend on the listener: frame 4 went to the second one and frame 5 to
    // none, yet all five are kept.
    EXPECT_EQ(desktop::FpgaLinkFrames().size(), 5u);
}

TEST_F(FpgaLink, CaptureHoldsFpgaFramesPerInterfaceButNoFrontPanelFrames)
{
    // Unset: no file anywhere.
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {9}));
    EXPECT_FALSE(fs::exists(capture));

    captureTo(capture);
    const std::vector<uint8_t> lan(64, 0x11);
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, lan));
    SendFpgaLinkFrame(frameOf(EFpgaLink::FrontPanel, {0xFA, 0xFA}));
    SendFpgaLinkFrame(frameOf(EFpgaLink::Spi, {1, 2, 3, 4, 5})); // padded to a whole word
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {7}));

    SPcapngFile file = SPcapngFile::read(capture.string());
    EXPECT_TRUE(file.whole);
    EXPECT_EQ(file.sections, 1);
    // One interface per captured link: the packets below show 1 for Lan and 147 for Spi.
    EXPECT_EQ(file.linkTypes, (std::vector<uint16_t>{1, 147}));
    // Four frames were sent since the capture was opened and the FrontPanel one is left out, which
    // gives three. The Lan frame {9} came before the capture and is not in it either.
    ASSERT_EQ(file.packets.size(), 3u);
    EXPECT_EQ(file.packets[0].linkType, 1);
    EXPECT_EQ(file.packets[0].bytes, lan);
    EXPECT_EQ(file.packets[1].linkType, 147);
    // The padding to 8 bytes must not come back: the reader returns the 5 bytes that were sent.
    EXPECT_EQ(file.packets[1].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(file.packets[2].linkType, 1);
    EXPECT_EQ(file.packets[2].bytes, (std::vector<uint8_t>{7}));

    // Opened again it appends a new section and keeps what was there.
    desktop::ReopenFpgaCapture();
    SendFpgaLinkFrame(frameOf(EFpgaLink::Spi, {8}));
    file = SPcapngFile::read(capture.string());
    EXPECT_TRUE(file.whole);
    EXPECT_EQ(file.sections, 2);
    // Packets are numbered across sections, so the new one follows the three of the first section
    // at index 3.
    ASSERT_EQ(file.packets.size(), 4u);
    EXPECT_EQ(file.packets[3].linkType, 147);
    EXPECT_EQ(file.packets[3].bytes, (std::vector<uint8_t>{8}));
}

TEST_F(FpgaLink, CaptureThatCannotBeOpenedStillRecords)
{
    // The parent folder does not exist. The failed open must neither create it nor keep the frame
    // from the record.
    captureTo(TestHome::path() / "no-such-folder" / "capture.pcapng");
    SendFpgaLinkFrame(frameOf(EFpgaLink::Lan, {1}));
    EXPECT_EQ(desktop::FpgaLinkFrames().size(), 1u);
    EXPECT_FALSE(fs::exists(TestHome::path() / "no-such-folder"));
}

TEST_F(FpgaLink, SendersOnManyThreadsKeepOneOrderInRecordAndFile)
{
    captureTo(capture);
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    // Gives every frame its own number, 0 to 799. A thread can be overtaken between taking a
    // number and sending, so the test compares the record with the file and not with the numbers.
    std::atomic<uint32_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&next] {
            for (int i = 0; i < kEach; ++i) {
                const uint32_t n = next++;
                std::vector<uint8_t> bytes(4);
                for (int b = 0; b < 4; ++b) {
                    // Lowest byte first: n = 300 becomes 2C 01 00 00, which makes each payload
                    // unique.
                    bytes[b] = static_cast<uint8_t>(n >> (8 * b));
                }
                // Odd numbers go to Spi and even ones to Lan, so the order is also checked across
                // the two capture interfaces.
                SendFpgaLinkFrame(frameOf(n % 2 ? EFpgaLink::Spi : EFpgaLink::Lan, bytes, n));
            }
        });
    }
    // All senders must be done before the record and the file are read, or the two could be caught
    // at different lengths.
    for (auto& t : threads) {
        t.join();
    }
    const auto frames = desktop::FpgaLinkFrames();
    const SPcapngFile file = SPcapngFile::read(capture.string());
    ASSERT_EQ(frames.size(), static_cast<size_t>(kThreads * kEach));
    ASSERT_EQ(file.packets.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(file.packets[i].bytes, frames[i].bytes) << i;
    }
}
