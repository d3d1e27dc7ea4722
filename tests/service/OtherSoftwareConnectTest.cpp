#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "service/CenterManager.h"
#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "platform/FpgaLink.h"
#include "core/TestHome.h"
#include "service/ThreadManager.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/InstallHardwareHooks.h"
#include "vprotocal/ProtocDecode.h"

namespace {

CDeviceBase* connectDevice() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

// Switch byte of every hand-over frame on the FPGA link, once the layout
// switches (the last group of a hand-over) of `batches` hand-overs are there.
std::vector<int> handOverSwitches(size_t batches)
{
    std::vector<int> switches;
    EXPECT_TRUE(eventwait::until([&switches, batches] {
        switches.clear();
        size_t layouts = 0;
        for (const auto& frame : platform::desktop::FpgaLinkFrames()) {
            if (frame.link != platform::EFpgaLink::Lan || frame.bytes.size() < 32 + 25) {
                continue;
            }
            const uint8_t code = frame.bytes[32 + 16];
            if (code == 0x44 || code == 0x4B || code == 0x8A) {
                switches.push_back(frame.bytes[32 + 24]);
            } else if (code == 0x4C && frame.bytes.size() >= 32 + 43) {
                switches.push_back(frame.bytes[32 + 42]);
            }
            layouts += code == 0x8A ? 1 : 0;
        }
        // Two layout switches (one board type, two chip entries) per hand-over.
        return layouts >= 2 * batches;
    }));
    return switches;
}

TEST(OtherSoftwareConnect, DeviceNotificationAndFpgaSide)
{
    TestHome::path();
    installHardwareHooks();
    LogCapture log;
    ASSERT_NE(connectDevice(), nullptr);
    CCenterManager::getInstance();
    buildNetportChassis();
    CArmToFpgaFrame::m_bOtherSoftWareConnect = false;
    platform::desktop::ClearFpgaLinkFrames();
    // Per hand-over: 16 colour switches, 2 colour-space switches, 2 shutter-sync and 2 layout switches.
    constexpr size_t kFrames = 16 + 2 + 2 + 2;

    // No push thread yet: the device hears it, nothing is sent, the FPGA side is not told.
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    ASSERT_NE(threads, nullptr);
    ASSERT_EQ(threads->getActivePushToHostThread(), nullptr);
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(true, false);
    EXPECT_TRUE(connectDevice()->IsExistOtherSoftwareConnect());
    EXPECT_FALSE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    EXPECT_EQ(log.count("other software connect changed, miravo exit:true"), 1u);

    threads->init();
    CActivePushToHostThread* push = threads->getActivePushToHostThread();
    ASSERT_NE(push, nullptr);
    push->Stop();  // its queue stays here to be read
    push->getPushFrames();

    CDeviceSimulator::m_helper.isOtherSoftWareConnect(true, false);
    EXPECT_TRUE(connectDevice()->IsExistOtherSoftwareConnect());
    EXPECT_TRUE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    EXPECT_EQ(handOverSwitches(1), std::vector<int>(kFrames, 0));
    std::vector<SPushToHostFrame> frames = push->getPushFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(+frames[0].id, 0x010208u);
    const std::filesystem::path dir = TestHome::path() / ("decode-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto [text, status] =
        vprotocal_test::decode("ResponseFrame.CPrcExistOtherSoftwareConnect", "ResponseFrame.proto",
                               std::string(frames[0].data.begin(), frames[0].data.end()), dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text, "is_other_software_connect: true\nreserve: 1\n");

    // Quiet: stored and told to the FPGA side, not sent; the same state again still tells.
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(false, true);
    // A newer batch of that kind would replace one still queued: the first goes out first.
    EXPECT_EQ(handOverSwitches(2).size(), 2 * kFrames);
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(false, true);
    EXPECT_FALSE(connectDevice()->IsExistOtherSoftwareConnect());
    EXPECT_FALSE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    EXPECT_EQ(push->pendingCount(), 0u);
    std::vector<int> want(kFrames, 0);
    want.insert(want.end(), 2 * kFrames, 1);
    EXPECT_EQ(handOverSwitches(3), want);
    EXPECT_EQ(log.count("other software connect changed, miravo exit:false"), 2u);

    // A notification with the flag false still carries reserve 1.
    SPushToHostFrame off = miravoToHost::getPrcConnectInfo(false);
    EXPECT_EQ(off.data, (std::vector<uint8_t>{0x10, 0x01}));
}

} // namespace
