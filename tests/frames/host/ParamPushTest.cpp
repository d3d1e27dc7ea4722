// Factory reset 0x0051 and the push of pending parameter groups 0x0052: the
// mask is zero at start, only the push clears it, and bits set on other
// threads while pushes run are pushed exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/host/HostCommandData.h"
#include "frames/host/SettingCommandTestUtil.h"
#include "frames/host/htaframe0051.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

using hosttest::Bytes;
using settingtest::handle;
using settingtest::SentFrames;

namespace {

const auto& g_paramPushHome = TestHome::path();

// The wrappers sent alone with that command code.
size_t sentWithCode(const SentFrames& sent, uint8_t code)
{
    size_t n = 0;
    for (const auto& w : sent.sent()) {
        const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        n += w->bufferSize > static_cast<int64_t>(at + 16) && w->data[at + 16] == code ? 1 : 0;
    }
    return n;
}

TEST(PendingParamPush, ZeroAtStartAndBitsLeftPendingSurviveNewCommandObjects)
{
    (void)g_paramPushHome;
    SentFrames sent;
    handle(0x0052, 0, {});
    EXPECT_EQ(sent.total(), 0u) << "an empty mask pushes nothing";

    // Bits a layer command left pending; first uses of other commands keep them.
    CHostToArmBaseFrame::addSendParamFlag((1ULL << 17) | (1ULL << 51));
    handle(0x0030, 0, {2});
    handle(0x005e, 0, {});
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, (1ULL << 17) | (1ULL << 51));
    sent.clear();
    handle(0x0052, 0, {});
    // The layer batch and the vertical sync of bit 17.
    EXPECT_EQ(sent.batchesOfType(FrameCompositeType_LayerScale), 1u);
    EXPECT_FALSE(sent.by("setVsync").empty());
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);
}

uint64_t pendingMask()
{
    std::lock_guard<std::mutex> lock(CHostToArmBaseFrame::m_sendParamFlagMutex);
    return CHostToArmBaseFrame::m_sendParamFlagToFpga;
}

