#pragma once
// Little BMP files for the bitmap reader and logo tests.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bmptest {

using Bytes = std::vector<uint8_t>;

inline void put(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

struct SBmp {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    Bytes palette;  // 4 bytes an entry: blue, green, red, reserved
    Bytes masks;    // bit-field masks after the 40-byte info header
    Bytes pixels;   // rows as stored, padding included
};

// The file: 14-byte header, 40-byte info header, masks, palette, pixels.
inline Bytes file(const SBmp& b)
{
    Bytes info;
    put(info, 40, 4);
    put(info, static_cast<uint32_t>(b.width), 4);
    put(info, static_cast<uint32_t>(b.height), 4);
    put(info, 1, 2);
    put(info, b.bits, 2);
    put(info, b.compression, 4);
    put(info, b.pixels.size(), 4);
    put(info, 2835, 4);
    put(info, 2835, 4);
    put(info, b.colorsUsed, 4);
    put(info, 0, 4);
    info.insert(info.end(), b.masks.begin(), b.masks.end());
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + b.palette.size());
    Bytes out = {'B', 'M'};
    put(out, offset + b.pixels.size(), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), b.palette.begin(), b.palette.end());
    out.insert(out.end(), b.pixels.begin(), b.pixels.end());
    return out;
}

// Pads a row to a multiple of four bytes.
inline Bytes row(Bytes bytes)
{
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

inline Bytes cat(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The 2 x 2 picture of the logo tests: top row red, green; bottom row
// blue, white; 24-bit, stored bottom row first.
inline Bytes twoByTwo()
{
    SBmp b;
    b.width = 2;
    b.height = 2;
    b.pixels = cat(row({0xFF, 0, 0, 0xFF, 0xFF, 0xFF}), row({0, 0, 0xFF, 0, 0xFF, 0}));
    return file(b);
}

inline void write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bmptest
