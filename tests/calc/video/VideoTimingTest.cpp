/*
 * Checks how display timings and pixel clocks are derived and how they reach the EDID fields.
 * CalVideoTiming takes one of three ways, chosen by the mode word: blanking computed by
 * CalCVTtiming, a timing given by the user, or the first descriptor of a supplied EDID.
 * VideoProcessorProtocolToEDIDProtocol maps the same settings onto protocol fields. The pixel
 * clock is the product of both totals and the frame rate, saturated at 32 bits, and much of the
 * expected data follows from that product.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "calc/VideoTiming.h"

namespace {

struct CvtCase {
    int width;
    int height;
    float rate;
    int reduced;
    int roundTo4;
    uint16_t hBlank;
    uint16_t hFrontPorch;
    uint16_t hSync;
    uint16_t vBlank;
    uint8_t vSync;
    uint32_t pixelClock;
    uint8_t polarity;
};

class CvtTiming : public ::testing::TestWithParam<CvtCase> {};

TEST_P(CvtTiming, MatchesWorkedValues) {
    const CvtCase& c = GetParam();
    tagSBlankTiming t;
    // Values unlike those of the cases, so that a write to the active size or the rate would be
    // noticed below.
    t.hActive = 11;
    t.vActive = 22;
    t.frameRate = 33.0f;
    CalCVTtiming(c.width, c.height, c.rate, 0, c.reduced, 0, &t, c.roundTo4);
    EXPECT_EQ(t.hBlank, c.hBlank);
    EXPECT_EQ(t.hFrontPorch, c.hFrontPorch);
    EXPECT_EQ(t.hSync, c.hSync);
    EXPECT_EQ(t.vBlank, c.vBlank);
    EXPECT_EQ(t.vFrontPorch, 3);
    EXPECT_EQ(t.vSync, c.vSync);
    EXPECT_EQ(t.pixelClock, c.pixelClock);
    EXPECT_EQ(t.polarity, c.polarity);
    // Active size and rate are left as they were.
    EXPECT_EQ(t.hActive, 11);
    EXPECT_EQ(t.vActive, 22);
    EXPECT_EQ(t.frameRate, 33.0f);
}

// Worked by hand for the first row: (1920 + 160) x (1080 + 31) x 60 = 2080 x 1111 x 60 =
// 138652800. With rounding, 1366 + 160 = 1526 goes up to 1528, the next multiple of 4, so the
// blanking becomes 162. In the 0.5 Hz row the exact result is 2153285015; the expected 2153285120
// is the nearest float.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CvtTiming,
    ::testing::Values(
        CvtCase{1920, 1080, 60.0f, 1, 0, 160, 48, 32, 31, 5, 138652800u, 1},
        CvtCase{1920, 1080, 60.0f, 1, 1, 160, 48, 32, 31, 5, 138652800u, 1},
        CvtCase{1920, 1080, 60.0f, 0, 0, 656, 128, 200, 40, 5, 173107200u, 2},
        CvtCase{1366, 768, 60.0f, 1, 0, 160, 48, 32, 22, 10, 72332400u, 1},
        // Round-to-4 puts the two added pixels into the back porch.
        CvtCase{1366, 768, 60.0f, 1, 1, 162, 48, 32, 22, 10, 72427200u, 1},
        // The largest request: totals whose product passes 32 bits.
        CvtCase{65535, 65535, 0.5f, 1, 0, 160, 48, 32, 19, 10, 2153285120u, 1},
        CvtCase{65535, 65535, 60.0f, 1, 0, 160, 48, 32, 1861, 10, UINT32_MAX, 1}));

TEST(CvtTiming, AspectRatioSyncWidths) {
    struct Case {
        int width, height;
        uint8_t vSync;
    };
    // The sync width encodes the aspect ratio: 4 for 4:3, 5 for 16:9, 6 for 16:10, 7 for 5:4 and
    // 15:9, and 10 for anything else. 1366x768 is not exactly 16:9 and so gets 10.
    const Case cases[] = {{1024, 768, 4}, {1920, 1080, 5}, {1920, 1200, 6},
                          {1280, 1024, 7}, {1280, 768, 7}, {1366, 768, 10}, {1000, 1000, 10}};
    for (const Case& c : cases) {
        tagSBlankTiming t;
        CalCVTtiming(c.width, c.height, 60.0f, 0, 0, 0, &t, 0);
        EXPECT_EQ(t.vSync, c.vSync) << c.width << "x" << c.height;
    }
}

TEST(CvtTiming, ZeroRateIsRefused) {
    tagSBlankTiming t;
    // A stale value, to show that a refused request clears the blanking and does not leave the old
    // figures in place.
    t.hBlank = 99;
    CalCVTtiming(1920, 1080, 0.0f, 0, 1, 0, &t, 0);
    EXPECT_EQ(t.hBlank, 0);
    EXPECT_EQ(t.vBlank, 0);
    EXPECT_EQ(t.pixelClock, 0u);
}

TEST(PixelClock, SaturatesAbove32Bits) {
    EXPECT_EQ(PixelClockOf(100u, 60.0f), 6000u);
    // 200000000 x 60 = 12000000000 is above the 32-bit range and must not wrap.
    EXPECT_EQ(PixelClockOf(200000000u, 60.0f), UINT32_MAX);
    EXPECT_EQ(PixelClockOf(1000u, 0.0f), 0u);
}

TEST(PixelClock, TableThenCvt) {
    EXPECT_EQ(CalPixelClk(7680, 4320, 60.0f, 0), 2970000000u);
    EXPECT_EQ(CalPixelClk(5120, 2160, 50.0f, 0), 743000000u);
    // A rate slightly off 60 Hz still finds the table entry. 1920x1080 has no entry, so its clock
    // comes from the reduced blanking formula, and the last argument turns on rounding to 4.
    EXPECT_EQ(CalPixelClk(4096, 2160, 59.9995f, 0), 594000000u);
    EXPECT_EQ(CalPixelClk(1920, 1080, 60.0f, 0), 138652800u);
    EXPECT_EQ(CalPixelClk(1366, 768, 60.0f, 1), 72427200u);
    EXPECT_TRUE(IsReslutionOk(1920, 1080, 60.0f));
    EXPECT_FALSE(IsReslutionOk(3840, 2160, 60.0f));
}

// rate is in hundredths of a hertz, so 6000 stands for 60 Hz and 50 for 0.5 Hz. In mode, 0x1000
// selects a custom timing, 0x2000 a custom EDID, and 0x100 reduced blanking.
tagSVibVideoEDID settings(uint16_t rate, uint16_t w, uint16_t h, uint16_t mode) {
    tagSVibVideoEDID e;
    e.rate = rate;
    e.width = w;
    e.height = h;
    e.mode = mode;
    return e;
}

TEST(PixelClock, TotalsPast32BitsKeepTheirProduct) {
    EXPECT_EQ(PixelClockOf(65536ull * 65536ull, 0.5f), 2147483648u);
    EXPECT_EQ(PixelClockOf(65536ull * 65536ull, 1.0f), UINT32_MAX);

    // Totals of 65536 x 65536, whose product is 0 in 32 bits, at 0.5 Hz.
    tagSVibVideoEDID custom = settings(50, 65535, 65535, 0x1000);
    custom.custom.timing.hFrontPorch = 1;
    custom.custom.timing.vFrontPorch = 1;
    tagSEDIDProtocal p;
    ASSERT_EQ(VideoProcessorProtocolToEDIDProtocol(12, 1, 33, 0, 1, &custom, &p), 1);
    EXPECT_EQ(p.timing.pixelClock, 2147483648u);

    tagSBlankTiming t;
    t.vBlank = 1;
    // The blanking starts from 0 here: a total of 65535 is one short of a multiple of 4, so one
    // pixel is added.
    RoundupHBlankToMultiple4(&t, 1, 65535, 65535, 0.5f);
    EXPECT_EQ(t.hBlank, 1);
    EXPECT_EQ(t.pixelClock, 2147483648u);
}

TEST(Conversion, FieldsFromSettings) {
    struct Case {
        uint16_t portType;
        uint8_t kind;
        uint16_t mode;
        uint16_t boardType;
        uint32_t inputType;
        uint8_t extension;
        uint8_t hdmiLevel;
        uint32_t timingType;
        uint32_t bitWidth;
        uint32_t roundTo4;
    };
    // kind decides extension and hdmiLevel, and the low digit of mode decides bitWidth, where 3
    // falls back to 0. Just three bits hold the blanking kind, so 0x903 still counts as kind 1. In
    // 0x1100 the custom bit wins over reduced blanking. In these rows roundTo4 is set where board
    // 96 meets reduced blanking.
    const Case cases[] = {
        {16, 1, 0x100, 1, 1, 0, 0, 1, 0, 0},
        {17, 2, 0x101, 1, 2, 1, 0, 1, 1, 0},
        {32, 3, 0x102, 96, 2, 1, 1, 1, 2, 1},
        {36, 3, 0x000, 96, 2, 1, 1, 0, 0, 0},
        {35, 4, 0x100, 96, 2, 1, 2, 1, 0, 1},
        {33, 6, 0x100, 96, 3, 1, 1, 1, 0, 1},
        {33, 5, 0x903, 1, 3, 0, 1, 1, 0, 0},
        {18, 0, 0x100, 1, 3, 0, 0, 1, 0, 0},
        {40, 4, 0x1100, 1, 3, 1, 2, 2, 0, 0},
        // Blanking kinds 2 to 7 fall back to standard blanking.
        {17, 2, 0x200, 1, 2, 1, 0, 0, 0, 0},
        {17, 2, 0x700, 1, 2, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const tagSVibVideoEDID e = settings(6000, 1920, 1080, c.mode);
        tagSEDIDProtocal p;
        // Preset to an impossible value, so that an expected 0 proves the field was written.
        p.timingType = 77;
        ASSERT_EQ(VideoProcessorProtocolToEDIDProtocol(12, c.boardType, c.portType, 0x13, c.kind,
                                                       &e, &p),
                  1);
        SCOPED_TRACE(testing::Message() << "port type " << c.portType << " mode " << c.mode);
        EXPECT_EQ(p.inputType, c.inputType);
        EXPECT_EQ(p.extension, c.extension);
        EXPECT_EQ(p.hdmiLevel, c.hdmiLevel);
        EXPECT_EQ(p.timingType, c.timingType);
        EXPECT_EQ(p.bitWidth, c.bitWidth);
        EXPECT_EQ(p.roundTo4, c.roundTo4);
        EXPECT_EQ(p.colorSpace, 15);
        // The low four bits of the 0x13 passed above.
        EXPECT_EQ(p.physicalAddress, 3);
        EXPECT_EQ(p.productCode, 12);
        EXPECT_FLOAT_EQ(p.frameRate, 60.0f);
    }
    EXPECT_EQ(VideoProcessorProtocolToEDIDProtocol(12, 0, 0, 0, 0, nullptr, nullptr), 0);
}

// 5994 and 2997 stand for the exact 60000/1001 and 30000/1001. 2398 gets no such treatment and is
// simply divided by 100.
TEST(Conversion, RateCodes) {
    EXPECT_EQ(RateFromCode(5994), 59.94006f);
    EXPECT_EQ(RateFromCode(2997), 29.97003f);
    EXPECT_EQ(RateFromCode(6000), 60.0f);
    EXPECT_EQ(RateFromCode(2398), 23.98f);
}

TEST(VideoTiming, CustomTimingIsCopied) {
    tagSVibVideoEDID e = settings(6000, 1920, 1080, 0x1000);
    // The order is front porches, sync widths, two polarity flags, then back porches, horizontal
    // before vertical. So hBlank = 88 + 44 + 148 = 280 and vBlank = 4 + 5 + 36 = 45, and 2200 x
    // 1125 x 60 = 148500000.
    e.custom.timing = {88, 4, 44, 5, 1, 0, 148, 36};
    tagSBlankTiming t;
    CalVideoTiming(1, 33, 0, 1, &e, &t);
    EXPECT_EQ(t.hBlank, 280);
    EXPECT_EQ(t.vBlank, 45);
    EXPECT_EQ(t.hFrontPorch, 88);
    EXPECT_EQ(t.hSync, 44);
    EXPECT_EQ(t.vFrontPorch, 4);
    EXPECT_EQ(t.vSync, 5);
    EXPECT_EQ(t.polarity, 1);
    EXPECT_EQ(t.hActive, 1920);
    EXPECT_EQ(t.vActive, 1080);
    EXPECT_EQ(t.frameRate, 60.0f);
    EXPECT_EQ(t.pixelClock, 148500000u);
}

TEST(VideoTiming, ComputedTimingSetsActiveSizeOnly) {
    tagSVibVideoEDID e = settings(6000, 1366, 768, 0x100);
    tagSBlankTiming t;
    // The caller's rate stays as it was, although the clock is computed with the 60 Hz from the
    // settings.
    t.frameRate = 1.5f;
    CalVideoTiming(96, 32, 0, 1, &e, &t);  // the 3-in-1 board rounds to 4
    EXPECT_EQ(t.hBlank, 162);
    EXPECT_EQ(t.pixelClock, 72427200u);
    EXPECT_EQ(t.hActive, 1366);
    EXPECT_EQ(t.vActive, 768);
    EXPECT_EQ(t.frameRate, 1.5f);

    e = settings(0, 1920, 1080, 0x100);  // rate code 0
    CalVideoTiming(1, 33, 0, 1, &e, &t);
    EXPECT_EQ(t.pixelClock, 0u);
}

void putDescriptor(uint8_t* edid, uint16_t clock10k, uint16_t w, uint16_t hb, uint16_t h,
                   uint16_t vb, uint16_t hfp, uint16_t hs, uint8_t vfp, uint8_t vs) {
    // The first detailed timing descriptor begins at byte 54 of an EDID block. Its clock is stored
    // in units of 10 kHz, low byte first.
    uint8_t* d = edid + 54;
    d[0] = static_cast<uint8_t>(clock10k);
    d[1] = static_cast<uint8_t>(clock10k >> 8);
    d[2] = static_cast<uint8_t>(w);
    d[3] = static_cast<uint8_t>(hb);
    d[4] = static_cast<uint8_t>((hb >> 8 & 0x0F) | (w >> 4 & 0xF0));
    d[5] = static_cast<uint8_t>(h);
    d[6] = static_cast<uint8_t>(vb);
    d[7] = static_cast<uint8_t>((vb >> 8 & 0x0F) | (h >> 4 & 0xF0));
    d[8] = static_cast<uint8_t>(hfp);
    d[9] = static_cast<uint8_t>(hs);
    // Byte 11 collects the upper two bits of four fields. For 600, 300, 52 and 33 these are 2, 1,
    // 3 and 2, which gives 0x80 | 0x10 | 0x0C | 0x02 = 0x9E. The cast on byte 10 drops the same
    // bits of vfp.
    d[10] = static_cast<uint8_t>((vs & 0x0F) | vfp << 4);
    d[11] = static_cast<uint8_t>((vs >> 4 & 3) | (vfp >> 2 & 0x0C) | (hs >> 4 & 0x30) |
                                 (hfp >> 2 & 0xC0));
}

TEST(VideoTiming, CustomEdidFirstDescriptor) {
    tagSVibVideoEDID e = settings(0, 0, 0, 0x2000);
    // Porches and syncs are larger than their low fields can hold, so a reader that ignores byte
    // 11 fails. They need not fit into the blanking, as the fields are read independently.
    putDescriptor(e.custom.edid, 14850, 1920, 280, 1080, 45, 600, 300, 52, 33);
    tagSBlankTiming t;
    t.polarity = 3;
    CalVideoTiming(1, 17, 0, 2, &e, &t);
    EXPECT_EQ(t.hActive, 1920);
    EXPECT_EQ(t.hBlank, 280);
    EXPECT_EQ(t.vActive, 1080);
    EXPECT_EQ(t.vBlank, 45);
    EXPECT_EQ(t.hFrontPorch, 600);
    EXPECT_EQ(t.hSync, 300);
    EXPECT_EQ(t.vFrontPorch, 52);
    EXPECT_EQ(t.vSync, 33);
    EXPECT_EQ(t.pixelClock, 148500000u);
    EXPECT_EQ(t.frameRate, 60.0f);  // integer quotient
    EXPECT_EQ(t.polarity, 0);
}

TEST(VideoTiming, CustomEdidWithZeroTotalsHasRateZero) {
    uint8_t edid[256] = {};
    // The totals are 0 here, so the rate cannot be found by dividing the clock by them; it has to
    // come out as 0, while the clock is still 1 x 10 kHz.
    edid[54] = 0x01;  // a clock but no size
    tagSBlankTiming t;
    t.frameRate = 5.0f;
    ASSERT_EQ(GetBlankTimingFromEDIDData(edid, &t), 1);
    EXPECT_EQ(t.frameRate, 0.0f);
    EXPECT_EQ(t.pixelClock, 10000u);
    EXPECT_EQ(GetBlankTimingFromEDIDData(nullptr, &t), 0);
}

TEST(MatchTiming, FixedModes) {
    struct Case {
        int w, h, rate;
        uint8_t id;
    };
    const Case cases[] = {{800, 600, 60, 0},    {800, 600, 120, 12},  {1024, 768, 50, 1},
                          {1366, 768, 60, 4},   {1920, 1080, 60, 9},  {2048, 1152, 50, 11},
                          {1920, 1080, 30, 200}, {800, 600, 50, 200}, {640, 480, 60, 200}};
    for (const Case& c : cases) {
        // 200 marks an id left alone: a mode that is not in the table must not change it.
        uint8_t id = 200;
        MatchTimingID(c.w, c.h, c.rate, &id);
        EXPECT_EQ(id, c.id) << c.w << "x" << c.h << "@" << c.rate;
    }
}

}  // namespace
