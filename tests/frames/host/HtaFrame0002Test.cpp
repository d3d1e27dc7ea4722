/*
 * Takes one SPack frame from the class name the factory finds for it through the readiness check
 * to process. The object refuses the frame while the device parameters are not ready and adds each
 * refusal to a static counter, which reading sets back to zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/TestHome.h"
#include "core/frameFactory.h"
#include "frames/host/htaframe0002.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/RequestFrames.h"

namespace {
const auto& g_htaFrame0002Home = TestHome::path();
}

TEST(HostFrame000200, CreatedByNameAndReadyOnlyWithDeviceParameters)
{
    (void)g_htaFrame0002Home;
    auto frame = requestframes::wrapper(requestframes::SPack{3, 11, 0, 7});
    EXPECT_EQ(CBaseFrameFactory::frameCls(frame), "CHostToArmFrame000200");
    std::shared_ptr<CBaseFrame> object = CBaseFrameFactory::createFrame(frame);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getClassName(), "CHostToArmFrame000200");
    ASSERT_NE(dynamic_cast<CHostToArmFrame000200*>(object.get()), nullptr);

    CDeviceSimulator::getInstance();
    CDeviceSimulator::m_helper.SetDeviceParamReady(0);
    // Empties the static counter, or refusals left by an earlier test would add to the 2 expected
    // below.
    CHostToArmFrame000200::takeDroppedBeforeReady();
    object->setFrameWrapper(frame);
    EXPECT_FALSE(object->isReady());
    EXPECT_FALSE(object->isReady());
    CDeviceSimulator::m_helper.SetDeviceParamReady(1);
    EXPECT_TRUE(object->isReady());
    // The two refused are counted once; a ready pack is not counted.
    EXPECT_EQ(CHostToArmFrame000200::takeDroppedBeforeReady(), 2u);
    EXPECT_EQ(CHostToArmFrame000200::takeDroppedBeforeReady(), 0u);
    // Without the worker threads the frame goes nowhere; nothing is answered here.
    EXPECT_TRUE(object->process().empty());
    // The flag sits in the shared helper, so it is lowered again for later tests.
    CDeviceSimulator::m_helper.SetDeviceParamReady(0);
}
