#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reader of Windows BMP files: 1-, 4- and 8-bit palette pictures, 16-bit
// (5-5-5), 24- and 32-bit ones, uncompressed, RLE8 or with bit fields.
// Pixels are kept as red, green, blue, alpha, rows in file order.
//
// Refused (Load false, nothing kept): a file without the "BM" mark, a width
// or height of 0 or above kMaxSide, more than kMaxPixels pixels, a palette
// or uncompressed or bit-field rows that pass the file's end.
class CBitmap {
public:
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr size_t kInfoHeaderSize = 108;
    static constexpr uint32_t kMaxSide = 65535;
    // What a 1-bit file under the logo's 2,880,000-byte limit holds.
    static constexpr uint64_t kMaxPixels = 23040000;

    CBitmap() = default;
    ~CBitmap() = default;

    bool Load(const char* path);

    int32_t width() const { return i32(18); }
    int32_t height() const { return i32(22); }
    uint16_t bitCount() const { return static_cast<uint16_t>(m_header[28] | (m_header[29] << 8)); }
    uint32_t compression() const { return u32(30); }
    // |width| and |height| of a loaded picture, 0 otherwise.
    uint32_t absWidth() const { return m_absWidth; }
    uint32_t absHeight() const { return m_absHeight; }
    uint32_t pixelCount() const { return m_pixelCount; }
    uint32_t paletteCount() const { return m_paletteCount; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    const std::array<uint8_t, kFileHeaderSize + kInfoHeaderSize>& header() const { return m_header; }

    // The picture as 16-bit RGB565, high byte first, top row first: the
    // rows in reverse file order. False, out unchanged, when out is null or
    // shorter than |width| x |height| x 2.
    bool toRgb565(uint8_t* out, uint64_t outLength) const;

private:
    void clear();
    uint32_t u32(size_t at) const
    {
        return static_cast<uint32_t>(m_header[at]) | (static_cast<uint32_t>(m_header[at + 1]) << 8) |
               (static_cast<uint32_t>(m_header[at + 2]) << 16) | (static_cast<uint32_t>(m_header[at + 3]) << 24);
    }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    // Sets one pixel from palette entry index; black past the palette.
    void setFromPalette(uint64_t row, uint64_t column, uint32_t index);
    void decodeRows(const uint8_t* rows, uint64_t rowLength);
    void decodeBitFields(const uint8_t* rows, uint64_t rowLength);
    void decodeRle8(const std::vector<uint8_t>& file, uint64_t from);

    std::array<uint8_t, kFileHeaderSize + kInfoHeaderSize> m_header{};
    std::vector<uint8_t> m_pixels;
    uint32_t m_pixelCount = 0;
    uint32_t m_paletteCount = 0;
    std::vector<uint8_t> m_palette;
    uint32_t m_absWidth = 0;
    uint32_t m_absHeight = 0;
};
