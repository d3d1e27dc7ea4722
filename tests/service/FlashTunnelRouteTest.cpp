#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "service/CenterManager.h"

using hosttest::Bytes;
using settingtest::handle;

namespace {

Bytes flashData(uint16_t slot, uint8_t boardType, uint16_t n, size_t extra = 0)
{
    Bytes data(54 + n + extra, 0xEE);
    std::fill(data.begin(), data.begin() + 54, 0);
    data[0] = static_cast<uint8_t>(slot);
    data[1] = static_cast<uint8_t>(slot >> 8);
    data[2] = boardType;
    data[52] = static_cast<uint8_t>(n);
    data[53] = static_cast<uint8_t>(n >> 8);
    return data;
}

TEST(FlashTunnel, HandlerSendsOneFrameOnlyForAGoodPacket)
{
    // The frame goes the service's way to the FPGA link.
    CCenterManager::getInstance();
    LogCapture log;
    // Refused: no board type, a packet longer than the data, and one over the FPGA's limit.
    handle(0x009e, 0x05, flashData(0xFFFF, 0, 16));
    Bytes cut = flashData(0xFFFF, 0x80, 16);
    cut.pop_back();
    handle(0x009e, 0x05, cut);
    handle(0x009e, 0x01, flashData(0xFFFF, 0x80, 1477));
    handle(0x009e, 0x05, flashData(0xFFFF, 0x80, 16));
    // The raw-Ethernet frame: its 32-byte header, then the 76-byte payload.
    const std::string sent = "bufferSize 108 ";
    eventwait::until([&] { return log.count(sent) != 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.count("debug: A2FOpFlashAllSpeed"), 1u);
    EXPECT_EQ(log.count(sent), 1u);
}

}  // namespace
