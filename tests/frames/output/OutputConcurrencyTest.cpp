// Producers and releases on several threads at once. Under the
// ThreadSanitizer build these show any data race of the scheduler.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "frames/output/OutputRoad.h"

using outputroad::COutputRoad;
using outputroad::wrapperOf;

// Four threads submit at once and the main thread then compares what left with the number
// submitted, so a lost wrapper or a sequence number given out twice shows even in a build without
// the sanitizer.
TEST(OutputConcurrency, ProducersOnFourThreadsReachEveryOutputThread)
{
    COutputRoad road;
    constexpr int kThreads = 4;
    constexpr int kEach = 150;
    const int32_t channels[] = {FrameChannelType_HTA_LAN, FrameChannelType_ATF_LAN, FrameChannelType_ATF_SPI,
                                FrameChannelType_ATFA_RS232};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&road, &channels, t] {
            for (int i = 0; i < kEach; ++i) {
                // The offset by t makes the threads start on different channels: at i = 0 they use
                // entries 0, 1, 2 and 3, at i = 1 entries 1, 2, 3 and 0.
                const int32_t channel = channels[(t + i) % 4];
                auto wrapper = wrapperOf(channel, 64, static_cast<uint16_t>(i % 8), static_cast<uint8_t>(t), 0);
                if (i % 10 == 0) {
                    wrapper->controlType = FrameControlType_TRANSPARENT_RCV;
                }
                if (i % 25 == 0) {
                    // A batch with a record that reports progress.
                    auto batch = std::make_shared<COutputSerialFrame>(
                        OutputWrapperList{wrapper, wrapperOf(channel, 64, 1, static_cast<uint8_t>(t))});
                    batch->setCpFrame(std::make_shared<CLayerScaleCPFrame>());
                    frameroute::sendFrame(std::shared_ptr<COutputBaseFrame>(batch));
                } else {
                    frameroute::sendFrame(wrapper);
                }
                // Readers of the LAN thread's state, as the detection thread is.
                road.lan()->isFrameIncompatibleWithAutoDetectRcv();
                road.lan()->getOthToRcvMode();
            }
        });
    }
    for (auto& p : producers) {
        p.join();
    }
    // Rounded up because i = 0 also makes a batch: (150 + 24) / 25 = 6 per thread, 24 in all. Each
    // batch carries one wrapper beyond the loop's own, so 600 + 24 = 624 are awaited.
    const size_t batches = kThreads * ((kEach + 24) / 25);
    ASSERT_TRUE(road.links.waitFor(kThreads * kEach + batches));
    std::set<uint64_t> sequences;
    for (const auto& s : road.links.sent()) {
        sequences.insert(s.wrapper->tm);
    }
    EXPECT_EQ(sequences.size(), kThreads * kEach + batches); // every wrapper once
}

TEST(OutputConcurrency, ThreadReleasedTwiceAmidAPacedSerialFrame)
{
    COutputRoad road(false);
    // Each wrapper owes a pause of 1 ms, so over the rounds the releases can land before, between
    // or after the remaining sends.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        road.links.clear();
        CBaseOutputThread thread;
        thread.initThread();
        OutputWrapperList wrappers;
        for (int i = 0; i < 3; ++i) {
            wrappers.push_back(wrapperOf(FrameChannelType_HTA_LAN, 8, 0, 0, 1));
        }
        thread.setOutputFrame(std::make_shared<COutputSerialFrame>(wrappers));
        ASSERT_TRUE(road.links.waitFor(1));
        std::thread other([&thread] { thread.releaseThread(); });
        thread.releaseThread();
        // The lambda holds a reference to thread, so it must be joined before the round ends and
        // thread is destroyed.
        other.join();
        EXPECT_EQ(thread.getOutputState(), 0);
        const size_t sent = road.links.count();
        // The wait above saw the first wrapper leave; the other two may be sent or dropped,
        // depending on when the release lands.
        EXPECT_GE(sent, 1u);
        EXPECT_LE(sent, 3u);
    }
}
