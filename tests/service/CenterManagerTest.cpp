#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/EventWait.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "service/ThreadManager.h"
#include "frames/output/DetectRcvThread.h"

namespace {
bool waitForLog(const LogCapture& log, const std::string& text, size_t count)
{
    return eventwait::until([&] { return log.count(text) >= count; });
}
} // namespace

TEST(CenterManager, RegistryAndThreadManager)
{
    TestHome::path();
    CCenterManager* center = CCenterManager::getInstance();
    EXPECT_EQ(center, CCenterManager::getInstance());
    EXPECT_NE(center->getDataManager(), nullptr);
    EXPECT_NE(center->getUpgradeManager(), nullptr);
    EXPECT_NE(center->getWorkerManager(), nullptr);
    EXPECT_NE(center->getOutputManager(), nullptr);
    EXPECT_NE(center->getLoggerManager(), nullptr);
    EXPECT_EQ(center->getRcvLogger(), nullptr);
    EXPECT_TRUE(center->isDeviceReady());

    CThreadManager* threads = center->getThreadManager();
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->getDetectRcvThread(), nullptr);
    EXPECT_EQ(threads->getActivePushToHostThread(), nullptr);
    threads->init();
    auto* detect = threads->getDetectRcvThread();
    auto* push = threads->getActivePushToHostThread();
    ASSERT_NE(detect, nullptr);
    EXPECT_FALSE(detect->hasThread());
    EXPECT_NE(threads->getDealHtaFrame0002Thread(), nullptr);
    EXPECT_NE(threads->getrmToFrontPanelOnTimeThread(), nullptr);
    threads->init();
    EXPECT_EQ(threads->getDetectRcvThread(), detect);
    EXPECT_EQ(threads->getActivePushToHostThread(), push);
}

TEST(CenterManager, OutputFramesReachSendData)
{
    LogCapture log;
    auto* data = CCenterManager::getInstance()->getDataManager();
    struct Case {
        int channel;
        const char* line;
        size_t count;
    };
    const Case cases[] = {
        {-1, "OutputThread not exist: -1", 1},
        {0, "sendData error,channelType = FrameChannelType_FTA_SPI", 1},
        {8, "sendData error,channelType = default", 1},
        {1, "tcp-life sendDataToHost interfaceInfo not valid", 1},
    };
    size_t defaults = 0;
    for (const auto& c : cases) {
        auto w = std::make_shared<_stFrameWrapper>();
        w->channelType = c.channel;
        data->setOutputFrame(w);
        ASSERT_TRUE(waitForLog(log, c.line, c.count)) << c.channel;
        if (c.channel == 8) {
            ++defaults;
        }
        EXPECT_EQ(log.count("sendData error,channelType = default"), defaults) << c.channel;
    }
}
