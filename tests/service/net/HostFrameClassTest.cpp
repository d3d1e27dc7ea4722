/*
 * Checks that a command's own code runs just for a frame that is both addressed to this device and
 * valid, and that frames too short to name a class are dropped with one logged reason. Raw bytes
 * are put in a wrapper by envelope and then given either to a counting command, whose process
 * leads to localProcess, or to the factory and parser.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/frameFactory.h"
#include "core/htaBaseFrame.h"
#include "core/net/NetTestSupport.h"
#include "core/parser.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nettest::hostFrame;

// Counts how often process gets through to the command's own step, and answers with no frames.
class CCountingCommand : public CHostToArmBaseFrame {
public:
    CCountingCommand() : CHostToArmBaseFrame("CCountingCommand") {}
    FrameList localProcess() override
    {
        ++runs;
        return {};
    }
    int runs = 0;
};

FrameWrapperPtr envelope(const Bytes& bytes, int channel = FrameChannelType_HTA_LAN)
{
    auto w = std::make_shared<_stFrameWrapper>();
    w->channelType = channel;
    // Empty input skips setData, so the wrapper stays as it was constructed.
    if (!bytes.empty()) {
        w->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return w;
}

TEST(HostFrameClass, HandlerRunsOnlyForMeAndValid)
{
    // The offset is 16 for the header, plus 32 when the bitmap flag is set: 48. It stays 16 for
    // truncated and empty frames.
    struct {
        const char* name;
        Bytes frame;
        bool forMe;
        bool valid;
        uint16_t offset;
    } cases[] = {
        {"ForMeValid", hostFrame(0x0001, 0, 3, 3, 0, {}), true, true, 16},
        {"NotForMeValid", hostFrame(0x0001, 0, 2, 3, 0, {}), false, true, 16},
        {"ForMeInvalid", hostFrame(0x0016, 0, 0, 0xFFFF, 0, Bytes(4, 0)), true, false, 16},
        {"BitmapOffset", hostFrame(0x0001, 0, 0, 0, 1, Bytes(32, 0x01)), true, true, 48},
        {"Truncated", Bytes{0x01, 0x00, 0x00, 0x10, 0x00}, false, false, 16},
        {"Empty", Bytes{}, false, false, 16},
    };
    for (const auto& c : cases) {
        // A new command for each case, so runs starts at 0.
        CCountingCommand command;
        command.setFrameWrapper(envelope(c.frame));
        EXPECT_EQ(command.isForMe(), c.forMe) << c.name;
        EXPECT_EQ(command.isValid(), c.valid) << c.name;
        EXPECT_EQ(command.getDataOffset(), c.offset) << c.name;
        command.process();
        EXPECT_EQ(command.runs, c.forMe && c.valid ? 1 : 0) << c.name;
    }
}

TEST(HostFrameClass, CheckSum)
{
    Bytes b{0x80, 0x80, 0x05};
    // 0x80 + 0x80 + 0x05 is 0x105, of which the low byte is kept.
    EXPECT_EQ(CHostToArmBaseFrame::CheckSum(b.data(), 3), 0x05);
    EXPECT_EQ(CHostToArmBaseFrame::CheckSum(nullptr, 3), 0);
}

TEST(FrameFactoryShortFrames, NoClassNameAndDroppedWithLog)
{
    // The cases sit on both sides of the limits: 2 against 3 bytes for a host frame, 16 against 17
    // for the FTA channels.
    struct {
        Bytes bytes;
        int channel;
        bool named;
    } cases[] = {
        {Bytes{0x01, 0x00}, FrameChannelType_HTA_LAN, false},
        {Bytes{0x01, 0x00, 0x00}, FrameChannelType_HTA_LAN, true},
        {Bytes(16, 0x0A), FrameChannelType_FTA_LAN, false},
        {Bytes(17, 0x0A), FrameChannelType_FTA_SPI, true},
        {Bytes{}, FrameChannelType_HTA_USB, false},
    };
    for (const auto& c : cases) {
        auto w = envelope(c.bytes, c.channel);
        EXPECT_EQ(!CBaseFrameFactory::frameCls(w).empty(), c.named) << c.bytes.size();
        if (!c.named) {
            // Made anew for each dropped frame, so the counts below belong to that frame alone.
            nettest::CLogCapture log;
            CHtaParser::getInstance()->setInputFrame(w);
            EXPECT_EQ(log.count("Failed to create frame: "), 1u);
            // Named once: one line says why.
            EXPECT_EQ(log.count("is too short"), 1u) << c.bytes.size();
        }
    }
}

}  // namespace
