/*
 * Times two colour matrix calculations on fixed inputs: the gamut transform from a measured screen
 * to BT.709, and the colour space matrix with its conversion to FPGA words. Both construct their
 * calculator inside the loop, so its construction is part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include "calc/ColorSpaceMatrix.h"
#include "calc/ColorSpaceTransForm.h"

namespace {

const tagSSenderTargetCordinate kBT709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};

// A measured LED screen before and after calibration.
tagSSenderColorCordinate screenAfter()
{
    // Luminance, x and y for red, green, blue and white. White's luminance is the sum of the other
    // three: 180 + 560 + 60 = 800, and 855 in the set below.
    return {{180.0f, 0.69f, 0.305f}, {560.0f, 0.17f, 0.72f}, {60.0f, 0.135f, 0.05f}, {800.0f, 0.3127f, 0.3290f}};
}

tagSSenderColorCordinate screenBefore()
{
    return {{190.0f, 0.695f, 0.30f}, {600.0f, 0.165f, 0.73f}, {65.0f, 0.134f, 0.048f}, {855.0f, 0.31f, 0.33f}};
}

void BM_GamutTransform(benchmark::State& state)
{
    // Drops messages below warning level, so that log output doesn't enter the timing.
    spdlog::set_level(spdlog::level::warn);
    tagSSenderTargetCordinate target = kBT709;
    tagSSenderColorCordinate sa = screenAfter();
    tagSSenderColorCordinate sb = screenBefore();
    float coef[9];
    for (auto _ : state) {
        CColorSpaceTransForm transform;
        transform.calcColorTransformCoef(&target, &sa, &sb, 1, 1, 1, coef, 1, 0);
        benchmark::DoNotOptimize(coef);
    }
}
BENCHMARK(BM_GamutTransform);

void BM_ColorSpaceMatrixWithFixedPoint(benchmark::State& state)
{
    spdlog::set_level(spdlog::level::warn);
    tagSSenderTargetCordinate target = kBT709;
    float coef[12];
    tagSCSMComplement words;
    for (auto _ : state) {
        CColorSpaceMatrix csc;
        csc.calcColorSpaceMatrix(&target, 2, 1, 0, coef);
        // Reads the coefficients the line above has just written, so the order is fixed.
        csc.TransFormCSCCoefComplementForFpga(&words, coef);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_ColorSpaceMatrixWithFixedPoint);

}  // namespace
