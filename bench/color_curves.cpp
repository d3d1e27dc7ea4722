/*
 * Times the calculation of one tone-curve table at 8, 10 and 12 bits; the control points are set
 * once, before the timed loop, so the loop holds only the calculation and the vector it returns.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "device/CColorCurves.h"

namespace {

// 256 control points of a gently waving tone curve in a box from 5 to 4090.
void SetUpCurves(CColorCurves& curves)
{
    curves.SetReferencePosition({SPointF{5.0f, 4090.0f}, SPointF{4090.0f, 5.0f}});
    SCurvePoints points;
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255.0f;
        // The factor x * (1 - x) makes the wave vanish at both ends, so the curve runs from
        // exactly 1 at x = 0 to exactly 0 at x = 1.
        const float y = 1.0f - x + 0.05f * std::sin(x * 12.0f) * x * (1.0f - x);
        points.push_back(SPointF{x, std::fmin(std::fmax(y, 0.0f), 1.0f)});
    }
    curves.SetCurvesPosition(ECurvesType_0, points);
}

void BM_CurveTable(benchmark::State& state)
{
    CColorCurves curves;
    SetUpCurves(curves);
    const auto depth = ENetworkBitDepth(state.range(0));
    for (auto _ : state) {
        std::vector<uint32_t> table = curves.CalcCurveTable(ECurvesType_0, depth);
        if (table.empty())
            state.SkipWithError("empty curve table");
        benchmark::DoNotOptimize(table.data());
    }
}

}  // namespace

BENCHMARK(BM_CurveTable)->Arg(ENetworkBitDepth_8Bit)->Arg(ENetworkBitDepth_10Bit)->Arg(ENetworkBitDepth_12Bit)
    ->Unit(benchmark::kMicrosecond);
