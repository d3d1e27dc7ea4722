/*
 * Builds a 256-byte EDID image, a 128-byte base block followed by an optional 128-byte extension,
 * from a description of the wanted video mode. CalEDID is the entry that either copies a
 * ready-made image or converts the settings and picks a builder. The builders share buildEdid,
 * which must run the base block first: that step fills p->timing and the first detailed
 * descriptor, and the CEA extension reads both. Small block writers append at an address and
 * return the bytes written, so the caller can advance its offset. Checksums come last in each
 * finished block.
 */
#include "calc/Edid.h"

#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>

// The HDMI 1.4 and 2.0 tables are the first 7 and 21 rows of the 2.1 table.
const tagSVideoData hdmi2p1VicData[kHdmi2p1VicRows] = {
    {1920, 1080, 60.0f, 16},   {640, 480, 60.0f, 1},     {720, 480, 60.0f, 2},
    {1280, 720, 60.0f, 4},     {720, 576, 50.0f, 18},    {1280, 720, 50.0f, 19},
    {1920, 1080, 50.0f, 31},   {1280, 720, 100.0f, 41},  {1280, 720, 120.0f, 47},
    {1920, 1080, 100.0f, 64},  {1920, 1080, 120.0f, 63}, {2560, 1080, 50.0f, 89},
    {2560, 1080, 60.0f, 90},   {2560, 1080, 100.0f, 91}, {2560, 1080, 120.0f, 92},
    {3840, 2160, 30.0f, 95},   {3840, 2160, 50.0f, 96},  {3840, 2160, 60.0f, 97},
    {4096, 2160, 30.0f, 100},  {4096, 2160, 50.0f, 101}, {4096, 2160, 60.0f, 102},
    {3840, 2160, 120.0f, 118}, {4096, 2160, 120.0f, 219}, {5120, 2160, 30.0f, 123},
    {5120, 2160, 50.0f, 125},  {5120, 2160, 60.0f, 126}, {5120, 2160, 120.0f, 193},
    {7680, 4320, 30.0f, 196},  {10240, 4320, 30.0f, 212},
};
// These aliases share storage with the long table and differ only in the row count used with them.
// Inserting or reordering rows among the first 21 would therefore change what the shorter tables
// contain.
const tagSVideoData* const hdmi1p4VicData = hdmi2p1VicData;
const tagSVideoData* const hdmi2p0VicData = hdmi2p1VicData;

// YCBCR420VDBblock searches these rows and uses the code of the first one, 198, when none matches.
const tagSVideoData hdmi2p1YCBCR420VDBData[4] = {
    {7680, 4320, 50.0f, 198},
    {7680, 4320, 60.0f, 199},
    {10240, 4320, 50.0f, 214},
    {10240, 4320, 60.0f, 215},
};

// Modes for which VFPDBblock emits a block. That function passes the row count as a literal 14, so
// the two must change together.
const tagSVideoData priorityData[14] = {
    {4096, 2160, 60.0f, 102},  {4096, 2160, 50.0f, 101},  {4096, 2160, 30.0f, 100},
    {4096, 2160, 120.0f, 219}, {5120, 2160, 30.0f, 123},  {5120, 2160, 50.0f, 125},
    {5120, 2160, 60.0f, 126},  {5120, 2160, 120.0f, 193}, {7680, 4320, 60.0f, 199},
    {7680, 4320, 50.0f, 198},  {7680, 4320, 30.0f, 196},  {10240, 4320, 60.0f, 215},
    {10240, 4320, 50.0f, 214}, {10240, 4320, 30.0f, 212},
};

// The HDMI 1.4 list is the first 7 entries of the 2.0 list.
const uint8_t hdmi2p0VicBuff[kHdmi2p0VicCount] = {16, 1,  2,  4,  18, 19,  31,  68,  69,  76,
                                                  41, 47, 63, 64, 70, 71,  77,  78,  89,  90,
                                                  91, 92, 95, 96, 97, 100, 101, 102, 106, 107};
// Entry 0 of the shared list, 16, also serves as the native mode when VDBblock finds no match.
const uint8_t* const hdmi1p4VicBuff = hdmi2p0VicBuff;

// Model part of the display name, writable at run time. It may fill all 14 bytes without a
// terminator, because the reader bounds its length with strnlen.
char edidDisplayName[14] = "Kestin ";

