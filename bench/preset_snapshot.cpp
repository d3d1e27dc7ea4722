// Saving and recalling a preset with every mask on, for a wall of 10,000
// cabinets in 16 groups and 64 inputs, each input shown on one layer.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchHome.h"
#include "device/CProcessorKestin.h"

namespace {

// Fills a processor device with cabinets, groups, inputs and layers, then times storing that state
// as preset 0 and loading it back. Each benchmark builds its own device before its timed loop, and
// the recall first saves the preset it is going to load. Cabinets find their groups, and layers
// their inputs, only through matching IDs and masks, so the fill loops have to stay in step.
constexpr int kCabinets = 10000;
constexpr int kInputs = 64;
constexpr int kGroups = 16;

// The kind in data2 keeps a cabinet, a group and a layer with the same n apart. The multiplier is
// odd, so different n give different data1 even after 32-bit wrap-around: n = 2 gives 1013904226.
SUUID idOf(uint32_t kind, uint32_t n)
{
    SUUID id;
    id.data1 = n * 2654435761u;  // spread over the key order
    id.data2 = static_cast<uint16_t>(kind);
    id.data3 = static_cast<uint16_t>(n);
    return id;
}

std::unique_ptr<CProcessorKestin> makeDevice()
{
    static CBenchHome home;
    auto d = std::make_unique<CProcessorKestin>(idOf(9, 1), true);
    SCabinetParam param;
    param.param_id = 1;
    param.pack_id = idOf(8, 1);
    d->AddCabinetParam(param);
    for (int g = 0; g < kGroups; ++g) {
        SGroupInfo group;
        group.id = idOf(2, g);
        d->AddNewGroup(group);
    }
    for (int n = 0; n < kCabinets; ++n) {
        SCabinetInfo c;
        c.id = idOf(1, n);
        c.iPortIndex = n % 64;
        // Uses the same idOf(2, ...) as the groups added above. Cabinet 137 lands in group 9, on
        // port 9, at (4736, 128).
        c.groupId = idOf(2, n % kGroups);
        c.uParamType = 1;
        c.position = SPoint{(n % 100) * 128, (n / 100) * 128};
        d->AddNewCabinet(c);
    }
    for (int i = 0; i < kInputs; ++i) {
        SInputSignal signal;
        // The quotient and remainder by 4 make each mask unique: input 5 gets 1 and 1, input 63
        // gets 15 and 3.
        signal.mask = SSignalMask{i / 4, 2, 0, i % 4, 1};
        d->AddInputSignalInfo(signal);
        SSignalLayer layer;
        layer.id = idOf(3, i);
        layer.mask = signal.mask;
        layer.zValue = i;
        d->AddSignalLayer(layer.id, layer);
    }
    return d;
}

SPresetConfig everyMask()
{
    SPresetConfig config;
    config.bValid = true;
    config.bColorMask = config.bPositionMask = config.bVideoMask = config.bDynamicColorMask = true;
    config.sName = "All";
    return config;
}

void BM_PresetSave(benchmark::State& state)
{
    auto d = makeDevice();
    for (auto _ : state)
        benchmark::DoNotOptimize(d->SetPresetConfig(0, everyMask()));
    // Read after the loop, so this is the size of the last snapshot saved.
    state.counters["bytes"] = static_cast<double>(d->GetPresetConfig(0).length);
}
BENCHMARK(BM_PresetSave)->Unit(benchmark::kMillisecond);

void BM_PresetRecall(benchmark::State& state)
{
    auto d = makeDevice();
    d->SetPresetConfig(0, everyMask());
    for (auto _ : state)
        benchmark::DoNotOptimize(d->LoadPresetConfig(0));
}
BENCHMARK(BM_PresetRecall)->Unit(benchmark::kMillisecond);

}  // namespace
