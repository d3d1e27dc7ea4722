// Frames per second through each output thread into its link, beside the
// same wrappers handed straight to the event loop's sendData in the same
// run: channel 1 to a loopback client, channel 7 to 64 slots and to the
// all-boards slot 0x00F1, channel 6. And the CPU time of one parallel send
// while its 64 slots wait out their 3-ms pause.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LoopbackPeers.h"
#include "ServiceBenchMain.h"
#include "core/FrameRoute.h"
#include "frames/output/FpgaLanOutputThread.h"
#include "platform/FpgaLink.h"
#include "service/CenterManager.h"
#include "service/libevent.h"

namespace {

constexpr int kBatch = 64;
constexpr auto kWait = std::chrono::seconds(30);

struct SRoad {
    std::thread loop;
    std::thread reader;
    int client = -1;
    bufferevent* bev = nullptr;
    std::atomic<uint64_t> hostBytes{0};
    std::atomic<uint64_t> lanFrames{0};
    std::atomic<uint64_t> spiFrames{0};
    bool ok = false;
};

SRoad& road()
{
    static SRoad r;
    static bool started = false;
    if (started) {
        return r;
    }
    started = true;
    if (loopback::startServiceLoop(r.loop) == nullptr) {
        return r;
    }
    CCenterManager::getInstance();
    platform::desktop::SetFpgaLinkListener([](const platform::SFpgaLinkFrame& f) {
        if (f.link == platform::EFpgaLink::Lan) {
            ++road().lanFrames;
        } else if (f.link == platform::EFpgaLink::Spi) {
            ++road().spiFrames;
        }
    });
    r.client = loopback::connectTo(static_cast<uint16_t>(CLibevent::getInstance()->getTcpPort()));
    if (r.client < 0) {
        return r;
    }
    for (int i = 0; i < 500 && r.bev == nullptr; ++i) {
        auto bevs = CLibevent::getInstance()->getAllTcpClientContextBev(0xFF);
        if (!bevs.empty()) {
            r.bev = bevs.front();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    r.reader = std::thread([] {
        uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(road().client, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
            road().hostBytes += static_cast<uint64_t>(n);
        }
    });
    r.reader.detach();
    r.ok = r.bev != nullptr;
    return r;
}

enum EKind { kHost, kLanSlots, kLanAllBoards, kSpi };

std::shared_ptr<_stFrameWrapper> wrapperFor(EKind kind, int i)
{
    auto w = std::make_shared<_stFrameWrapper>();
    uint8_t bytes[64] = {};
    w->setData(bytes, sizeof(bytes));
    switch (kind) {
    case kHost:
        w->channelType = FrameChannelType_HTA_LAN;
        w->priority = 4;
        std::memcpy(w->peer, &road().bev, sizeof(road().bev));
        break;
    case kLanSlots:
        w->channelType = FrameChannelType_ATF_LAN;
        w->slot = static_cast<uint16_t>(i);
        w->boardType = 131;
        break;
    case kLanAllBoards:
        w->channelType = FrameChannelType_ATF_LAN;
        w->slot = 0x00F1;
        w->boardType = 0xF1;
        break;
    case kSpi:
        w->channelType = FrameChannelType_ATF_SPI;
        break;
    }
    return w;
}

uint64_t arrived(EKind kind)
{
    switch (kind) {
    case kHost:
        return road().hostBytes.load() / 64;
    case kSpi:
        return road().spiFrames.load();
    default:
        return road().lanFrames.load();
    }
}

// Batches of 64 wrappers through the scheduler (or straight to sendData),
// each waited for at its link.
void BM_IntoTheLink(benchmark::State& state)
{
    const auto kind = static_cast<EKind>(state.range(0));
    const bool scheduled = state.range(1) != 0;
    if (!road().ok) {
        state.SkipWithError("service loop or client did not come up");
        return;
    }
    for (auto _ : state) {
        const uint64_t target = arrived(kind) + kBatch;
        for (int i = 0; i < kBatch; ++i) {
            auto wrapper = wrapperFor(kind, i);
            if (scheduled) {
                frameroute::sendFrame(wrapper);
            } else {
                CLibevent::getInstance()->sendData(wrapper);
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (arrived(kind) < target) {
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("frames did not arrive");
                return;
            }
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_IntoTheLink)
    ->ArgNames({"kind", "scheduled"})
    ->ArgsProduct({{kHost, kLanSlots, kLanAllBoards, kSpi}, {1, 0}})
    ->UseRealTime();

// One parallel send of two frames for each of 64 slots, 3 ms apart per
// slot, on this thread: the CPU it spends while the slots wait.
void BM_ParallelSendWhileSlotsWait(benchmark::State& state)
{
    if (!road().ok) {
        state.SkipWithError("service loop or client did not come up");
        return;
    }
    CFpgaLanOutputThread lan; // its worker is not started: the send runs here
    for (auto _ : state) {
        OutputWrapperList wrappers;
        for (int round = 0; round < 2; ++round) {
            for (int slot = 0; slot < kBatch; ++slot) {
                auto w = wrapperFor(kLanSlots, slot);
                w->interval = 3;
                wrappers.push_back(w);
            }
        }
        COutputParallelFrame parallel(wrappers);
        parallel.send(&lan);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kBatch);
}
BENCHMARK(BM_ParallelSendWhileSlotsWait)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runServiceBenchmarks(argc, argv, [] { loopback::stopServiceLoop(road().loop); });
}