namespace {

constexpr int kNameLength = 13;
constexpr int kDtdOffset = 54;
constexpr int kDtdLength = 18;
// Largest active size a detailed descriptor can hold: 8 low bits plus 4 high bits, which is 0xFFF.
constexpr uint32_t kMaxBaseSize = 4095;

constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint8_t kChromaticity[10] = {0xC0, 0x01, 0xAF, 0x50, 0x30, 0xB6, 0x23, 0x0D, 0x50, 0x54};
// 1920x1200 at 60 Hz, reduced blanking, 154.00 MHz.
constexpr uint8_t kFixedDtd[kDtdLength] = {0x28, 0x3C, 0x80, 0xA0, 0x70, 0xB0, 0x23, 0x40, 0x30,
                                           0x20, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A};

// The array size is deduced from the braces, so the returned length always matches what was
// copied.
template <size_t N>
uint8_t put(uint8_t* addr, const uint8_t (&bytes)[N]) {
    std::memcpy(addr, bytes, N);
    return static_cast<uint8_t>(N);
}

// Bytes 0-16: header, manufacturer id, product code, no serial number.
void writeIdentity(uint8_t productCode, uint8_t* b) {
    std::memcpy(b, kHeader, sizeof kHeader);
    b[8] = 0x7B;
    b[9] = 0xDE;
    b[10] = productCode;
    b[11] = 0x00;
    std::memset(b + 12, 0, 5);
}

// Bytes 25-53: chromaticity, established timing 640x480, no standard timings.
void writeChromaAndTimings(uint8_t* b) {
    std::memcpy(b + 25, kChromaticity, sizeof kChromaticity);
    b[35] = 0x20;
    b[36] = 0x00;
    b[37] = 0x00;
    std::memset(b + 38, 0x01, 16);
}

// Writes a full 18-byte descriptor: 5 header bytes and exactly 13 name bytes, which need no
// terminator.
void writeNameDescriptor(const uint8_t* name13, uint8_t* d) {
    const uint8_t head[5] = {0x00, 0x00, 0x00, 0xFC, 0x00};
    std::memcpy(d, head, 5);
    std::memcpy(d + 5, name13, kNameLength);
}

uint8_t maxPixelClockByte(uint8_t hdmiLevel) {
    return (hdmiLevel == 1 || hdmiLevel == 2) ? 0x3C : 0x11;
}

// True from 4096 upwards in either direction, so 4096x2160 already falls back. The timing,
// descriptor, extension clock and CalEDID's choice of builder all rely on this same test.
bool needsFullSizeFallback(const tagSEDIDProtocal* p) {
    return p->width > kMaxBaseSize || p->height > kMaxBaseSize;
}

}  // namespace

// Joins the model text and a suffix for the connector into exactly 13 bytes. Shorter names end
// with 0x0A and are padded with 0x20, while longer ones are cut. The 7-character default plus HDMI
// takes 11 bytes, followed by one 0x0A and one 0x20.
void ProductNameBySenderType(uint32_t inputType, uint8_t* name13) {
    if (!name13) {
        return;
    }
    // The 8 spare zero bytes hold the longest suffix, 4 characters, and still leave a terminator
    // for strlen below.
    char name[sizeof edidDisplayName + 8] = {};
    const size_t modelLength = strnlen(edidDisplayName, sizeof edidDisplayName);
    std::memcpy(name, edidDisplayName, modelLength);
    const char* suffix = "HDMI";
    if (inputType == INPUT_TYPE_DVI || inputType == INPUT_TYPE_DVI_HDMIA) {
        suffix = "DVI";
    } else if (inputType == INPUT_TYPE_DP) {
        suffix = "DP";
    }
    std::memcpy(name + modelLength, suffix, std::strlen(suffix));
    const size_t n = std::strlen(name);
    if (n < kNameLength) {
        name[n] = 0x0A;
        for (size_t i = n + 1; i < kNameLength; ++i) {
            name[i] = 0x20;
        }
    }
    std::memcpy(name13, name, kNameLength);
}

