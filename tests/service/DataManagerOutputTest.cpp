// The data manager's way to the output manager, and sends once it is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "frames/output/OutputRoad.h"
#include "service/DataManager.h"

using outputroad::wrapperOf;

namespace {

OutputFramePtr hostFrame()
{
    return std::make_shared<COutputRawFrame>(wrapperOf(FrameChannelType_HTA_LAN, 8));
}

struct SLinks {
    SLinks() { devicelinks::install(&links); }
    ~SLinks() { devicelinks::install(nullptr); }
    outputroad::CRecordingLinks links;
};

} // namespace

TEST(DataManagerOutput, SendWithoutOutputManagerIsDroppedWithADebugLine)
{
    SLinks road;
    CDataManager data;
    const auto previous = spdlog::default_logger()->level();
    spdlog::set_level(spdlog::level::debug);
    LogCapture log;
    data.setOutputFrame(wrapperOf(FrameChannelType_HTA_LAN, 8));
    EXPECT_FALSE(data.queueOutputFrame(hostFrame()));
    spdlog::set_level(previous);
    EXPECT_EQ(log.count("CDataManager/setOutputFrame no output manager, frame dropped"), 2u);
    EXPECT_EQ(road.links.count(), 0u);
}

// A producer that keeps sending while the output manager is taken away and
// deleted reaches it until then and no deleted object after.
TEST(DataManagerOutput, ProducerOutlivesTheOutputManager)
{
    SLinks road;
    CDataManager data;
    auto manager = std::make_unique<COutputManager>();
    data.setOutputManager(manager.get());
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::atomic<int> dropped{0};
    std::thread producer([&] {
        while (!stop.load()) {
            if (data.queueOutputFrame(hostFrame())) {
                ++taken;
            } else {
                ++dropped;
            }
        }
    });
    ASSERT_TRUE(eventwait::until([&] { return taken.load() >= 20; }));
    ASSERT_TRUE(road.links.waitFor(1));
    data.setOutputManager(nullptr);
    manager.reset();
    const int before = dropped.load();
    ASSERT_TRUE(eventwait::until([&] { return dropped.load() >= before + 20; }));
    stop = true;
    producer.join();
}
