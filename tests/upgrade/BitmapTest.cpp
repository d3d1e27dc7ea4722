// The BMP reader: the formats it decodes, the files it refuses, and the
// RGB565 conversion of the front panel's logo.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "upgrade/Bitmap.h"

namespace {

using namespace bmptest;

std::string pathOf(const std::string& name) { return (TestHome::path() / name).string(); }

std::string hex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += buf;
        if (i % 2 == 1 && i + 1 < bytes.size()) {
            out += ' ';
        }
    }
    return out;
}

// One RGB565 pixel as the front panel takes it, high byte first.
std::string px(uint8_t r, uint8_t g, uint8_t b)
{
    const Bytes two = {static_cast<uint8_t>((r & 0xF8) | (g >> 5)),
                       static_cast<uint8_t>(((g << 3) & 0xE0) | (b >> 3))};
    return hex(two);
}

std::string join(const std::vector<std::string>& pixels)
{
    std::string out;
    for (const std::string& p : pixels) {
        out += (out.empty() ? "" : " ") + p;
    }
    return out;
}

// Palette entry i: blue i, green i, red 255 - i.
Bytes rampPalette(int entries)
{
    Bytes out;
    for (int i = 0; i < entries; ++i) {
        out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0});
    }
    return out;
}
std::string ramp(int i) { return px(static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)); }
const std::string kBlack = "0000";
const std::string kWhite = "ffff";

struct SDecodeCase {
    const char* name;
    Bytes file;
    uint32_t width;
    uint32_t height;
    std::string rgb565;  // top row first
};

std::vector<SDecodeCase> decodeCases()
{
    std::vector<SDecodeCase> cases;
    cases.push_back({"24-bit bottom-up 2 x 2", twoByTwo(), 2, 2, "f800 07e0 001f ffff"});
    {
        SBmp b;
        b.width = 2;
        b.height = -2;  // top-down: still reversed
        b.pixels = cat(row({0, 0, 0xFF, 0, 0xFF, 0}), row({0xFF, 0, 0, 0xFF, 0xFF, 0xFF}));
        cases.push_back({"24-bit top-down", file(b), 2, 2, "001f ffff f800 07e0"});
    }
    {
        SBmp b;
        b.bits = 8;
        b.colorsUsed = 16;  // not consulted: 256 entries are read
        b.palette = rampPalette(256);
        b.pixels = row({200});
        cases.push_back({"8-bit, colours used 16", file(b), 1, 1, ramp(200)});
    }
    {
        SBmp b;
        b.width = 33;
        b.height = 2;
        b.bits = 1;
        b.palette = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
        // Rows of 8 bytes: the bottom one pixels 0 and 32 white, the top one pixel 1.
        b.pixels = {0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0};
        std::vector<std::string> top(33, kBlack);
        std::vector<std::string> bottom(33, kBlack);
        top[1] = kWhite;
        bottom[0] = kWhite;
        bottom[32] = kWhite;
        top.insert(top.end(), bottom.begin(), bottom.end());
        cases.push_back({"1-bit, 33 wide", file(b), 33, 2, join(top)});
    }
    {
        SBmp b;
        b.width = 3;
        b.bits = 4;
        b.palette = rampPalette(16);
        b.pixels = row({0x12, 0x30});
        cases.push_back({"4-bit, high nibble first", file(b), 3, 1, join({ramp(1), ramp(2), ramp(3)})});
    }
    {
        SBmp b;
        b.width = 3;
        b.bits = 16;
        b.pixels = row({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00});
        cases.push_back({"16-bit 5-5-5", file(b), 3, 1, join({px(0xF8, 0, 0), px(0, 0xF8, 0), px(0, 0, 0xF8)})});
    }
    {
        SBmp b;
        b.bits = 32;
        b.pixels = {0x30, 0x20, 0x10, 0x40};
        cases.push_back({"32-bit", file(b), 1, 1, px(0x10, 0x20, 0x30)});
    }
    {
        SBmp b;
        b.width = 3;
        b.bits = 16;
        b.compression = 3;
        b.masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};  // 5-6-5
        b.pixels = row({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00});
        cases.push_back({"bit fields 5-6-5", file(b), 3, 1, join({px(0xF8, 0, 0), px(0, 0xFC, 0), px(0, 0, 0xF8)})});
    }
    {
        SBmp b;
        b.width = 4;
        b.height = 3;
        b.bits = 8;
        b.compression = 1;
        b.palette = rampPalette(256);
        // Run of 2; end of row; 3 literals and the pad byte (odd position);
        // end of row; move 2 right; run of 1; run of 3 past the row end
        // (its last two dropped); end of bitmap; a run never read.
        b.pixels = {2, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 2, 0, 1, 10, 3, 11, 0, 1, 4, 12};
        cases.push_back({"RLE8", file(b), 4, 3,
                         join({kBlack, kBlack, ramp(10), ramp(11), ramp(7), ramp(8), ramp(9), kBlack, ramp(5),
                               ramp(5), kBlack, kBlack})});
    }
    {
        SBmp b;
        b.width = 3;
        b.bits = 4;
        b.compression = 1;
        b.palette = rampPalette(16);
        b.pixels = {1, 3, 2, 20, 0, 1};  // index 20 lies past the 16 entries
        cases.push_back({"RLE8 index past the palette", file(b), 3, 1, join({ramp(3), kBlack, kBlack})});
    }
    {
        SBmp b;
        b.width = 2;
        b.bits = 4;
        b.compression = 2;  // RLE4: not decoded
        b.palette = rampPalette(16);
        b.pixels = {2, 0x11, 0, 1};
        cases.push_back({"other compression", file(b), 2, 1, join({kBlack, kBlack})});
    }
    return cases;
}