// Sets the last byte so that all 128 bytes add up to 0 modulo 256. A sum of 0x30 gives 0xD0, and a
// sum of 0 wraps to 0. It must run after every other change to the block.
void CalSumCheck(uint8_t* block) {
    if (!block) {
        return;
    }
    uint8_t sum = 0;
    for (int i = 0; i < kEdidBlockSize - 1; ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    block[kEdidBlockSize - 1] = static_cast<uint8_t>(0x100 - sum);
}

// Same rule over a variable length. The checksum goes to bytes[n], so the buffer must hold n + 1
// bytes.
void CalSumCheckInDisplayID(uint8_t* bytes, int n) {
    if (!bytes || n < 0) {
        return;
    }
    uint8_t sum = 0;
    for (int i = 0; i < n; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    bytes[n] = static_cast<uint8_t>(0x100 - sum);
}

// Fills p->timing for the first detailed descriptor, using 3840x2160 at 60 Hz when the requested
// size does not fit. A custom timing type leaves the caller's timing untouched.
void CalculateFirstDetailTiming(tagSEDIDProtocal* p) {
    if (!p) {
        return;
    }
    const bool fallback = needsFullSizeFallback(p);
    const uint16_t width = fallback ? 3840 : p->width;
    const uint16_t height = fallback ? 2160 : p->height;
    const float rate = fallback ? 60.0f : p->frameRate;
    if (p->timingType == kTimingTypeCustom) {
        return;  // the record's own timing
    }
    CalCVTtiming(width, height, rate, 0, p->timingType == kTimingTypeCvtReduced ? 1 : 0, 0,
                 &p->timing, static_cast<int>(p->roundTo4));
    p->timing.hActive = width;
    p->timing.vActive = height;
    p->timing.frameRate = rate;
}

// Packs p->timing into the 18-byte detailed descriptor, splitting values wider than a byte between
// a low byte and shared high-bit bytes. p->timing must already be filled, normally by
// CalculateFirstDetailTiming.
void StoreFirstDetailTiming(const tagSEDIDProtocal* p, uint8_t* d) {
    if (!p || !d) {
        return;
    }
    const bool fallback = needsFullSizeFallback(p);
    uint16_t w = fallback ? 3840 : p->width;
    uint16_t h = fallback ? 2160 : p->height;
    // Working on a copy keeps the replacement timing below out of p->timing, so EDIDExtendBlock
    // still sees the original pixel clock.
    tagSBlankTiming t = p->timing;
    if (t.pixelClock / 10000 > 0xFFFF) {
        // The descriptor cannot carry this clock; it describes 3840x2160 at 60 Hz instead.
        spdlog::warn("StoreFirstDetailTiming: pixel clock {} Hz of {}x{} exceeds the descriptor",
                     t.pixelClock, w, h);
        w = 3840;
        h = 2160;
        CalCVTtiming(w, h, 60.0f, 0, 1, 0, &t, static_cast<int>(p->roundTo4));
    }
    // The clock is stored in 10 kHz units, low byte first. 154 MHz becomes 15400, or 0x3C28,
    // stored as 0x28 0x3C.
    const uint32_t clock = t.pixelClock / 10000;
    d[0] = static_cast<uint8_t>(clock);
    d[1] = static_cast<uint8_t>(clock >> 8);
    d[2] = static_cast<uint8_t>(w);
    d[3] = static_cast<uint8_t>(t.hBlank);
    // The low nibble takes bits 8-11 of the blanking and the high nibble those of the active
    // width. A width of 1920 (0x780) with a blanking of 160 gives 0x80, 0xA0, 0x70 in bytes 2 to
    // 4.
    d[4] = static_cast<uint8_t>(((t.hBlank >> 8) & 0x0F) | ((w >> 4) & 0xF0));
    d[5] = static_cast<uint8_t>(h);
    d[6] = static_cast<uint8_t>(t.vBlank);
    d[7] = static_cast<uint8_t>(((t.vBlank >> 8) & 0x0F) | ((h >> 4) & 0xF0));
    d[8] = static_cast<uint8_t>(t.hFrontPorch);
    d[9] = static_cast<uint8_t>(t.hSync);
    d[10] = static_cast<uint8_t>((t.vSync & 0x0F) | (t.vFrontPorch << 4));
    // Collects the upper two bits of four fields: bits 4-5 of the vertical values and bits 8-9 of
    // the horizontal ones. A horizontal front porch of 296 (0x128) stores 0x28 in byte 8 and sets
    // 0x40 here. Vertical sync and front porch thus have 6 bits, the horizontal ones 10.
    d[11] = static_cast<uint8_t>(((t.vSync >> 4) & 0x03) | ((t.vFrontPorch >> 2) & 0x0C) |
                                 ((t.hSync >> 4) & 0x30) | ((t.hFrontPorch >> 2) & 0xC0));
    std::memset(d + 12, 0, 5);
    // Polarity bits 0 and 1 move to bits 1 and 2, so a polarity of 1 gives 0x1A.
    d[17] = static_cast<uint8_t>((t.polarity << 1) | 0x18);
}

void CalFirstDetailTimingByCvt(tagSEDIDProtocal* p, uint8_t* block) {
    if (!p || !block) {
        return;
    }
    const uint32_t type = p->timingType;
    // Forces the reduced-blanking calculation even for a custom timing type, which would otherwise
    // return early. The type is restored afterwards, but p->timing keeps the new values.
    p->timingType = kTimingTypeCvtReduced;
    CalculateFirstDetailTiming(p);
    p->timingType = type;
    StoreFirstDetailTiming(p, block + kDtdOffset);
    CalSumCheck(block);
}

// Writes all 128 bytes of a version 1.3 base block: identity, basic parameters and colour data up
// to byte 53, then four 18-byte descriptors at 54, 72, 90 and 108. Byte 126 announces the
// extension. As a side effect p->timing is updated unless the timing type is custom.
void EDIDBaseBlock(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* b) {
    if (!p || !name13 || !b) {
        return;
    }
    writeIdentity(p->productCode, b);
    const uint8_t basic[8] = {0x1B, 0x01, 0x03, 0x80, 0x00, 0x00, 0x78, 0x0A};
    std::memcpy(b + 17, basic, sizeof basic);
    writeChromaAndTimings(b);

    CalculateFirstDetailTiming(p);
    StoreFirstDetailTiming(p, b + kDtdOffset);

    const uint8_t serial[kDtdLength] = {0x00, 0x00, 0x00, 0xFF, 0x00, '0',  '0',  '0',  0x0A,
                                        0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    std::memcpy(b + 72, serial, sizeof serial);
    writeNameDescriptor(name13, b + 90);
    const uint8_t range[kDtdLength] = {0x00, 0x00, 0x00, 0xFD, 0x00, 0x17,
                                       0x78, 0x1E, 0xFF, maxPixelClockByte(p->hdmiLevel),
                                       0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    std::memcpy(b + 108, range, sizeof range);
    b[126] = p->extension;
    CalSumCheck(b);
}

void Init1p3VersionEdidBaseBlock(uint8_t productCode, uint8_t extension, uint8_t hdmiLevel,
                                 const uint8_t* name13, uint8_t* b) {
    if (!name13 || !b) {
        return;
    }
    tagSEDIDProtocal p;
    p.productCode = productCode;
    p.extension = extension;
    p.hdmiLevel = hdmiLevel;
    p.timingType = kTimingTypeCustom;  // keep the empty timing; the descriptor is fixed
    EDIDBaseBlock(&p, name13, b);
    // Has to follow EDIDBaseBlock, which writes a descriptor of its own at the same offset.
    std::memcpy(b + kDtdOffset, kFixedDtd, kDtdLength);
    b[127] = 0x80;
}

// Writes the version 1.4 base block except bytes 54-71 and the checksum at 127. EDID1p4BaseBlock
// adds both, so use that function for a finished block.
void Init1p4VersionEdidBaseBlock(const tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* b) {
    if (!p || !name13 || !b) {
        return;
    }
    writeIdentity(p->productCode, b);
    b[17] = 0x1B;
    b[18] = 0x01;
    b[19] = 0x04;
    uint8_t depth = 0x20;
    if (p->bitWidth == BIT_WIDTH_10) {
        depth = 0x30;
    } else if (p->bitWidth == BIT_WIDTH_12) {
        depth = 0x40;
    }
    uint8_t iface = 0;
    if (p->inputType == INPUT_TYPE_DVI) {
        iface = 1;
    } else if (p->inputType == INPUT_TYPE_HDMI || p->inputType == INPUT_TYPE_DVI_HDMIA) {
        iface = 2;
    } else if (p->inputType == INPUT_TYPE_DP) {
        iface = 5;
    }
    // Combines bit depth and connector type; 10-bit HDMI gives 0x80 | 0x30 | 2 = 0xB2. Unlisted
    // widths use the 0x20 depth and unlisted inputs leave the connector bits at 0.
    b[20] = static_cast<uint8_t>(0x80 | depth | iface);
    b[21] = 0;
    b[22] = 0;
    b[23] = 0x78;
    const uint8_t f = p->colorSpace;
    if (f & COLOR_SPACE_YCBCR422) {
        // The two constants differ only in bit 3, which is set when 4:4:4 is offered along with
        // 4:2:2.
        b[24] = (f & COLOR_SPACE_YCBCR444) ? 0x1B : 0x13;
    } else {
        b[24] = static_cast<uint8_t>(0x03 | ((f & COLOR_SPACE_YCBCR444) << 2));
    }
    writeChromaAndTimings(b);
    writeNameDescriptor(name13, b + 72);
    const uint8_t range[kDtdLength] = {0x00, 0x00, 0x00, 0xFD, 0x08, 0x17,
                                       0x78, 0x1E, 0xFF, maxPixelClockByte(p->hdmiLevel),
                                       0x04, 0x11, 0x00, 0x00, 0xF8, 0x38, 0x00, 0x3C};
    std::memcpy(b + 90, range, sizeof range);
    const uint8_t dummy[4] = {0x00, 0x00, 0x00, 0x10};
    std::memcpy(b + 108, dummy, sizeof dummy);
    std::memset(b + 112, 0, 14);
    b[126] = p->extension;
}

void EDID1p4BaseBlock(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* b) {
    if (!p || !name13 || !b) {
        return;
    }
    Init1p4VersionEdidBaseBlock(p, name13, b);
    CalculateFirstDetailTiming(p);
    StoreFirstDetailTiming(p, b + kDtdOffset);
    CalSumCheck(b);
}

// Returns the code of the first row with the same size and a rate within 0.001 Hz, or 0 when
// nothing matches. A rate of 59.94 therefore does not match a 60 Hz row.
uint8_t MatchVDBtable(const tagSVideoData* table, int rows, uint32_t width, uint32_t height,
                      float rate, bool native) {
    if (!table) {
        return 0;
    }
    for (int i = 0; i < rows; ++i) {
        const tagSVideoData& row = table[i];
        if (row.width == width && row.height == height && std::fabs(rate - row.rate) < 0.001f) {
            const uint8_t vic = static_cast<uint8_t>(row.vic);
            // Bit 7 marks a native mode only for codes 1 to 64. In higher codes that bit can
            // belong to the number itself, as in 219 (0xDB).
            return (native && vic >= 1 && vic <= 64) ? static_cast<uint8_t>(vic | 0x80) : vic;
        }
    }
    return 0;
}

// Moves bit 1 of the colour flags to bit 5 and bit 2 to bit 4, on top of the fixed 0x81. Flags of
// 2, 4 and 6 give 0xA1, 0x91 and 0xB1.
uint8_t extendBlockByte3(uint8_t f) {
    return static_cast<uint8_t>(0x81 | ((f & 2) << 4) | ((f << 2) & 0x10));
}

uint8_t YCBCR420CMDBblock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0xE5, 0x0F, 0x01, 0x00, 0x00, 0x00});
}

uint8_t YCBCR420VDBblock(const tagSEDIDProtocal* p, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    uint8_t vic = 198;
    for (const tagSVideoData& row : hdmi2p1YCBCR420VDBData) {
        if (row.width == p->width && row.height == p->height && row.rate == p->frameRate) {
            vic = static_cast<uint8_t>(row.vic);
            break;
        }
    }
    return put(addr, {0xE2, 0x0E, vic});
}

// Writes the list of supported video codes with the wanted mode first, and returns the length
// including the header byte. At level 2 with a clock above 600 MHz and 4:2:0 enabled, a 4:2:0
// block follows and is included in that length.
uint8_t VDBblock(const tagSEDIDProtocal* p, uint32_t pixelClock, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    const uint8_t f = p->colorSpace;
    const bool highClock = pixelClock > 600000000u;
    const bool use2p1 = (f & 7) && highClock;
    const tagSVideoData* table = hdmi2p0VicData;
    int rows = kHdmi2p0VicRows;
    if (use2p1) {
        table = hdmi2p1VicData;
        rows = kHdmi2p1VicRows;
    } else if (p->hdmiLevel == 0) {
        table = hdmi1p4VicData;
        rows = kHdmi1p4VicRows;
    }
    const uint8_t vic = MatchVDBtable(table, rows, p->width, p->height, p->frameRate, false);
    const uint8_t* list = p->hdmiLevel == 0 ? hdmi1p4VicBuff : hdmi2p0VicBuff;
    const int listLength = p->hdmiLevel == 0 ? kHdmi1p4VicCount : kHdmi2p0VicCount;
    // An unlisted mode falls back to the first list entry, while vic stays 0 and still steers the
    // 4:2:0 choice below.
    const uint8_t native = vic ? vic : list[0];

    int n = 0;
    addr[1 + n++] = (native >= 1 && native <= 64) ? static_cast<uint8_t>(native | 0x80) : native;
    for (int i = 0; i < listLength; ++i) {
        // Skips the native code already written, so no code appears twice.
        if (list[i] != native) {
            addr[1 + n++] = list[i];
        }
    }
    // The low five bits hold the number of codes. The list of 30 plus a native code outside it
    // gives 31, the most that fits, so the list cannot grow without splitting the block.
    addr[0] = static_cast<uint8_t>(0x40 | n);
    uint8_t length = static_cast<uint8_t>(1 + n);
    if (p->hdmiLevel == 2 && highClock && (f & COLOR_SPACE_YCBCR420)) {
        // A mode found in the 2.1 table gets the capability map, any other gets its own 4:2:0
        // code. 7680x4320 at 30 Hz is in that table, but at 60 Hz it is not and is sent as code
        // 199.
        length += (use2p1 && vic) ? YCBCR420CMDBblock(addr + length)
                                  : YCBCR420VDBblock(p, addr + length);
    }
    return length;
}

uint8_t VFPDBblock(const tagSEDIDProtocal* p, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    const uint8_t vic = MatchVDBtable(priorityData, 14, p->width, p->height, p->frameRate, false);
    // With no match nothing is written and the length is 0, so the next block takes this place.
    if (!vic) {
        return 0;
    }
    return put(addr, {0xE2, 0x0D, vic});
}

uint8_t VSDBblock(const tagSEDIDProtocal* p, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    const uint32_t w = p->bitWidth;
    // Starts from the bit depth and adds 0x08 when 4:4:4 is offered at 10 or 12 bits, so 12 bits
    // with 4:4:4 gives 0x38.
    uint8_t deepColour = w == BIT_WIDTH_12 ? 0x30 : w == BIT_WIDTH_10 ? 0x10 : 0x00;
    if ((p->colorSpace & COLOR_SPACE_YCBCR444) && (w == BIT_WIDTH_10 || w == BIT_WIDTH_12)) {
        deepColour |= 0x08;
    }
    // Only the low four bits of the address are used, as the high nibble of the byte: 1 becomes
    // 0x10.
    const uint8_t address = static_cast<uint8_t>((p->physicalAddress & 0x0F) << 4);
    if (p->hdmiLevel == 1 || p->hdmiLevel == 2) {
        return put(addr, {0x6D, 0x03, 0x0C, 0x00, address, 0x00, deepColour, 0x78, 0x20, 0x00,
                          0x60, 0x01, 0x02, 0x03});
    }
    const uint8_t tmds = (w == BIT_WIDTH_10 || w == BIT_WIDTH_12) ? 0x21 : 0x00;
    return put(addr, {0x6A, 0x03, 0x0C, 0x00, address, 0x00, deepColour, tmds, 0x00, 0x00, 0x00});
}

uint8_t HF_VSDBblock(const tagSEDIDProtocal* p, uint32_t pixelClock, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    // The link rate grows with the bit depth, by 10/8 or 12/8. 594 MHz at 10 bits becomes 742.5
    // MHz, which selects the longer block at level 2, while at 8 bits it stays under the limit.
    // The product can exceed 32 bits, hence double and uint64_t.
    double scaled = pixelClock;
    if (p->bitWidth == BIT_WIDTH_10) {
        scaled = pixelClock * 1.25;
    } else if (p->bitWidth == BIT_WIDTH_12) {
        scaled = pixelClock * 1.5;
    }
    const uint64_t tmdsRate = static_cast<uint64_t>(scaled);
    const uint8_t d420 =
        (p->bitWidth == BIT_WIDTH_12 && (p->colorSpace & COLOR_SPACE_YCBCR420)) ? 3 : 0;
    if (p->hdmiLevel == 2 && tmdsRate > 600000000u) {
        const uint8_t frl = static_cast<uint8_t>(0x40 | d420 | (p->roundTo4 == 0 ? 0x20 : 0x00));
        return put(addr, {0x6A, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, frl, 0x00, 0x18, 0x78});
    }
    return put(addr, {0x67, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0xC8, d420});
}

uint8_t HDRStaticMetadataBlock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0xE3, 0x06, 0x0F, 0x01});
}

