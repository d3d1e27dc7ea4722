// The detection thread's pass wait: a pass that ends before the thread
// waits for it still ends at once.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/CurrentInstance.h"
#include "core/LogCapture.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/OutputRoad.h"
#include "frames/output/TunnelChassis.h"

namespace {

// Ends each detect pass inside the request's send, on the detection
// thread itself, so before that thread begins its wait.
class CEndingRoute : public outputroad::CManagedRoute {
public:
    using CManagedRoute::setOutputFrame;
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        if (wrapper && wrapper->controlType == FrameControlType_DETECTRCV_AUTOMATIC && wrapper->bufferSize == 304) {
            const uint8_t length = wrapper->data[32 + 21];
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_types.push_back(length > 12 ? wrapper->data[32 + 23 + 12] : 0xFF);
            }
            if (CDetectRcvThread* thread = detect.load()) {
                thread->detected(0);
            }
        }
        CManagedRoute::setOutputFrame(wrapper);
    }
    std::vector<int> types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_types;
    }

    std::atomic<CDetectRcvThread*> detect{nullptr};

private:
    std::mutex m_mutex;
    std::vector<int> m_types;
};

// A lost early end would leave the pass to its 30 s time-out, whose retry
// sends the same type again: the full cycle without a repeat and without
// the time-out line shows that every early end ended its pass.
TEST(DetectPass, EarlyEndEndsThePassAtOnce)
{
    CTunnelChassis chassis;
    CEndingRoute route;
    outputroad::COutputRoad road;
    route.manager = road.manager.get();
    frameroute::install(&route);
    CDeviceSimulator::m_helper.InitParamSentPowOnFinish(1);
    LogCapture log;
    {
        CDetectRcvThread detect;
        route.detect = &detect;
        detect.Start();
        ASSERT_TRUE(eventwait::until([&route] { return route.types().size() >= 6; }));
        route.detect = nullptr;
    }
    std::vector<int> got = route.types();
    got.resize(6);
    EXPECT_EQ(got, (std::vector<int>{0xFF, 0x0B, 0x0F, 0x0D, 0x09, 0xFF}));
    EXPECT_EQ(log.count("CDetectRcvThread :detect condition 30s timeout"), 0u);
    frameroute::install(&road.route);
}

} // namespace
