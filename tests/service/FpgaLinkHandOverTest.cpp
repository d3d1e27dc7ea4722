#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/PcapngReader.h"
#include "core/TestHome.h"
#include "platform/FpgaLink.h"
#include "service/libevent.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<_stFrameWrapper> wrapperOf(int32_t channel, uint8_t fill, uint64_t tm)
{
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = channel;
    wrapper->controlType = FrameControlType_TRANSPARENT_RCV;
    wrapper->slot = 0x21;
    wrapper->boardType = 0x84;
    wrapper->interval = 3;
    wrapper->tm = tm;
    wrapper->time = tm * 10;
    std::vector<uint8_t> bytes(64, fill);
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return wrapper;
}

} // namespace

// Every FPGA and front-panel wrapper reaches the desktop link with its
// envelope; only the FPGA ones reach the capture, host frames neither.
TEST(FpgaLinkHandOver, FpgaAndFrontPanelWrappersReachTheLink)
{
    const fs::path capture = TestHome::path() / "handover.pcapng";
    setenv("BEXON_FPGA_CAPTURE", capture.c_str(), 1);
    platform::desktop::ReopenFpgaCapture();
    platform::desktop::ClearFpgaLinkFrames();

    struct SCase {
        int32_t channel;
        bool linked;
        platform::EFpgaLink link;
        bool captured;
        uint16_t linkType;
    };
    const SCase cases[] = {
        {FrameChannelType_ATF_LAN, true, platform::EFpgaLink::Lan, true, 1},
        {FrameChannelType_ATF_SPI, true, platform::EFpgaLink::Spi, true, 147},
        {FrameChannelType_ATFA_RS232, true, platform::EFpgaLink::FrontPanel, false, 0},
        {FrameChannelType_FATA_RS232, true, platform::EFpgaLink::FrontPanel, false, 0},
        {FrameChannelType_UNKNOW, false, platform::EFpgaLink::Lan, false, 0},
        {FrameChannelType_FTA_SPI, false, platform::EFpgaLink::Lan, false, 0},
    };
    std::vector<const SCase*> linked;
    std::vector<const SCase*> captured;
    // Sequence numbers and fills no other frame of this program carries.
    constexpr uint64_t kFirst = 0x7E57000000ULL;
    uint64_t tm = kFirst;
    for (const SCase& c : cases) {
        CLibevent::getInstance()->sendData(wrapperOf(c.channel, static_cast<uint8_t>(c.channel + 0x40), tm++));
        if (c.linked) {
            linked.push_back(&c);
        }
        if (c.captured) {
            captured.push_back(&c);
        }
    }
    std::vector<platform::SFpgaLinkFrame> frames;
    for (auto& f : platform::desktop::FpgaLinkFrames()) {
        if (f.sequence >= kFirst && f.sequence < tm) {
            frames.push_back(f);
        }
    }
    ASSERT_EQ(frames.size(), linked.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(linked[i]->channel);
        EXPECT_EQ(frames[i].link, linked[i]->link);
        EXPECT_EQ(frames[i].channelType, linked[i]->channel);
        EXPECT_EQ(frames[i].controlType, FrameControlType_TRANSPARENT_RCV);
        EXPECT_EQ(frames[i].slot, 0x21);
        EXPECT_EQ(frames[i].boardType, 0x84);
        EXPECT_EQ(frames[i].interval, 3u);
        EXPECT_EQ(frames[i].time, frames[i].sequence * 10);
        EXPECT_EQ(frames[i].bytes, std::vector<uint8_t>(64, static_cast<uint8_t>(linked[i]->channel + 0x40)));
    }
    SPcapngFile file = SPcapngFile::read(capture.string());
    EXPECT_TRUE(file.whole);
    std::erase_if(file.packets, [](const SPcapngFile::SPacket& p) {
        return p.bytes.size() != 64 || p.bytes[0] < 0x3F || p.bytes[0] > 0x4B ||
               p.bytes != std::vector<uint8_t>(64, p.bytes[0]);
    });
    ASSERT_EQ(file.packets.size(), captured.size());
    for (size_t i = 0; i < captured.size(); ++i) {
        EXPECT_EQ(file.packets[i].linkType, captured[i]->linkType);
        EXPECT_EQ(file.packets[i].bytes, std::vector<uint8_t>(64, static_cast<uint8_t>(captured[i]->channel + 0x40)));
    }
    unsetenv("BEXON_FPGA_CAPTURE");
    platform::desktop::ReopenFpgaCapture();
}
