#include "upgrade/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

#include <spdlog/spdlog.h>

namespace {

constexpr uint16_t kBmpMark = 0x4D42;  // "BM"
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kBitFields = 3;

uint64_t magnitude(int32_t v) { return v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v); }

// (value & mask) moved down to the mask's lowest bit and scaled to 8 bits.
uint8_t maskChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    const int low = std::countr_zero(mask);
    const int span = 32 - std::countl_zero(mask) - low;
    uint32_t c = (value & mask) >> low;
    if (span > 8) {
        c >>= span - 8;
    } else if (span < 8) {
        c <<= 8 - span;
    }
    return static_cast<uint8_t>(c & 0xFF);
}

}  // namespace

void CBitmap::clear()
{
    m_header.fill(0);
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_palette.clear();
    m_pixelCount = 0;
    m_paletteCount = 0;
    m_absWidth = 0;
    m_absHeight = 0;
}

bool CBitmap::Load(const char* path)
{
    clear();
    if (path == nullptr) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> file(static_cast<size_t>(end));
    in.read(reinterpret_cast<char*>(file.data()), end);
    if (in.gcount() != end) {
        return false;
    }
    const uint64_t size = file.size();
    if (size < kFileHeaderSize || static_cast<uint16_t>(file[0] | (file[1] << 8)) != kBmpMark) {
        return false;
    }
    std::memcpy(m_header.data(), file.data(), kFileHeaderSize);
    std::memcpy(m_header.data() + kFileHeaderSize, file.data() + kFileHeaderSize,
                std::min<uint64_t>(kInfoHeaderSize, size - kFileHeaderSize));

    const uint64_t w = magnitude(width());
    const uint64_t h = magnitude(height());
    const auto refuse = [this, path](const char* why) {
        spdlog::warn("CBitmap::Load {}: {}", path, why);
        clear();
        return false;
    };
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        return refuse("width or height out of range");
    }
    if (w * h > kMaxPixels) {
        return refuse("too many pixels");
    }

    switch (bitCount()) {
    case 1:
        m_paletteCount = 2;
        break;
    case 4:
        m_paletteCount = 16;
        break;
    case 8:
        m_paletteCount = 256;
        break;
    default:
        m_paletteCount = 0;
        break;
    }
    const uint64_t paletteAt = kFileHeaderSize + static_cast<uint64_t>(u32(kFileHeaderSize));
    const uint64_t paletteBytes = static_cast<uint64_t>(m_paletteCount) * 4;
    if (paletteAt + paletteBytes > size) {
        return refuse("palette passes the end of the file");
    }
    m_palette.assign(file.begin() + static_cast<std::ptrdiff_t>(paletteAt),
                     file.begin() + static_cast<std::ptrdiff_t>(paletteAt + paletteBytes));

    const uint64_t rowLength = ((static_cast<uint64_t>(bitCount()) * w + 31) / 32) * 4;
    const uint64_t pixelsAt = u32(10);
    const bool rows = compression() == kUncompressed || compression() == kBitFields;
    if (rows && (pixelsAt > size || rowLength * h > size - pixelsAt)) {
        return refuse("rows pass the end of the file");
    }
    m_absWidth = static_cast<uint32_t>(w);
    m_absHeight = static_cast<uint32_t>(h);
    m_pixelCount = static_cast<uint32_t>(w * h);
    m_pixels.assign(static_cast<size_t>(m_pixelCount) * 4, 0);

    switch (compression()) {
    case kUncompressed:
    case kBitFields:
        if (compression() == kUncompressed) {
            decodeRows(file.data() + pixelsAt, rowLength);
        } else {
            decodeBitFields(file.data() + pixelsAt, rowLength);
        }
        break;
    case kRle8:
        decodeRle8(file, pixelsAt);
        break;
    default:
        break;  // not decoded: the pixels stay black
    }
    return true;
}

void CBitmap::setFromPalette(uint64_t row, uint64_t column, uint32_t index)
{
    uint8_t* p = m_pixels.data() + (row * m_absWidth + column) * 4;
    if (index >= m_paletteCount) {
        std::memset(p, 0, 4);
        return;
    }
    const uint8_t* entry = m_palette.data() + static_cast<size_t>(index) * 4;
    p[0] = entry[2];
    p[1] = entry[1];
    p[2] = entry[0];
    p[3] = entry[3];
}