uint8_t ColorimetryDataBlock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0xE3, 0x05, 0xFF, 0x80});
}

uint8_t VCDBblock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0xE2, 0x00, 0x55});
}

uint8_t ADBblock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0x23, 0x09, 0x06, 0x01});
}

uint8_t YCbCr420CapabilityMapDataBlock(uint8_t hdmiLevel, uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    const uint8_t base[11] = {0xEA, 0x0F, 0x10, 0x01, 0x04, 0x13, 0x1F, 0x44, 0x45, 0x4B, 0x4C};
    uint8_t n = put(addr, base);
    if (hdmiLevel == 1 || hdmiLevel == 2) {
        // The low five bits of the header count the bytes after it. The base form has 10 (0xEA);
        // with the 20 extra codes there are 30, so the header becomes 0xFE.
        addr[0] = 0xFE;
        n += put(addr + n, {0x29, 0x2F, 0x3F, 0x40, 0x46, 0x47, 0x4D, 0x4E, 0x59, 0x5A,
                            0x5B, 0x5C, 0x5F, 0x60, 0x61, 0x64, 0x65, 0x66, 0x6A, 0x6B});
    }
    return n;
}

uint8_t DTDBlockHDMI1p4(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, kFixedDtd);
}

uint8_t DTDBlockHDMI2p0(uint8_t* addr, const uint8_t* dtd18) {
    if (!addr || !dtd18) {
        return 0;
    }
    std::memcpy(addr, dtd18, kDtdLength);
    return kDtdLength;
}

