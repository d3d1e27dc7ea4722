// The service's own wiring of the simulated hardware: a run without the
// inspector finds changed cards by a detection thread started with the
// first change.
#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "frames/output/DetectRcvThread.h"
#include "hardware/SimulatedHardware.h"
#include "service/CenterManager.h"
#include "service/ThreadManager.h"

namespace hardware_detection_test {
namespace {

TEST(HardwareDetection, ACardChangeStartsTheDetectionWithoutTheInspector)
{
    TestHome::path();
    LogCapture log;
    CThreadManager* threads = CCenterManager::getInstance()->getThreadManager();
    threads->init();
    CDetectRcvThread* detection = threads->getDetectRcvThread();
    ASSERT_NE(detection, nullptr);
    ASSERT_FALSE(detection->hasThread());
    CSimulatedHardware::instance().reset();
    EXPECT_TRUE(CSimulatedHardware::instance().setChain(7, 0, 3));
    EXPECT_TRUE(detection->hasThread());
    EXPECT_EQ(log.count("hardware events: receiving-card detection started"), 1u);
    // A second change tells the running thread; it starts nothing.
    EXPECT_TRUE(CSimulatedHardware::instance().setChain(7, 0, 4));
    EXPECT_EQ(log.count("hardware events: receiving-card detection started"), 1u);
    CCenterManager::stopWorkers();
    CSimulatedHardware::instance().reset();
}

}  // namespace
}  // namespace hardware_detection_test
