// Packing a 3840x2160 picture into each FPGA pixel format: the row workers
// of the picture handle against a single-threaded plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <spdlog/spdlog.h>

#include "calc/VipsPictureHandle.h"

namespace {

constexpr uint32_t kWidth = 3840;
constexpr uint32_t kHeight = 2160;

// Built on the first call and shared, so both benchmarks pack the same 24,883,200 bytes. The i /
// 977 term shifts the pattern slowly, so it doesn't simply repeat every 256 bytes.
std::vector<uint8_t>& source() {
    static std::vector<uint8_t> src = [] {
        std::vector<uint8_t> s(static_cast<size_t>(kWidth) * kHeight * 3);
        for (size_t i = 0; i < s.size(); ++i) {
            s[i] = static_cast<uint8_t>(i * 131 + i / 977);
        }
        return s;
    }();
    return src;
}

// Any mode other than 0 or 1 takes the last branch. The callers size the output with
// BytesPerPixel, so the steps of 3, 4 and 5 bytes must agree with it.
void plainLoop(const uint8_t* s, size_t pixels, uint8_t* d, uint8_t mode) {
    for (size_t p = 0; p < pixels; ++p, s += 3) {
        if (mode == 0) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d += 3;
        } else if (mode == 1) {
            // Stretches 0..255 to 0..1023 and truncates: 128 becomes 513.
            const uint32_t c2 = static_cast<uint32_t>(s[2] / 255.0 * 1023.0);
            const uint32_t c1 = static_cast<uint32_t>(s[1] / 255.0 * 1023.0);
            const uint32_t c0 = static_cast<uint32_t>(s[0] / 255.0 * 1023.0);
            // The third source byte takes the lowest ten bits and the top two bits stay zero.
            // Source bytes 255, 0, 128 give 0x3FF00201, stored as 01 02 F0 3F.
            const uint32_t w = c2 | c1 << 10 | c0 << 20;
            d[0] = static_cast<uint8_t>(w);
            d[1] = static_cast<uint8_t>(w >> 8);
            d[2] = static_cast<uint8_t>(w >> 16);
            d[3] = static_cast<uint8_t>(w >> 24);
            d += 4;
        } else {
            const uint32_t c2 = static_cast<uint32_t>(s[2] / 255.0 * 4095.0);
            const uint32_t c1 = static_cast<uint32_t>(s[1] / 255.0 * 4095.0);
            const uint32_t c0 = static_cast<uint32_t>(s[0] / 255.0 * 4095.0);
            d[0] = static_cast<uint8_t>(c2);
            // c2 and c1 share three bytes, and this one holds the top four bits of c2 under the
            // low four of c1: 0xABC and 0x123 are stored as BC 3A 12. c0 then has two bytes to
            // itself.
            d[1] = static_cast<uint8_t>(c2 >> 8 | c1 << 4);
            d[2] = static_cast<uint8_t>(c1 >> 4);
            d[3] = static_cast<uint8_t>(c0);
            d[4] = static_cast<uint8_t>(c0 >> 8);
            d += 5;
        }
    }
}

void setCounters(benchmark::State& state, int bytesPerPixel) {
    const int64_t pixels = static_cast<int64_t>(kWidth) * kHeight;
    state.SetItemsProcessed(state.iterations() * pixels);
    // Counts bytes read plus bytes written: at 4 bytes per pixel, 7 x 8,294,400 = 58,060,800 per
    // iteration.
    state.SetBytesProcessed(state.iterations() * pixels * (3 + bytesPerPixel));
}

void BM_PictureHandle(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    const int bytes = CVipsPictureHandle::BytesPerPixel(mode);
    std::vector<uint8_t>& src = source();
    // Allocated before the loop, so the iterations write into the same buffer and allocation isn't
    // timed.
    std::vector<uint8_t> dst(static_cast<size_t>(kWidth) * kHeight * bytes);
    CVipsPictureHandle handle;
    for (auto _ : state) {
        handle.MultiThreadingReadPicData(src.data(), kWidth, kHeight, dst.data(), mode);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, bytes);
}

void BM_PlainLoop(benchmark::State& state) {
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    const int bytes = CVipsPictureHandle::BytesPerPixel(mode);
    std::vector<uint8_t>& src = source();
    std::vector<uint8_t> dst(static_cast<size_t>(kWidth) * kHeight * bytes);
    for (auto _ : state) {
        plainLoop(src.data(), static_cast<size_t>(kWidth) * kHeight, dst.data(), mode);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, bytes);
}

}  // namespace

// Wall-clock time, because CPU time is by default taken from the main thread and would miss the
// work of the row workers. The plain loop uses it too, so that the two compare.
BENCHMARK(BM_PictureHandle)->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->ArgName("mode")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
