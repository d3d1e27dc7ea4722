// Factory reset 0x0051 and the push of pending parameter groups 0x0052: the
// mask is zero at start, only the push clears it, and bits set on other
// threads while pushes run are pushed exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
using settingtest::calls;
using settingtest::handle;

namespace {

const auto& g_home = TestHome::path();

std::vector<std::string> pushedMasks()
{
    std::vector<std::string> out;
    for (const auto& args : calls("SetParamToFpga")) {
        char text[24];
        std::snprintf(text, sizeof text, "0x%016llX",
                      static_cast<unsigned long long>(std::stoull(args.at(0), nullptr, 16)));
        out.push_back(text);
    }
    return out;
}

TEST(PendingParamPush, ZeroAtStartAndBitsLeftPendingSurviveNewCommandObjects)
{
    (void)g_home;
    CArmToFpgaFrame::clearLeastFormCalls();
    handle(0x0052, 0, {});
    EXPECT_EQ(pushedMasks(), (std::vector<std::string>{"0x0000000000000000"}));

    // Bits a layer command left pending; first uses of other commands keep them.
    CHostToArmBaseFrame::addSendParamFlag((1ULL << 17) | (1ULL << 51));
    handle(0x0030, 0, {2});
    handle(0x005e, 0, {});
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, (1ULL << 17) | (1ULL << 51));
    handle(0x0052, 0, {});
    EXPECT_EQ(pushedMasks().back(), "0x0008000000020000");
    EXPECT_EQ(CHostToArmBaseFrame::m_sendParamFlagToFpga, 0u);
}

uint64_t pendingMask()
{
    std::lock_guard<std::mutex> lock(CHostToArmBaseFrame::m_sendParamFlagMutex);
    return CHostToArmBaseFrame::m_sendParamFlagToFpga;
}

TEST(PendingParamPush, BitsSetWhilePushesRunArePushedExactlyOnce)
{
    CArmToFpgaFrame::clearLeastFormCalls();
    // Bits of groups without a builder, so the pushes send nothing.
    constexpr int kThreads = 3;
    constexpr int kBitsEach = 4;
    constexpr int kRounds = 300;
    std::atomic<bool> done{false};
    std::vector<std::thread> setters;
    for (int t = 0; t < kThreads; ++t) {
        setters.emplace_back([t] {
            const uint64_t bits = ((1ULL << kBitsEach) - 1) << (t * kBitsEach);
            for (int round = 0; round < kRounds; ++round) {
                for (int b = 0; b < kBitsEach; ++b) {
                    CHostToArmBaseFrame::addSendParamFlag(1ULL << (t * kBitsEach + b));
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
    // A bit cleared without being pushed would be missing from a round.
    std::vector<int> pushed(kThreads * kBitsEach, 0);
    for (const std::string& mask : pushedMasks()) {
        const uint64_t value = std::stoull(mask, nullptr, 16);
        for (size_t b = 0; b < pushed.size(); ++b) {
            pushed[b] += static_cast<int>((value >> b) & 1);
        }
    }
    EXPECT_EQ(pushed, std::vector<int>(kThreads * kBitsEach, kRounds));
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
            CArmToFpgaFrame::clearLeastFormCalls();
            LogCapture log;
            handle(0x0051, 0, {static_cast<uint8_t>(flags), 0, 0});
            EXPECT_EQ(settingtest::handlerLines(log.lines()), (std::vector<std::string>{"CHostToArmFrame005100 bufferSize is over"}));
            EXPECT_EQ(device->GetProcessorName(), "Custom");
            EXPECT_EQ(push.pendingCount(), 0u);
            EXPECT_TRUE(pushedMasks().empty());
        }
        CArmToFpgaFrame::clearLeastFormCalls();
        LogCapture log;
        handle(0x0051, 0, {static_cast<uint8_t>(flags), 0, 0, 0});
        EXPECT_EQ(log.count("CHostToArmFrame005100 factory restore name Simulator"), 1u);
        EXPECT_EQ(device->GetProcessorName(), "Simulator");
        EXPECT_EQ(device->GetCurrentProjectID(), GetNULL_UUID());
        EXPECT_EQ(CDeviceSimulator::m_helper.getBasicData()->GetVpMiscellaneous() & 1, 1) << "factory layout enable";
        EXPECT_EQ(CDeviceSimulator::m_helper.GetDeviceColorMagic().enable, 0) << "device colour state reset";
        EXPECT_EQ(CDeviceSimulator::m_helper.GetDevice3DLUTParam().strength, tagSDevice3DLUTParam().strength);
        EXPECT_EQ(pushedMasks(), (std::vector<std::string>{"0x1FEF70FE3FFFFEEF"}));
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
