// Copy and comparison of a wall layout with n cabinets on 64 ports.

#include <benchmark/benchmark.h>

#include <memory>

#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CFailover.h"
#include "device/COutputPort.h"
#include "device/CRcvStatusData.h"

namespace {

struct SSide {
    CCabinetLibraryData library;
    CRcvStatusData rcv;
    COutputPort ports{&rcv};
    CFailover failover;
    CCabinetLayout layout{&library, &ports, &failover, &rcv};
};

std::unique_ptr<SSide> makeWall(int cabinets)
{
    auto side = std::make_unique<SSide>();
    for (uint32_t type = 1; type <= 4; ++type) {
        SCabinetParam param;
        param.param_id = type;
        side->library.AddCabinetParam(param);
    }
    for (int n = 0; n < cabinets; ++n) {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(n) * 2654435761u;  // spread over the key order
        c.id.data2 = static_cast<uint16_t>(n);
        c.iPortIndex = n % 64;
        c.iStringIndex = n / 64;
        c.uParamType = 1 + static_cast<uint32_t>(n % 4);
        c.position = SPoint{(n % 64) * 128, (n / 64) * 128};
        side->layout.AddNewCabinet(c);
    }
    return side;
}

void BM_LayoutCopy(benchmark::State& state)
{
    auto source = makeWall(static_cast<int>(state.range(0)));
    SSide target;
    for (auto _ : state) {
        source->layout.CopyToOther(&target.layout);
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

void BM_LayoutCompare(benchmark::State& state)
{
    auto source = makeWall(static_cast<int>(state.range(0)));
    SSide target;
    source->layout.CopyToOther(&target.layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(source->layout.CompareWithOther(&target.layout));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_LayoutCopy)->Arg(1000)->Arg(10000)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_LayoutCompare)->Arg(1000)->Arg(10000)->Complexity(benchmark::oNLogN);

}  // namespace
