// The front panel's logo conversion: the BMP reader's Load of an 8-bit
// 1920 x 1080 picture with its RGB565 conversion, beside a plain read of
// the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "upgrade/Bitmap.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Appends the low bytes of value, least significant first, which is the order BMP header fields
// use: put(file, 1078, 4) adds 36 04 00 00.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

struct SPicture {
    SPicture()
    {
        path = std::string(std::getenv("HOME")) + "/logo.bmp";
        const uint32_t pixels = kWidth * kHeight;  // rows of 1920 bytes need no padding
        // File header, info header and 256 four-byte palette entries put the first pixel at byte
        // 1078.
        const uint32_t offset = 14 + 40 + 256 * 4;
        std::vector<uint8_t> file = {'B', 'M'};
        put(file, offset + pixels, 4);
        put(file, 0, 4);
        put(file, offset, 4);
        for (uint32_t v : {40u, static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight)}) {
            put(file, v, 4);
        }
        put(file, 1, 2);
        put(file, 8, 2);
        // Uncompressed, the pixel data's size, 2835 pixels per metre both ways (72 dpi), 256
        // colours used, and 0 for all of them important.
        for (uint32_t v : {0u, pixels, 2835u, 2835u, 256u, 0u}) {
            put(file, v, 4);
        }
        for (int i = 0; i < 256; ++i) {
            // Blue, green, red and a reserved byte. The cast wraps the third value, so entry 100
            // is 100, 155, 44.
            file.insert(file.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>(i * 3), 0});
        }
        for (uint32_t i = 0; i < pixels; ++i) {
            file.push_back(static_cast<uint8_t>((i % kWidth) ^ (i / kWidth)));
        }
        size = file.size();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    std::string path;
    size_t size = 0;
};

// home is declared first, so its constructor has run by the time SPicture reads HOME. Both are
// built once, on the first call, which each benchmark makes before its timed loop.
const SPicture& picture()
{
    static CBenchHome home;
    static SPicture instance;
    return instance;
}

void BM_LoadAndConvert(benchmark::State& state)
{
    const SPicture& p = picture();
    // Two bytes per RGB565 pixel, 4,147,200 in all, allocated once so that the loop doesn't time
    // it.
    std::vector<uint8_t> image(static_cast<size_t>(kWidth) * kHeight * 2);
    for (auto _ : state) {
        CBitmap bitmap;
        if (!bitmap.Load(p.path.c_str()) || !bitmap.toRgb565(image.data(), image.size())) {
            state.SkipWithError("the picture was not taken");
        }
        benchmark::DoNotOptimize(image.data());
    }
    // Counts the file's bytes, not the converted ones, so that the rate compares directly with
    // BM_PlainRead.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.size));
}
BENCHMARK(BM_LoadAndConvert)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const SPicture& p = picture();
    for (auto _ : state) {
        std::ifstream in(p.path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() != p.size) {
            state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.size));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
