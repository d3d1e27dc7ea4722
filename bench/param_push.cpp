// The mask-driven parameter push on a full chassis: the union of the
// power-on and factory-reset masks beside mask 0 (the 3D recompute and two
// empty batches), in pushes per second and frames and bytes per push.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>

#include "BenchHome.h"
#include "CountingRoute.h"
#include "NetportBenchChassis.h"
#include "core/FrameRoute.h"
#include "core/ValueTypes.h"
#include "core/configure.h"
#include "device/CProcessorKestin.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CDeviceSimulator.h"

namespace {

// The net-port boards, four six-port input boards in slots 1 to 4
// with a layer on each, and an open project of the device model.
CCountingRoute& chassis()
{
    // Function statics are built in order on the first call, so the home exists before the device
    // model is touched. Later calls skip the build and only return the route.
    static CBenchHome home;
    static CCountingRoute route;
    // A static initialised by a lambda runs the whole build once, however often the benchmark
    // functions are entered. The bool itself carries no result.
    static const bool built = [] {
        buildBenchNetportBoards();
        CDeviceSimulator* model = CDeviceSimulator::getInstance();
        CDeviceSimulatorHelper& helper = CDeviceSimulator::m_helper;
        helper.m_curOutputGroupIdx = 0;
        COutputGroup& group = *helper.m_outputGroups.at(0);
        // Layers already in the group are dropped, so the four created below are the ones the push
        // meets.
        group.ClearLayerInfoVector();
        for (uint8_t b = 0; b < 4; ++b) {
            const auto slot = static_cast<uint8_t>(1 + b);
            auto board = std::dynamic_pointer_cast<CInputBoardSimulator>(
                model->createSubBoardSimulator(slot, 0x21, EBoardSet_VideoInputBoard, 1));
            for (uint8_t i = 0; i < 6; ++i) {
                // The last argument, i / 3, is 0 for inputs 0 to 2 and 1 for inputs 3 to 5.
                board->CreateInputPortSimulator(17, i, 0x10, static_cast<uint8_t>(i / 3));
            }
            tagSOGLayerInfoData layer;
            // Slot, board type 0x21 and video type 17 repeat what the board and its inputs were
            // created with. Change them together, or the layer names an input that does not exist.
            layer.video.slot = slot;
            layer.video.boardType = 0x21;
            layer.video.videoType = 17;
            group.createNewLayerInfoToLayerVector(layer, b);
        }
        static CDeviceBase* const device = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
        setCurrentDevice(device);
        const SUUID project("01234567-89AB-CDEF-0123456789ABCDEF");
        std::map<SUUID, SProjectBasicInfo> infos;
        infos[project] = SProjectBasicInfo{};
        // The project is registered before it is made current, so its ID already has an entry.
        device->SetProjectBasicInfos(infos);
        device->SetCurrentProjectID(project);
        // The route goes in after the setup calls, so it stands ready for the measured pushes.
        frameroute::install(&route);
        return true;
    }();
    (void)built;
    return route;
}

void push(benchmark::State& state, uint64_t selected)
{
    CCountingRoute& route = chassis();
    // Both results are thrown away: counts left from an earlier run would otherwise be added to
    // the first push.
    route.take();
    route.takeFrames();
    uint64_t bytes = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        // A fresh copy for each pass keeps the selection the same even if the call changes its
        // argument.
        uint64_t mask = selected;
        auto last = CArmToFpgaFrame::SetParamToFpga(mask, false);
        benchmark::DoNotOptimize(last);
        bytes += route.take();
        frames += route.takeFrames();
    }
    const auto pushes = static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time, while the two counters below are plain averages: 300
    // frames over 100 pushes read as 3.
    state.counters["pushes/s"] = benchmark::Counter(pushes, benchmark::Counter::kIsRate);
    state.counters["frames/push"] = static_cast<double>(frames) / pushes;
    state.counters["bytes/push"] = static_cast<double>(bytes) / pushes;
}

void BM_PushPowerOnAndResetMasks(benchmark::State& state)
{
    // The masks are joined with OR, so a group named in both is still one bit of a single push.
    push(state, CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn() |
                    CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory());
}
BENCHMARK(BM_PushPowerOnAndResetMasks);

void BM_PushNoGroup(benchmark::State& state) { push(state, 0); }
BENCHMARK(BM_PushNoGroup);

}  // namespace
