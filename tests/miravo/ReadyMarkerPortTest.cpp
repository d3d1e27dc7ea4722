#include <string>

#include <gtest/gtest.h>

#include "core/TestHome.h"
#include "miravo/CMiravoHelper.h"
#include "storage/CMiravoAuxiliary.h"

// The marker is named after the port the event loop handed over, and there
// is none before a port is handed over or once it is taken back.
TEST(ReadyMarkerPort, NoMarkerUntilThePortIsHandedOver)
{
    TestHome::path();
    CMiravoHelper::setUdpBoundPort({});
    EXPECT_TRUE(CMiravoHelper::readyMarkerPath().empty());
    // Nothing to remove and nothing removed.
    CMiravoHelper::removeStaleReadyMarker();

    uint16_t bound = 0;
    CMiravoHelper::setUdpBoundPort([&bound] { return bound; });
    // Handed over before the bind: no marker until the port is bound.
    EXPECT_TRUE(CMiravoHelper::readyMarkerPath().empty());
    bound = 40123;
    CMiravoAuxiliary auxiliary;
    EXPECT_EQ(CMiravoHelper::readyMarkerPath(), auxiliary.GetSimulatorRootPath() + "40123");

    CMiravoHelper::setUdpBoundPort({});
    EXPECT_TRUE(CMiravoHelper::readyMarkerPath().empty());
}
