// Report 0xEE: detection replies to the collector, read-back replies to the
// read-back collector, every other reply back to the host of the last
// receiving-card pass-through command.
#include <gtest/gtest.h>

#include "core/CurrentInstance.h"
#include "core/LogCapture.h"
#include "frames/fpga/FpgaToArmFrameee.h"
#include "frames/host/HostFrameTestUtil.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/Rtaframe59.h"
#include "frames/output/TunnelChassis.h"

// The report classes reach the frame registry through the board-information
// report's anchor, as in the service.
extern const int g_frameLink_fpgaToArmFrame0a;
[[gnu::used]] static const int* const g_reportLink = &g_frameLink_fpgaToArmFrame0a;

namespace {

using hosttest::Bytes;

Bytes report(uint8_t flags, uint8_t type, uint8_t b38 = 0, uint8_t b39 = 0, size_t size = 64, int wrongAt = -1)
{
    Bytes r(size, 0);
    r[0] = 1;
    r[1] = 7;
    r[6] = 131;
    if (size <= 16) {
        return r;
    }
    r[16] = 0xEE;
    const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    for (size_t i = 0; i < sizeof(header) && 25 + i < size; ++i) {
        r[25 + i] = header[i];
    }
    if (wrongAt >= 0) {
        r[25 + wrongAt] ^= 0x01;
    }
    const uint8_t tail[] = {type, b38, b39};
    for (size_t i = 0; i < 3 && 37 + i < size; ++i) {
        r[37 + i] = tail[i];
    }
    r[23] = flags;
    for (size_t i = 40; i < size; ++i) {
        r[i] = static_cast<uint8_t>(i);
    }
    return r;
}

FrameWrapperPtr fpgaReport(const Bytes& bytes)
{
    auto w = hosttest::raw(bytes);
    w->channelType = FrameChannelType_FTA_LAN;
    return w;
}

TEST(RcvCardReplyRoute, ReportsByKindAndThePassThroughRoute)
{
    CTunnelChassis chassis;
    outputroad::COutputRoad road;
    CDetectRcvThread detect;  // not started: the collector drops its replies
    currentinstance::publish(&detect);
    // Earlier cases of the program may have left a pass-through route.
    CDeviceSimulator::m_helper.setTransparentRcvRoute(tagSFrameRoute{});

    // No pass-through command yet: nothing goes back.
    EXPECT_TRUE(hosttest::run(fpgaReport(report(0x06, 0x08))).empty());

    const uint16_t port = CTunnelChassis::presentPort();
    Bytes tunnel{static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 0, 0, 1, 0, 0xA1};
    EXPECT_TRUE(hosttest::run(hosttest::datagram(0x00CD, 0, tunnel)).empty());
    const auto route = CDeviceSimulator::m_helper.getTransparentRcvRoute();

    const struct {
        const char* name;
        Bytes bytes;
        bool answered;
        bool toCollector;
        bool toReadBack;
    } cases[] = {
        {"detection", report(0x04, 0x08), false, true, false},
        {"card and detection", report(0x05, 0x08), false, true, false},
        {"flags 06", report(0x06, 0x08), true, false, false},
        {"wrong header byte", report(0x04, 0x08, 0, 0, 64, 7), true, false, false},
        {"read-back", report(0x01, 0x59, 1, 1), false, false, true},
        {"read-back 1/0", report(0x01, 0x59, 1, 0), false, false, false},
        {"read-back wrong header", report(0x01, 0x59, 1, 1, 64, 0), true, false, false},
        {"other type", report(0x01, 0x33), true, false, false},
        {"39 bytes", report(0x06, 0x08, 0, 0, 39), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = CRtaframe59::getInstance()->lastReport();
        LogCapture log;
        auto wrapper = fpgaReport(c.bytes);
        const FrameList answers = hosttest::run(wrapper);
        EXPECT_EQ(log.count("Failed to create frame"), 0u);
        ASSERT_EQ(answers.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(hosttest::bytesOf(*answers[0]), Bytes(c.bytes.begin() + 16, c.bytes.end()));
            EXPECT_EQ(answers[0]->fd, route.fd);
            EXPECT_EQ(answers[0]->channelType, route.channelType);
            EXPECT_EQ(0, std::memcmp(answers[0]->peer, route.peer, sizeof(route.peer)));
        }
        EXPECT_EQ(log.count("CRtaframe08/process getDetectType failed"), c.toCollector ? 1u : 0u);
        auto after = CRtaframe59::getInstance()->lastReport();
        EXPECT_EQ(after == wrapper, c.toReadBack);
        if (!c.toReadBack) {
            EXPECT_EQ(after, before);
        }
        if (c.bytes.size() < 40) {
            EXPECT_EQ(log.count("CFpgaToArmFrameee/process report of 39 bytes"), 1u);
        }
    }
    // Without the detection thread a detection reply is only logged.
    currentinstance::withdraw(&detect);
    LogCapture log;
    EXPECT_TRUE(hosttest::run(fpgaReport(report(0x04, 0x08))).empty());
    EXPECT_EQ(log.count("CFpgaToArmFrameee/process getDetectRcvThread null"), 2u);
}

} // namespace
