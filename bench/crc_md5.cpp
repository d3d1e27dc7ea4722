// Throughput of the service's CRC-32 and MD5 beside zlib's crc32.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/Crc32.h"
#include "core/MD5.h"

namespace {

const std::vector<uint8_t>& buffer(size_t size)
{
    static std::vector<uint8_t> data;
    if (data.size() != size) {
        data.resize(size);
        std::mt19937 gen(1);
        for (auto& b : data)
            b = static_cast<uint8_t>(gen());
    }
    return data;
}

void BM_CCrc32(benchmark::State& state)
{
    const auto& data = buffer(static_cast<size_t>(state.range(0)));
    CCrc32 crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.CrcCompute(data.data(), static_cast<uint32_t>(data.size()), true));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const auto& data = buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MD5(benchmark::State& state)
{
    const auto& data = buffer(static_cast<size_t>(state.range(0)));
    const std::string text(data.begin(), data.end());
    for (auto _ : state) {
        MD5 md5(text);
        benchmark::DoNotOptimize(md5.getDigest());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_CCrc32)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MD5)->Arg(4096)->Arg(1 << 20);