// Builds the CEA extension from data blocks followed by one detailed descriptor. The base block
// must be complete, since its timing and descriptor are used here. The longest combination ends at
// 96 bytes, clear of the checksum at 127. Bytes after the descriptor are not written, so the block
// must arrive zeroed, as buildEdid ensures.
void EDIDExtendBlock(const tagSEDIDProtocal* p, const uint8_t* base, uint8_t* x) {
    if (!p || !base || !x) {
        return;
    }
    // In the fallback case p->timing describes 3840x2160, so the clock of the requested size is
    // calculated again for the choices below.
    const uint32_t clock = needsFullSizeFallback(p)
                               ? CalPixelClk(p->width, p->height, p->frameRate,
                                             static_cast<int>(p->roundTo4))
                               : p->timing.pixelClock;
    x[0] = 0x02;
    x[1] = 0x03;
    x[3] = extendBlockByte3(p->colorSpace);
    int off = 4;
    off += VDBblock(p, clock, x + off);
    off += VFPDBblock(p, x + off);
    off += VSDBblock(p, x + off);
    if (p->hdmiLevel == 0) {
        x[2] = static_cast<uint8_t>(off);
        DTDBlockHDMI1p4(x + off);
    } else {
        off += HF_VSDBblock(p, clock, x + off);
        off += HDRStaticMetadataBlock(x + off);
        off += ColorimetryDataBlock(x + off);
        // Byte 2 is the offset at which the detailed descriptor starts, so it can only be set once
        // the data blocks are in place.
        x[2] = static_cast<uint8_t>(off);
        DTDBlockHDMI2p0(x + off, base + kDtdOffset);
    }
    CalSumCheck(x);
}