TEST(PendingParamPush, BitsSetWhilePushesRunArePushedExactlyOnce)
{
    TestHome::path();
    CMiravoBase::getInstance();
    // Bits whose groups each send frames of a command no other of them sends.
    const struct {
        int bit;
        uint8_t code;
    } witnesses[] = {{21, 0x64}, {26, 0x41}, {38, 0x46}, {39, 0xa0}, {45, 0x40}, {60, 0x82}};
    constexpr int kThreads = 3;
    constexpr int kBitsEach = 2;
    constexpr int kRounds = 300;
    SentFrames sent;
    // The frames one push of each bit sends.
    std::vector<size_t> perPush;
    for (const auto& w : witnesses) {
        sent.clear();
        pushSendParamFlag(1ULL << w.bit);
        perPush.push_back(sentWithCode(sent, w.code));
        ASSERT_GT(perPush.back(), 0u) << w.bit;
    }
    sent.clear();
    std::atomic<bool> done{false};
    std::vector<std::thread> setters;
    for (int t = 0; t < kThreads; ++t) {
        setters.emplace_back([t, &witnesses] {
            uint64_t bits = 0;
            for (int b = 0; b < kBitsEach; ++b) {
                bits |= 1ULL << witnesses[t * kBitsEach + b].bit;
            }
            for (int round = 0; round < kRounds; ++round) {
                for (int b = 0; b < kBitsEach; ++b) {
                    CHostToArmBaseFrame::addSendParamFlag(1ULL << witnesses[t * kBitsEach + b].bit);
                }
                // The next round starts once this one left the mask.
                const auto until = std::chrono::steady_clock::now() + eventwait::kTimeout;
                while ((pendingMask() & bits) != 0 && std::chrono::steady_clock::now() < until) {
                    std::this_thread::yield();
                }
            }
        });
    }
    std::thread pusher([&done] {
        while (!done.load()) {
            if (pendingMask() != 0) {
                pushSendParamFlag();
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (auto& s : setters) {
        s.join();
    }
    done = true;
    pusher.join();
    pushSendParamFlag();
    // A bit cleared without being pushed would be missing from a round, one
    // pushed twice would add a round.
    for (size_t i = 0; i < std::size(witnesses); ++i) {
        EXPECT_EQ(sentWithCode(sent, witnesses[i].code), kRounds * perPush[i]) << witnesses[i].bit;
    }
    EXPECT_EQ(pendingMask(), 0u);
}

TEST(FactoryReset, FlagsReachTheDeviceModelInTheirOrder)
{
    const struct {
        uint16_t flags;
        bool address, edid, layout;
    } cases[] = {{0x0000, false, false, false}, {0x0001, true, false, false}, {0x0002, false, false, true},
                 {0x0004, false, true, false},  {0x0007, true, true, true},    {0xFFF8, false, false, false}};
    for (const auto& c : cases) {
        const auto keep = CHostToArmFrame005100::keepFlags(c.flags);
        EXPECT_EQ(keep.address, c.address) << c.flags;
        EXPECT_EQ(keep.edid, c.edid) << c.flags;
        EXPECT_EQ(keep.layout, c.layout) << c.flags;
    }
}

TEST(FactoryReset, ResetsNotifiesOnceAndPushesTheFactoryMask)
{
    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    CActivePushToHostThread push;
    CMiravoBase::getInstance()->getHelper()->SetPushThread(&push);
    for (uint16_t flags : {0x0000, 0x0007}) {
        SCOPED_TRACE(flags);
        device->SetProcessorName("Custom");
        CDeviceSimulator::m_helper.getBasicData()->EnableLayout(0);
        CDeviceSimulator::m_helper.SetColorMagicEnable(true);
        CDeviceSimulator::m_helper.SetDevice3DLUTStrength(40);
        // Three data bytes: only the error line.
        {
            SentFrames sent;
            LogCapture log;
            handle(0x0051, 0, {static_cast<uint8_t>(flags), 0, 0});
            EXPECT_EQ(settingtest::handlerLines(log.lines()), (std::vector<std::string>{"CHostToArmFrame005100 bufferSize is over"}));
            EXPECT_EQ(device->GetProcessorName(), "Custom");
            EXPECT_EQ(push.pendingCount(), 0u);
            EXPECT_EQ(sent.total(), 0u);
        }
        SentFrames sent;
        LogCapture log;
        handle(0x0051, 0, {static_cast<uint8_t>(flags), 0, 0, 0});
        EXPECT_EQ(log.count("CHostToArmFrame005100 factory restore name Simulator"), 1u);
        EXPECT_EQ(device->GetProcessorName(), "Simulator");
        EXPECT_EQ(device->GetCurrentProjectID(), GetNULL_UUID());
        EXPECT_EQ(CDeviceSimulator::m_helper.getBasicData()->GetVpMiscellaneous() & 1, 1) << "factory layout enable";
        EXPECT_EQ(CDeviceSimulator::m_helper.GetDeviceColorMagic().enable, 0) << "device colour state reset";
        EXPECT_EQ(CDeviceSimulator::m_helper.GetDevice3DLUTParam().strength, tagSDevice3DLUTParam().strength);
        // The factory-reset push: the screen builder (bit 22, not in the
        // power-on mask) runs once, the addition delay (bit 38) is sent once.
        const std::vector<std::string> lines = settingtest::handlerLines(log.lines());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "A2FEnableScreen"), 1);
        EXPECT_EQ(sentWithCode(sent, 0x46), 1u);
        EXPECT_EQ(sent.batchesOfType(FrameCompositeType_LayerScale), 1u);
        EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);

        ASSERT_EQ(push.pendingCount(), 1u);
        const std::vector<SPushToHostFrame> frames = push.getPushFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].id, 0x010206u);
        ResponseFrame::CPrcSetFactory message;
        ASSERT_TRUE(message.ParseFromArray(frames[0].data.data(), static_cast<int>(frames[0].data.size())));
        EXPECT_EQ(message.processor_name(), "Simulator");
    }
    CMiravoBase::getInstance()->getHelper()->SetPushThread(nullptr);
}

}  // namespace