void CBitmap::decodeRows(const uint8_t* rows, uint64_t rowLength)
{
    const uint16_t bits = bitCount();
    for (uint64_t r = 0; r < m_absHeight; ++r) {
        const uint8_t* src = rows + r * rowLength;
        uint8_t* dst = m_pixels.data() + r * m_absWidth * 4;
        for (uint64_t x = 0; x < m_absWidth; ++x) {
            uint8_t* p = dst + x * 4;
            switch (bits) {
            case 1:
                setFromPalette(r, x, (src[x >> 3] >> (7 - (x & 7))) & 0x01);
                break;
            case 4:
                setFromPalette(r, x, (x & 1) != 0 ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
                break;
            case 8:
                setFromPalette(r, x, src[x]);
                break;
            case 16: {
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                p[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
                p[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
                p[2] = static_cast<uint8_t>((v << 3) & 0xF8);
                p[3] = 255;
                break;
            }
            case 24:
                p[0] = src[3 * x + 2];
                p[1] = src[3 * x + 1];
                p[2] = src[3 * x];
                p[3] = 255;
                break;
            case 32:
                p[0] = src[4 * x + 2];
                p[1] = src[4 * x + 1];
                p[2] = src[4 * x];
                p[3] = src[4 * x + 3];
                break;
            default:
                return;  // other bit counts stay black
            }
        }
    }
}

void CBitmap::decodeBitFields(const uint8_t* rows, uint64_t rowLength)
{
    const uint16_t bits = bitCount();
    if (bits != 16 && bits != 32) {
        return;  // every value reads 0: black
    }
    const uint32_t masks[4] = {u32(54), u32(58), u32(62), u32(66)};
    for (uint64_t r = 0; r < m_absHeight; ++r) {
        const uint8_t* src = rows + r * rowLength;
        uint8_t* dst = m_pixels.data() + r * m_absWidth * 4;
        for (uint64_t x = 0; x < m_absWidth; ++x) {
            uint32_t v = 0;
            if (bits == 16) {
                v = src[2 * x] | (src[2 * x + 1] << 8);
            } else {
                v = static_cast<uint32_t>(src[4 * x]) | (static_cast<uint32_t>(src[4 * x + 1]) << 8) |
                    (static_cast<uint32_t>(src[4 * x + 2]) << 16) | (static_cast<uint32_t>(src[4 * x + 3]) << 24);
            }
            for (int c = 0; c < 4; ++c) {
                dst[x * 4 + c] = maskChannel(v, masks[c]);
            }
        }
    }
}

void CBitmap::decodeRle8(const std::vector<uint8_t>& file, uint64_t from)
{
    const uint64_t size = file.size();
    uint64_t at = from;
    uint64_t row = 0;
    uint64_t column = 0;
    const auto inside = [this](uint64_t r, uint64_t c) { return r < m_absHeight && c < m_absWidth; };
    while (at + 2 <= size) {
        const uint8_t count = file[at];
        const uint8_t value = file[at + 1];
        at += 2;
        if (count > 0) {
            if (row < m_absHeight) {
                const uint64_t end = std::min<uint64_t>(column + count, m_absWidth);
                for (uint64_t c = column; c < end; ++c) {
                    setFromPalette(row, c, value);
                }
            }
            column += count;
            continue;
        }
        switch (value) {
        case 0:  // end of row
            ++row;
            column = 0;
            break;
        case 1:  // end of bitmap
            return;
        case 2:  // move
            if (at + 2 > size) {
                return;
            }
            column += file[at];
            row += file[at + 1];
            at += 2;
            break;
        default:  // value literal indexes
            for (uint8_t k = 0; k < value && at < size; ++k, ++at, ++column) {
                if (inside(row, column)) {
                    setFromPalette(row, column, file[at]);
                }
            }
            if ((at & 1) != 0) {
                ++at;
            }
            break;
        }
    }
}

bool CBitmap::toRgb565(uint8_t* out, uint64_t outLength) const
{
    const uint64_t need = static_cast<uint64_t>(m_absWidth) * m_absHeight * 2;
    if (out == nullptr || need > outLength) {
        return false;
    }
    uint8_t* dst = out;
    for (uint64_t r = 0; r < m_absHeight; ++r) {
        const uint8_t* src = m_pixels.data() + (m_absHeight - 1 - r) * m_absWidth * 4;
        for (uint64_t x = 0; x < m_absWidth; ++x, src += 4, dst += 2) {
            dst[0] = static_cast<uint8_t>((src[0] & 0xF8) | (src[1] >> 5));
            dst[1] = static_cast<uint8_t>(((src[1] << 3) & 0xE0) | (src[2] >> 3));
        }
    }
    return true;
}
