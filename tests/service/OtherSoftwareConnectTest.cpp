#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "service/CenterManager.h"
#include "core/LogCapture.h"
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

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

using Calls = std::vector<CArmToFpgaFrame::SLeastFormCall>;

std::vector<std::vector<std::string>> argsOf(const Calls& calls)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& c : calls) {
        EXPECT_EQ(c.name, "WhenOtherSoftWareConnect");
        out.push_back(c.args);
    }
    return out;
}

TEST(OtherSoftwareConnect, DeviceNotificationAndFpgaSide)
{
    TestHome::path();
    installHardwareHooks();
    LogCapture log;
    ASSERT_NE(device(), nullptr);
    CArmToFpgaFrame::clearLeastFormCalls();

    // No push thread yet: the device hears it, nothing is sent, the FPGA side is not told.
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    ASSERT_NE(threads, nullptr);
    ASSERT_EQ(threads->getActivePushToHostThread(), nullptr);
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(true, false);
    EXPECT_TRUE(device()->IsExistOtherSoftwareConnect());
    EXPECT_TRUE(CArmToFpgaFrame::leastFormCalls().empty());
    EXPECT_EQ(log.count("other software connect changed, miravo exit:true"), 1u);

    threads->init();
    CActivePushToHostThread* push = threads->getActivePushToHostThread();
    ASSERT_NE(push, nullptr);
    push->Stop();  // its queue stays here to be read
    push->getPushFrames();

    CDeviceSimulator::m_helper.isOtherSoftWareConnect(true, false);
    EXPECT_TRUE(device()->IsExistOtherSoftwareConnect());
    EXPECT_TRUE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    EXPECT_EQ(argsOf(CArmToFpgaFrame::leastFormCalls()), (std::vector<std::vector<std::string>>{{"false"}}));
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
    CDeviceSimulator::m_helper.isOtherSoftWareConnect(false, true);
    EXPECT_FALSE(device()->IsExistOtherSoftwareConnect());
    EXPECT_FALSE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    EXPECT_EQ(push->pendingCount(), 0u);
    EXPECT_EQ(argsOf(CArmToFpgaFrame::leastFormCalls()),
              (std::vector<std::vector<std::string>>{{"false"}, {"true"}, {"true"}}));
    EXPECT_EQ(log.count("other software connect changed, miravo exit:false"), 2u);

    // A notification with the flag false still carries reserve 1.
    SPushToHostFrame off = miravoToHost::getPrcConnectInfo(false);
    EXPECT_EQ(off.data, (std::vector<uint8_t>{0x10, 0x01}));
    CArmToFpgaFrame::clearLeastFormCalls();
}

} // namespace