// In this and the following DisplayID blocks the third byte counts the payload after a 3-byte
// header: 4 here, for 7 bytes in total.
uint8_t FillDisplayIDCEABlock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0x81, 0x00, 0x04, 0x23, 0x08, 0x06, 0x01});
}

uint8_t FillDisplayIDParamBlock(const tagSEDIDProtocal* p, uint8_t* addr) {
    if (!p || !addr) {
        return 0;
    }
    // bitWidth values 0, 1 and 2 give 7, 9 and 11, and the result fills both halves of the last
    // byte, for example 0x99 for 1.
    const uint8_t nibble = static_cast<uint8_t>(2 * p->bitWidth + 7);
    return put(addr, {0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(p->width),
                      static_cast<uint8_t>(p->width >> 8), static_cast<uint8_t>(p->height),
                      static_cast<uint8_t>(p->height >> 8), 0x08, 0x78, 0x4E,
                      static_cast<uint8_t>(nibble << 4 | nibble)});
}

uint8_t FillDisplayIDVideoTimingRangeLimitBlock(uint8_t* addr) {
    if (!addr) {
        return 0;
    }
    return put(addr, {0x09, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x9F, 0xF0, 0x00, 0x01, 0xFF, 0x01,
                      0x00, 0x01, 0xFF, 0x01, 0x00, 0x60});
}

