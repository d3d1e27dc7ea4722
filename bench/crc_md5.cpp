// Throughput of the service's CRC-32 and MD5 beside zlib's crc32.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/Crc32.h"
#include "core/MD5.h"

namespace {

// One buffer shared by both benchmarks, refilled only when another size is asked for. The
// reference names the same vector each time, so a call with a new size changes what an earlier
// caller still holds.
const std::vector<uint8_t>& buffer(size_t size)
{
    static std::vector<uint8_t> data;
    if (data.size() != size) {
        data.resize(size);
        // The fixed seed gives the same bytes in each run, and the cast keeps the low 8 bits of
        // each draw.
        std::mt19937 gen(1);
        for (auto& b : data)
            b = static_cast<uint8_t>(gen());
    }
    return data;
}

// CCrc32 and zlib's crc32 in turn on the same buffer; with a piece size
// both run over the buffer in pieces of that size, continued.
void BM_Crc32VsZlib(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    // A second argument of 0 means one piece of the full size. With {1 << 20, 1000} the loops make
    // 1049 calls, the last one over 576 bytes.
    const size_t piece = state.range(1) > 0 ? static_cast<size_t>(state.range(1)) : size;
    const auto& data = buffer(size);
    using clock = std::chrono::steady_clock;
    clock::duration ours{};
    clock::duration zlib{};
    CCrc32 crc;
    for (auto _ : state) {
        auto t0 = clock::now();
        // Passing true with no data starts a new checksum. It is needed in each iteration because
        // crc outlives the loop and the calls with false carry on from its last value.
        uint32_t a = crc.CrcCompute(nullptr, 0, true);
        for (size_t done = 0; done < size; done += piece)
            a = crc.CrcCompute(data.data() + done, static_cast<uint32_t>(std::min(piece, size - done)), false);
        benchmark::DoNotOptimize(a);
        auto t1 = clock::now();
        uLong b = crc32(0L, Z_NULL, 0);
        for (size_t done = 0; done < size; done += piece)
            b = crc32(b, data.data() + done, static_cast<uInt>(std::min(piece, size - done)));
        benchmark::DoNotOptimize(b);
        auto t2 = clock::now();
        // The comparison comes after t2, so it is in neither library's time.
        if (a != b) {
            state.SkipWithError("CRC differs from zlib");
            break;
        }
        ours += t1 - t0;
        zlib += t2 - t1;
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(size);
    const double oursRate = bytes / std::chrono::duration<double>(ours).count();
    const double zlibRate = bytes / std::chrono::duration<double>(zlib).count();
    state.counters["ccrc32_MBps"] = oursRate / 1e6;
    state.counters["zlib_MBps"] = zlibRate / 1e6;
    state.counters["ccrc32_to_zlib"] = oursRate / zlibRate;
}

void BM_MD5(benchmark::State& state)
{
    const auto& data = buffer(static_cast<size_t>(state.range(0)));
    // Copied before the loop so that the copy is not timed; constructing the MD5 object and taking
    // its digest both are.
    const std::string text(data.begin(), data.end());
    for (auto _ : state) {
        MD5 md5(text);
        benchmark::DoNotOptimize(md5.getDigest());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_Crc32VsZlib)->Args({4096, 0})->Args({1 << 20, 0})->Args({1 << 20, 4096})->Args({1 << 20, 1000});
BENCHMARK(BM_MD5)->Arg(4096)->Arg(1 << 20);
