// Fuzz target: random BMP files through the bitmap reader and the logo's
// RGB565 conversion. A picture taken holds |width| x |height| pixels within
// the reader's limits, converts into a buffer of exactly its size and
// leaves a buffer one byte short untouched. Pictures of more than a million
// pixels that read no rows (RLE8 and the compressions not decoded) are
// skipped so that each run stays short: their buffer is only allocated.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "upgrade/Bitmap.h"

namespace {

const std::string& scratchFile()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/bexon-fuzz-bitmap-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        spdlog::set_level(spdlog::level::off);
        std::atexit([] { std::remove(scratchFile().c_str()); });
        return std::string(pattern);
    }();
    return path;
}

uint32_t u32At(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24); }

bool claimsAHugeUnreadPicture(const uint8_t* data, size_t size)
{
    if (size < 34) {
        return false;
    }
    const auto side = [](uint32_t v) {
        const int64_t s = static_cast<int32_t>(v);
        return static_cast<uint64_t>(s < 0 ? -s : s);
    };
    const uint32_t compression = u32At(data + 30);
    return compression != 0 && compression != 3 && side(u32At(data + 18)) * side(u32At(data + 22)) > (1u << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (claimsAHugeUnreadPicture(data, size)) {
        return 0;
    }
    const std::string& path = scratchFile();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, out) != size) {
        std::abort();
    }
    std::fclose(out);

    CBitmap bitmap;
    if (!bitmap.Load(path.c_str())) {
        if (bitmap.pixelCount() != 0 || !bitmap.pixels().empty()) {
            std::abort();
        }
        return 0;
    }
    const uint64_t w = bitmap.absWidth();
    const uint64_t h = bitmap.absHeight();
    if (w == 0 || h == 0 || w > CBitmap::kMaxSide || h > CBitmap::kMaxSide || w * h > CBitmap::kMaxPixels ||
        bitmap.pixelCount() != w * h || bitmap.pixels().size() != w * h * 4) {
        std::abort();
    }
    std::vector<uint8_t> image(static_cast<size_t>(w * h * 2), 0xA5);
    if (!bitmap.toRgb565(image.data(), image.size())) {
        std::abort();
    }
    std::vector<uint8_t> shorter(image.size() - 1, 0x5A);
    if (bitmap.toRgb565(shorter.data(), shorter.size())) {
        std::abort();
    }
    for (uint8_t b : shorter) {
        if (b != 0x5A) {
            std::abort();
        }
    }
    return 0;
}