uint8_t FillDisplayIDDetailedTimingBlock(const tagSBlankTiming* t, uint8_t* addr) {
    if (!t || !addr) {
        return 0;
    }
    // Pixel clock in 10 kHz units minus one; sync polarities in bit 15 of the
    // front porch words.
    const uint32_t units = t->pixelClock / 10000;
    // A clock under 10 kHz is stored as 0 instead of wrapping; minusOne protects the other fields
    // in the same way. 154 MHz is stored as 15399.
    const uint32_t clock = units ? units - 1 : 0;
    auto minusOne = [](uint32_t v) { return static_cast<uint16_t>(v ? v - 1 : 0); };
    const uint16_t words[8] = {
        minusOne(t->hActive),
        minusOne(t->hBlank),
        static_cast<uint16_t>(minusOne(t->hFrontPorch) | ((t->polarity & 1) ? 0x8000 : 0)),
        minusOne(t->hSync),
        minusOne(t->vActive),
        minusOne(t->vBlank),
        static_cast<uint16_t>(minusOne(t->vFrontPorch) | ((t->polarity & 2) ? 0x8000 : 0)),
        minusOne(t->vSync),
    };
    addr[0] = 0x03;
    addr[1] = 0x00;
    addr[2] = 0x14;
    addr[3] = static_cast<uint8_t>(clock);
    addr[4] = static_cast<uint8_t>(clock >> 8);
    addr[5] = static_cast<uint8_t>(clock >> 16);
    addr[6] = 0x80;
    for (int i = 0; i < 8; ++i) {
        addr[7 + 2 * i] = static_cast<uint8_t>(words[i]);
        addr[8 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    return 23;
}

// Builds a DisplayID section inside an EDID extension block, with a timing for the full requested
// size. That timing is local, so p->timing keeps what the base block used.
void DisplayIDAsEDIDExtendBlock(const tagSEDIDProtocal* p, uint8_t* x) {
    if (!p || !x) {
        return;
    }
    tagSBlankTiming t;
    CalculateDetailTiming(p->width, p->height, p->frameRate, static_cast<uint8_t>(p->timingType),
                          static_cast<tagEnumBitWidth>(p->bitWidth), &t,
                          static_cast<int>(p->roundTo4));
    t.hActive = p->width;
    t.vActive = p->height;
    t.frameRate = p->frameRate;

    constexpr int kSectionStart = 1;
    constexpr int kBlocksStart = 5;
    x[0] = 0x70;
    x[1] = 0x13;
    x[3] = 0x03;
    x[4] = 0x00;
    int off = kBlocksStart;
    off += FillDisplayIDCEABlock(x + off);
    off += FillDisplayIDParamBlock(p, x + off);
    off += FillDisplayIDVideoTimingRangeLimitBlock(x + off);
    off += FillDisplayIDDetailedTimingBlock(&t, x + off);
    // Length of the four blocks, 7 + 15 + 18 + 23 = 63 bytes, without the section header.
    x[2] = static_cast<uint8_t>(off - kBlocksStart);
    // Covers bytes 1 to 67 and stores the section checksum at byte 68. It has to come before
    // CalSumCheck, whose total includes that byte.
    CalSumCheckInDisplayID(x + kSectionStart, off - kSectionStart);
    CalSumCheck(x);
}

namespace {

// Clears the 256 bytes, builds the base block and, when announced, the extension.
void buildEdid(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* out,
               void (*base)(tagSEDIDProtocal*, const uint8_t*, uint8_t*), bool displayId) {
    if (!p || !name13 || !out) {
        return;
    }
    // The block writers leave gaps and count on zeros there. Without an extension the second half
    // stays zero.
    std::memset(out, 0, kEdidSize);
    // Must precede the extension, which depends on the timing and descriptor produced here.
    base(p, name13, out);
    if (!p->extension) {
        return;
    }
    if (displayId) {
        DisplayIDAsEDIDExtendBlock(p, out + kEdidBlockSize);
    } else {
        EDIDExtendBlock(p, out, out + kEdidBlockSize);
    }
}

}  // namespace

void Edid1p3Standard(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* out) {
    buildEdid(p, name13, out, EDIDBaseBlock, false);
}

void Edid1p4Standard(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* out) {
    buildEdid(p, name13, out, EDID1p4BaseBlock, false);
}

// Pairs the version 1.4 base block with the DisplayID extension; the extension is still added only
// when p->extension is nonzero.
void DisplayID1p3Standard(tagSEDIDProtocal* p, const uint8_t* name13, uint8_t* out) {
    buildEdid(p, name13, out, EDID1p4BaseBlock, true);
}

// Fills out with 256 bytes and returns 1, or returns 0 without writing when edid or out is null.
uint8_t CalEDID(uint16_t boardType, uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                const tagSVibVideoEDID* edid, uint8_t* out) {
    if (!edid || !out) {
        return 0;
    }
    const unsigned source = (edid->mode & kEdidModeSourceMask) >> kEdidModeSourceShift;
    if (source == kEdidSourceCustomEdid) {
        // A custom image is copied unchanged, including its checksums; none of the other settings
        // are applied to it.
        std::memcpy(out, edid->custom.edid, kEdidSize);
        return 1;
    }
    tagSEDIDProtocal proto;
    VideoProcessorProtocolToEDIDProtocol(kVideoProcessorType, boardType, portType, portIdx, edidKind,
                                         edid, &proto);
    uint8_t name[kNameLength];
    ProductNameBySenderType(proto.inputType, name);
    // Only DisplayPort inputs get the DisplayID extension for sizes above 4095. Other inputs of
    // that size use the 1.3 builder, whose first descriptor then shows 3840x2160.
    if (proto.inputType == INPUT_TYPE_DP && needsFullSizeFallback(&proto)) {
        DisplayID1p3Standard(&proto, name, out);
    } else {
        Edid1p3Standard(&proto, name, out);
    }
    return 1;
}
