// The net-port area and layout batch over 80 net ports with layouts of 128
// cards and virtual pixels on: built and queued as one batch, beside the same
// frames built and queued one by one with the plain builders.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "BenchHome.h"
#include "CountingRoute.h"
#include "NetportBenchChassis.h"
#include "core/FrameRoute.h"
#include "frames/output/OutputFrames.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint64_t kAreaAndLayout = (1ULL << 24) | (1ULL << 29);

// Four net-port boards of 20 net ports and two chip entries each.
CCountingRoute& chassis()
{
    static CBenchHome home;
    static CCountingRoute route;
    static const bool built = [] {
        buildBenchNetportBoards();
        frameroute::install(&route);
        return true;
    }();
    (void)built;
    return route;
}

void BM_NetportBatch(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto batch = CArmToFpgaFrame::sendNetportAreaAndLayoutOnceTime(kAreaAndLayout, 0xFFFF, {}, 0xFF);
        benchmark::DoNotOptimize(batch);
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_NetportBatch);

// The same commands from the plain builders, each queued on its own.
void BM_PlainBuilders(benchmark::State& state)
{
    CCountingRoute& route = chassis();
    route.take();
    uint64_t bytes = 0;
    for (auto _ : state) {
        CArmToFpgaFrame::setLayout(0xFFFF, 0, nullptr, 0, 1);
        CArmToFpgaFrame::enableLayout(0);
        CArmToFpgaFrame::setOutputPortArea();
        CArmToFpgaFrame::setFreqMultArea(0xFF);
        frameroute::sendFrame(CArmToFpgaFrame::setBatchStart_ex(BatchParamType_NetportAreaAndLayout));
        frameroute::sendFrame(CArmToFpgaFrame::setBatchEnd_ex(BatchParamType_NetportAreaAndLayout));
        bytes += route.take();
    }
    reportBatches(state, bytes);
}
BENCHMARK(BM_PlainBuilders);

}  // namespace