TEST(Bitmap, DecodesEachFormat)
{
    for (const SDecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf("decode.bmp");
        write(path, c.file);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Load(path.c_str()));
        EXPECT_EQ(bitmap.absWidth(), c.width);
        EXPECT_EQ(bitmap.absHeight(), c.height);
        EXPECT_EQ(bitmap.pixelCount(), c.width * c.height);
        Bytes out(c.width * c.height * 2, 0xEE);
        ASSERT_TRUE(bitmap.toRgb565(out.data(), out.size()));
        EXPECT_EQ(hex(out), c.rgb565);
    }
}

TEST(Bitmap, ChannelsAndAlpha)
{
    SBmp b;
    b.width = 2;
    b.bits = 32;
    b.pixels = {0x30, 0x20, 0x10, 0x40, 1, 2, 3, 4};
    const std::string path = pathOf("alpha.bmp");
    write(path, file(b));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path.c_str()));
    EXPECT_EQ(bitmap.pixels(), (Bytes{0x10, 0x20, 0x30, 0x40, 3, 2, 1, 4}));
    EXPECT_EQ(bitmap.paletteCount(), 0u);

    write(path, twoByTwo());
    ASSERT_TRUE(bitmap.Load(path.c_str()));
    EXPECT_EQ(bitmap.pixels()[3], 255) << "24-bit pixels are opaque";
    Bytes tooShort(7, 0x11);
    EXPECT_FALSE(bitmap.toRgb565(tooShort.data(), tooShort.size()));
    EXPECT_EQ(tooShort, Bytes(7, 0x11)) << "a short buffer is left as it was";
    EXPECT_FALSE(bitmap.toRgb565(nullptr, 8));
}

TEST(Bitmap, RefusesWhatItCannotHold)
{
    const auto claim = [](int32_t w, int32_t h, uint16_t bits, size_t pixelBytes) {
        SBmp b;
        b.width = w;
        b.height = h;
        b.bits = bits;
        b.pixels = Bytes(pixelBytes, 0x11);
        return file(b);
    };
    Bytes hundred = claim(65536, 65536, 24, 0);
    hundred.resize(100, 0);
    Bytes noPalette = claim(2, 2, 8, 0);
    const char* kRange = "width or height out of range";
    const char* kRows = "rows pass the end of the file";
    const struct {
        const char* name;
        Bytes file;
        const char* why;  // the reader's warning; none for a file that is no BMP
    } cases[] = {
        {"a PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, nullptr},
        {"five bytes", {'B', 'M', 0, 0, 0}, nullptr},
        {"width 0", claim(0, 2, 24, 16), kRange},
        {"height 0", claim(2, 0, 24, 16), kRange},
        {"100 bytes claiming 65536 x 65536", hundred, kRange},
        {"height -65536", claim(2, -65536, 24, 16), kRange},
        {"more than 23,040,000 pixels", claim(4801, 4800, 24, 0), "too many pixels"},
        {"rows past the end", claim(64, 64, 24, 100), kRows},
        {"bit-field rows past the end", [] {
             SBmp b;
             b.width = 8;
             b.height = 8;
             b.bits = 32;
             b.compression = 3;
             b.masks = Bytes(12, 0xFF);
             b.pixels = Bytes(40, 0);
             return file(b);
         }(), kRows},
        {"palette past the end", noPalette, "palette passes the end of the file"},
    };
    const std::string path = pathOf("refused.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, c.file);
        CBitmap bitmap;
        LogCapture log;
        EXPECT_FALSE(bitmap.Load(path.c_str()));
        EXPECT_EQ(log.count("CBitmap::Load"), c.why != nullptr ? 1u : 0u);
        if (c.why != nullptr) {
            EXPECT_EQ(log.count(c.why), 1u);
        }
        EXPECT_EQ(bitmap.pixelCount(), 0u);
        EXPECT_TRUE(bitmap.pixels().empty());
        EXPECT_EQ(bitmap.absWidth(), 0u);
    }
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(pathOf("missing.bmp").c_str()));
    EXPECT_FALSE(bitmap.Load(nullptr));
}

}  // namespace
