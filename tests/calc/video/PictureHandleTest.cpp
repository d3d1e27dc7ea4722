/*
 * Checks that CVipsPictureHandle packs three-byte pixels into its three output layouts correctly,
 * however the rows are shared among workers. picture() makes a repeatable source, reference()
 * packs it pixel by pixel through packPixel, and the tests compare the handle's bytes with that.
 * Output buffers start out as 0xEE, so bytes left unwritten show up. FailingStartHandle refuses
 * worker starts to force the path where the remaining rows still have to be packed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "calc/VipsPictureHandle.h"

namespace {

std::vector<uint8_t> picture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> src(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < src.size(); ++i) {
        // i x 37 alone repeats after 256 bytes; adding i / 251 shifts the pattern along, so rows
        // read from a wrong offset give different bytes.
        src[i] = static_cast<uint8_t>(i * 37 + i / 251);
    }
    return src;
}

// Straightforward packing of one pixel, as the FPGA reads it.
void packPixel(const uint8_t* c, uint8_t mode, uint8_t* d) {
    if (mode == 0) {
        d[0] = c[2];
        d[1] = c[1];
        d[2] = c[0];
    } else if (mode == 1) {
        auto t = [](uint8_t v) { return static_cast<uint64_t>(v / 255.0 * 1023.0); };
        const uint64_t w = t(c[2]) | t(c[1]) << 10 | t(c[0]) << 20;
        for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(w >> (8 * i));
    } else if (mode == 2) {
        // The result is 64 bits wide because three 12-bit components take 36 bits; the top four
        // end up in the fifth byte.
        auto t = [](uint8_t v) { return static_cast<uint64_t>(v / 255.0 * 4095.0); };
        const uint64_t w = t(c[2]) | t(c[1]) << 12 | t(c[0]) << 24;
        for (int i = 0; i < 5; ++i) d[i] = static_cast<uint8_t>(w >> (8 * i));
    }
}

std::vector<uint8_t> reference(const std::vector<uint8_t>& src, uint8_t mode, int bytes) {
    const size_t pixels = src.size() / 3;
    std::vector<uint8_t> out(pixels * bytes, 0xEE);
    for (size_t p = 0; p < pixels; ++p) {
        packPixel(&src[p * 3], mode, &out[p * bytes]);
    }
    return out;
}

TEST(PixelPacking, SinglePixels) {
    struct Case {
        uint8_t mode;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // 513 is 0x201 and 2055 is 0x807. In mode 2 a first component of 128 becomes 0x807 << 24,
    // stored low byte first as 00 00 00 07 08.
    const Case cases[] = {
        {0, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {1, {255, 255, 255}, {0xFF, 0xFF, 0xFF, 0x3F}},
        {2, {255, 255, 255}, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        // 128 gives 513 (10 bits) and 2055 (12 bits).
        {1, {0, 0, 128}, {0x01, 0x02, 0x00, 0x00}},
        {1, {128, 0, 0}, {0x00, 0x00, 0x10, 0x20}},
        {2, {0, 128, 0}, {0x00, 0x70, 0x80, 0x00, 0x00}},
        {2, {128, 0, 0}, {0x00, 0x00, 0x00, 0x07, 0x08}},
    };
    CVipsPictureHandle handle;
    for (const Case& c : cases) {
        std::vector<uint8_t> in = c.in;
        std::vector<uint8_t> out(c.out.size(), 0xEE);
        EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), 1, 1, out.data(), c.mode));
        EXPECT_EQ(out, c.out) << "mode " << int(c.mode);
    }
}

TEST(PixelPacking, WholePicturesMatchPlainLoop) {
    struct Size {
        uint32_t width, height;
    };
    // Row counts of 1, 7, 8, 9 and 1081 (8 x 135 + 1) leave uneven shares when the rows are
    // divided among eight workers.
    const Size sizes[] = {{7, 1}, {5, 7}, {13, 8}, {17, 1081}, {64, 9}};
    CVipsPictureHandle handle;
    for (const Size& s : sizes) {
        const std::vector<uint8_t> src = picture(s.width, s.height);
        for (uint8_t mode = 0; mode < 3; ++mode) {
            const int bytes = CVipsPictureHandle::BytesPerPixel(mode);
            // The handle works on its own copy, so src stays the untouched input for reference().
            std::vector<uint8_t> in = src;
            std::vector<uint8_t> out(src.size() / 3 * bytes, 0xEE);
            EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), s.width, s.height, out.data(),
                                                         mode));
            EXPECT_EQ(out, reference(src, mode, bytes))
                << s.width << "x" << s.height << " mode " << int(mode);
        }
    }
}

TEST(PixelPacking, UnknownModeWritesNothing) {
    CVipsPictureHandle handle;
    std::vector<uint8_t> in = picture(4, 9);
    // Five bytes per pixel is the widest layout, so a stray write in one of the known layouts
    // would still land inside the buffer and be seen.
    std::vector<uint8_t> out(4 * 9 * 5, 0xEE);
    EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), 4, 9, out.data(), 3));
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xEE));
}

TEST(PixelPacking, RowRangeNumbersFromFirstPixel) {
    CVipsPictureHandle handle;
    std::vector<uint8_t> in = picture(3, 4);
    std::vector<uint8_t> out(3 * 4 * 4, 0xEE);
    // Rows 2 up to 4 of a picture 3 wide begin at pixel 6. Both pointers are to the whole picture,
    // so the first 6 x 4 = 24 output bytes must stay 0xEE.
    EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), 3, 6, 2, 4, out.data(), 1));
    const std::vector<uint8_t> all = reference(in, 1, 4);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 24, std::vector<uint8_t>(24, 0xEE).begin()));
    EXPECT_TRUE(std::equal(out.begin() + 24, out.end(), all.begin() + 24));
    // An empty row range, 2 to 2, counts as success.
    EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), 3, 0, 2, 2, out.data(), 1));
}

// A handle whose workers stop starting after the given count.
class FailingStartHandle : public CVipsPictureHandle {
public:
    explicit FailingStartHandle(int allowed) : allowed_(allowed) {}
    std::atomic<int> attempts{0};

protected:
    bool StartWorker(std::thread& thread, std::function<void()> job) override {
        // The counter rises on refused calls too: with 3 allowed, the calls that see 0, 1 and 2
        // start a thread, and the one that sees 3 is refused and leaves attempts at 4.
        if (attempts++ >= allowed_) {
            return false;
        }
        return CVipsPictureHandle::StartWorker(thread, std::move(job));
    }

private:
    int allowed_;
};

TEST(PixelPacking, WorkersThatCannotStartArePackedByCaller) {
    const std::vector<uint8_t> src = picture(11, 83);
    for (int allowed : {0, 1, 3, 7}) {
        FailingStartHandle handle(allowed);
        std::vector<uint8_t> in = src;
        std::vector<uint8_t> out(src.size() / 3 * 5, 0xEE);
        EXPECT_TRUE(handle.MultiThreadingReadPicData(in.data(), 11, 83, out.data(), 2));
        EXPECT_EQ(out, reference(src, 2, 5)) << allowed << " workers started";
        // One more than allowed means that no start is tried after the first refusal. The case of
        // 7 also shows that 83 rows ask for at least eight workers.
        EXPECT_EQ(handle.attempts, allowed + 1);
    }
}

TEST(PixelPacking, FileOperationsAreEmpty) {
    CVipsPictureHandle handle;
    CAbsPictureHandle& abs = handle;
    EXPECT_TRUE(abs.ScaleProcess("a.png", "b.png", 10, 10));
    EXPECT_EQ(abs.GetPicData("a.png"), nullptr);
    EXPECT_EQ(abs.GetPictureWidth("a.png"), 0);
    EXPECT_EQ(abs.GetPictureHeight("a.png"), 0);
    EXPECT_TRUE(abs.ReleasePicImage());
}

}  // namespace
