/*
 * Turns a video mode into blanking, sync and pixel clock values. CalVideoTiming takes one of three
 * routes: it decodes a supplied EDID block, copies custom timing fields, or calculates the timing
 * in CalCVTtiming from size and rate. The latter two go through
 * VideoProcessorProtocolToEDIDProtocol, which first translates the request into one common
 * structure. CalPixelClk and IsReslutionOk use the same calculation for just the clock. Nothing is
 * kept between calls; the only shared data is a constant table.
 */
#include "calc/VideoTiming.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

// Width, height, rate and pixel clock in MHz. CalPixelClk prefers these rows to its own
// calculation, so editing one changes the result for exactly that mode.
const tagSPixelClkData pixelClkData[14] = {
    {4096, 2160, 60.0f, 594},   {4096, 2160, 50.0f, 594},   {4096, 2160, 30.0f, 297},
    {4096, 2160, 120.0f, 1188}, {5120, 2160, 30.0f, 396},   {5120, 2160, 50.0f, 743},
    {5120, 2160, 60.0f, 743},   {5120, 2160, 120.0f, 1485}, {7680, 4320, 60.0f, 2970},
    {7680, 4320, 50.0f, 2376},  {7680, 4320, 30.0f, 1188},  {10240, 4320, 60.0f, 2970},
    {10240, 4320, 50.0f, 2970}, {10240, 4320, 30.0f, 1485},
};

namespace {

constexpr uint16_t kBoard3In1 = 96;

}  // namespace

// Codes are hundredths of a hertz. The two NTSC rates stand for 60000/1001 and 30000/1001, which
// two decimals can't express, so 5994 becomes 59.94006 instead of 59.94.
float RateFromCode(uint16_t rateCode) {
    if (rateCode == 5994) {
        return 59.94006f;
    }
    if (rateCode == 2997) {
        return 29.97003f;
    }
    return rateCode / 100.0f;
}

// Works in float, so large clocks are rounded to about seven digits. 2200 * 1125 pixels at 60 Hz
// give 148,500,000. The negated comparison also sends NaN to 0.
uint32_t PixelClockOf(uint64_t totalPixels, float rate) {
    const float clock = static_cast<float>(totalPixels) * rate;
    if (!(clock > 0.0f)) {
        return 0;
    }
    // Clocks beyond the field's range saturate; no listed format gets there.
    if (clock >= 4294967296.0f) {
        // Needed because converting a float outside the range of the integer type is undefined in
        // C++.
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(clock);
}

// Port types not listed count as DP.
uint32_t findInputType(uint16_t portType) {
    switch (portType) {
    case 16:
        return INPUT_TYPE_DVI;
    case 17:
    case 32:
    case 35:
    case 36:
        return INPUT_TYPE_HDMI;
    default:
        return INPUT_TYPE_DP;
    }
}

// Depth codes other than 1 and 2 are treated as 8 bit.
uint32_t findInputBitWidth(uint16_t mode) {
    switch (mode & kEdidModeBitDepthMask) {
    case 2:
        return BIT_WIDTH_12;
    case 1:
        return BIT_WIDTH_10;
    default:
        return BIT_WIDTH_8;
    }
}

uint8_t findColorSpace() {
    return COLOR_SPACE_RGB | COLOR_SPACE_YCBCR444 | COLOR_SPACE_YCBCR422 | COLOR_SPACE_YCBCR420;
}

uint8_t findInputPhysicalAddress(uint8_t portIdx) {
    return portIdx & 0x0F;
}

void findInputTypeBitWidthColorSpace(uint16_t portType, uint16_t mode, uint32_t* inputType,
                                     uint32_t* bitWidth, uint8_t* colorSpace,
                                     uint8_t* physicalAddress, uint8_t portIdx) {
    if (!inputType || !bitWidth || !colorSpace || !physicalAddress) {
        return;
    }
    *inputType = findInputType(portType);
    *bitWidth = findInputBitWidth(mode);
    *colorSpace = findColorSpace();
    *physicalAddress = findInputPhysicalAddress(portIdx);
}

// The mode flag is negative: when set, it suppresses the extension that kinds 2 to 6 would
// otherwise have. The HDMI level depends on the kind alone.
void ChoseExtendBlock(uint8_t edidKind, uint16_t mode, uint8_t* extension, uint8_t* hdmiLevel) {
    if (!extension || !hdmiLevel) {
        return;
    }
    const uint8_t e = (mode & kEdidModeNoExtension) ? 0 : 1;
    switch (edidKind) {
    case 2:
        *extension = e;
        *hdmiLevel = 0;
        break;
    case 3:
    case 5:
    case 6:
        *extension = e;
        *hdmiLevel = 1;
        break;
    case 4:
        *extension = e;
        *hdmiLevel = 2;
        break;
    default:  // kind 1 and unknown kinds: no extension
        *extension = 0;
        *hdmiLevel = 0;
        break;
    }
}

// The result becomes roundTo4, so these ports get a horizontal total divisible by 4.
uint32_t Is3In1BoardZuviRad(uint8_t processorType, uint16_t boardType, uint16_t portType) {
    return (processorType == kVideoProcessorType && boardType == kBoard3In1 &&
            (portType == 32 || portType == 33 || portType == 35))
               ? 1
               : 0;
}

// Fills the common structure from the request. The productCode field receives the processor type,
// and 0 is returned only for null pointers.
uint8_t VideoProcessorProtocolToEDIDProtocol(uint8_t processorType, uint16_t boardType,
                                             uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                                             const tagSVibVideoEDID* edid, tagSEDIDProtocal* out) {
    if (!edid || !out) {
        return 0;
    }
    ChoseExtendBlock(edidKind, edid->mode, &out->extension, &out->hdmiLevel);
    out->width = edid->width;
    out->height = edid->height;
    out->frameRate = RateFromCode(edid->rate);

    const unsigned source = (edid->mode & kEdidModeSourceMask) >> kEdidModeSourceShift;
    const unsigned blank = (edid->mode & kEdidModeBlankMask) >> kEdidModeBlankShift;
    if (source == kEdidSourceCustomTiming) {
        out->timingType = kTimingTypeCustom;
    } else {
        // Blanking kinds other than reduced fall back to standard blanking.
        out->timingType = (blank == 1) ? kTimingTypeCvtReduced : kTimingTypeCvt;
    }

    findInputTypeBitWidthColorSpace(portType, edid->mode, &out->inputType, &out->bitWidth,
                                    &out->colorSpace, &out->physicalAddress, portIdx);
    out->productCode = processorType;

    // The custom fields are copied whatever the source is, so out->timing is meaningful only when
    // timingType says custom. CalVideoTiming checks that before using it.
    const tagSVibVideoCustomTiming& c = edid->custom.timing;
    tagSBlankTiming& t = out->timing;
    t.hBlank = static_cast<uint16_t>(c.hFrontPorch + c.hSync + c.hBackPorch);
    t.vBlank = static_cast<uint16_t>(c.vFrontPorch + c.vSync + c.vBackPorch);
    t.hFrontPorch = c.hFrontPorch;
    t.hSync = c.hSync;
    t.vFrontPorch = static_cast<uint8_t>(c.vFrontPorch);
    t.vSync = static_cast<uint8_t>(c.vSync);
    t.hActive = edid->width;
    t.vActive = edid->height;
    t.frameRate = out->frameRate;
    // Bit 0 holds the horizontal and bit 1 the vertical polarity; only the lowest bit of each
    // input counts.
    t.polarity = static_cast<uint8_t>((c.hPolarity & 1) | ((c.vPolarity & 1) << 1));
    t.pixelClock = PixelClockOf(static_cast<uint64_t>(t.vBlank + edid->height) *
                                    static_cast<uint64_t>(t.hBlank + edid->width),
                                out->frameRate);

    out->roundTo4 = Is3In1BoardZuviRad(processorType, boardType, portType);
    return 1;
}

// Decodes the first detailed timing descriptor of an EDID base block, which starts at byte 54; e
// must hold at least 66 bytes. Checksum and header are not examined.
uint8_t GetBlankTimingFromEDIDData(const uint8_t* e, tagSBlankTiming* out) {
    if (!e || !out) {
        return 0;
    }
    // Each size is split into a low byte and high bits in a shared byte. With bytes 56 to 58 equal
    // to 0x80, 0x18 and 0x71, the active width is 0x780 = 1920 and the blanking 0x118 = 280.
    out->hBlank = static_cast<uint16_t>((e[58] & 0x0F) << 8 | e[57]);
    // Byte 65 holds the top two bits of all four porch and sync values. Multiplying by 4 moves
    // bits 6 and 7 to positions 8 and 9.
    out->hFrontPorch = static_cast<uint16_t>(e[62] + (e[65] & 0xC0) * 4);
    out->hSync = static_cast<uint16_t>((e[65] & 0x30) << 4 | e[63]);
    out->vBlank = static_cast<uint16_t>((e[61] & 0x0F) << 8 | e[60]);
    out->vFrontPorch = static_cast<uint8_t>((e[65] & 0x0C) << 2 | e[64] >> 4);
    out->vSync = static_cast<uint8_t>((e[65] & 0x03) << 4 | (e[64] & 0x0F));
    out->hActive = static_cast<uint16_t>((e[58] & 0xF0) << 4 | e[56]);
    out->vActive = static_cast<uint16_t>((e[61] & 0xF0) << 4 | e[59]);
    // Stored low byte first in units of 10 kHz: 0x02, 0x3A is 14850, or 148,500,000 Hz.
    out->pixelClock = static_cast<uint32_t>(e[54] | e[55] << 8) * 10000u;
    const uint32_t total = static_cast<uint32_t>(out->vActive + out->vBlank) *
                           static_cast<uint32_t>(out->hActive + out->hBlank);
    // A descriptor with zero totals describes no mode: its frame rate is 0.
    out->frameRate = total ? static_cast<float>(out->pixelClock / total) : 0.0f;
    out->polarity = 0;
    return 1;
}

// Widens the blanking until the horizontal total is a multiple of 4. A width of 1366 with 160
// blanking totals 1526, which becomes 1528, so the blanking grows to 162. Front porch and sync
// stay as they are, so the extra pixels go to the back porch. The clock is recomputed to hold the
// rate.
void RoundupHBlankToMultiple4(tagSBlankTiming* timing, int enable, int width, int height,
                              float rate) {
    if (!timing || !enable) {
        return;
    }
    const int hTotal = timing->hBlank + width;
    if (hTotal % 4 == 0) {
        return;
    }
    const int newTotal = hTotal / 4 * 4 + 4;
    timing->hBlank = static_cast<uint16_t>(newTotal - width);
    timing->pixelClock =
        PixelClockOf(static_cast<uint64_t>(timing->vBlank + height) * static_cast<uint64_t>(newTotal),
                     rate);
}

// Follows the VESA CVT formulas, with standard or reduced blanking. It fills blanking, sync,
// polarity and clock but not hActive, vActive or frameRate, which are left to the caller.
void CalCVTtiming(int width, int height, float rate, int interlaced, int reducedBlanking,
                  int margins, tagSBlankTiming* out, int roundTo4) {
    if (!out) {
        return;
    }
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        // No timing exists for a zero, negative or unknown rate.
        spdlog::error("CalCVTtiming: refused frame rate {} for {}x{}", rate, width, height);
        out->hBlank = out->hFrontPorch = out->hSync = out->vBlank = 0;
        out->vFrontPorch = out->vSync = 0;
        out->polarity = 0;
        out->pixelClock = 0;
        return;
    }

    // Rounds the width up to a multiple of 8, 1366 to 1368. This value serves the aspect test and
    // the blanking formula; the totals further down use the real width.
    const float r = std::floor((width + 8 - 1) * 0.125f) * 8.0f;
    auto candidate = [](float q) { return std::floor(q * 0.125f) * 8.0f; };
    // The vertical sync width signals the aspect ratio, and 10 means none matched. For 1920x1080
    // the 4:3 candidate is 1440 and the 16:9 candidate 1920, so it is 5.
    int vSync = 10;
    if (candidate(static_cast<float>(height * 4 / 3)) == r) {
        vSync = 4;
    } else if (candidate(static_cast<float>(16 * height / 9)) == r) {
        vSync = 5;
    } else if (candidate(static_cast<float>(16 * height / 10)) == r) {
        vSync = 6;
    } else if (candidate(5.0f * height * 0.25f) == r) {
        vSync = 7;
    } else if (candidate(static_cast<float>(15 * height / 9)) == r) {
        vSync = 7;
    }

    const float leftMargin = margins ? std::floor(r * 1.8f / 100.0f * 0.125f) * 8.0f : 0.0f;
    const float lines = interlaced ? std::floor(height * 0.5f) : static_cast<float>(height);
    const float topMargin = margins ? std::floor(0.018f * lines) : 0.0f;

    int hBlank = 0;
    int hSync = 0;
    int hBackPorch = 0;
    int vBlank = 0;
    uint8_t polarity = 0;
    if (reducedBlanking) {
        // Line time in microseconds once 460 of the frame are set aside for blanking. For
        // 1920x1080 at 60 Hz it is about 15.01, so 31 lines are needed; this exceeds the minimum
        // of 5 + 3 + 6, and vBlank is 31.
        const float period = (1000000.0f / rate - 460.0f) / (lines + 2.0f * topMargin);
        const int vbi = static_cast<int>(std::floor(460.0f / period)) + 1;
        vBlank = std::max(vSync + 3 + 6, vbi);
        hBlank = 160;
        hSync = 32;
        hBackPorch = 80;
        polarity = 1;
    } else {
        const float active = r + 2.0f * leftMargin;
        const float inter = interlaced ? 0.5f : 0.0f;
        // Estimated line time in microseconds, with 550 of the frame reserved for sync and back
        // porch. For 1920x1080 at 60 Hz it is about 14.88.
        const float period =
            ((1.0f / rate - 0.00055f) / (2.0f * topMargin + lines + 3.0f + inter)) * 1000000.0f;
        // The blanking share falls as lines get longer; the floor of 20 percent keeps low rates
        // from losing their blanking. In the 1080-line example it is about 25.5 percent, and the
        // blanking is cut to the 16-pixel multiple 656.
        const float duty = std::max(20.0f, 30.0f - 300.0f * period / 1000.0f);
        const float blank = std::floor(duty * active / (100.0f - duty) * 0.0625f) * 16.0f;
        const int vSyncBp = static_cast<int>(std::floor(550.0f / period)) + 1;
        vBlank = std::max(vSync + 3, vSyncBp) + 3;
        hBlank = static_cast<int>(blank);
        hBackPorch = static_cast<int>(blank * 0.5f);
        hSync = static_cast<int>(std::floor((active + blank) * 0.08f * 0.125f) * 8.0f);
        polarity = 2;
    }

    out->hBlank = static_cast<uint16_t>(hBlank);
    // Taken as the remainder, so front porch, sync and back porch add up to hBlank: 656 - 328 -
    // 200 = 128 in the standard example, 160 - 80 - 32 = 48 with reduced blanking.
    out->hFrontPorch = static_cast<uint16_t>(hBlank - hBackPorch - hSync);
    out->hSync = static_cast<uint16_t>(hSync);
    out->vBlank = static_cast<uint16_t>(vBlank);
    out->vFrontPorch = 3;
    out->vSync = static_cast<uint8_t>(vSync);
    out->polarity = polarity;

    const uint64_t hTotal = static_cast<uint64_t>(out->hBlank + width);
    const uint64_t vTotal = static_cast<uint64_t>(out->vBlank + height);
    out->pixelClock = PixelClockOf(vTotal * hTotal, rate);
    // Has to come last, because it adjusts the blanking and clock just stored.
    RoundupHBlankToMultiple4(out, roundTo4, width, height, rate);
}

// Calculates a progressive mode without margins. Any timing type other than the reduced one gets
// standard blanking.
void CalculateDetailTiming(int width, int height, float rate, uint8_t timingType,
                           tagEnumBitWidth /*bitWidth*/, tagSBlankTiming* out, int roundTo4) {
    CalCVTtiming(width, height, rate, 0, timingType == kTimingTypeCvtReduced ? 1 : 0, 0, out,
                 roundTo4);
}

void CalVideoTiming(uint16_t boardType, uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                    const tagSVibVideoEDID* edid, tagSBlankTiming* out) {
    if (!edid || !out) {
        return;
    }
    const unsigned source = (edid->mode & kEdidModeSourceMask) >> kEdidModeSourceShift;
    // A supplied EDID describes the whole mode, so the request's own width, height and rate are
    // ignored on this route.
    if (source == kEdidSourceCustomEdid) {
        GetBlankTimingFromEDIDData(edid->custom.edid, out);
        return;
    }
    tagSEDIDProtocal proto;
    VideoProcessorProtocolToEDIDProtocol(kVideoProcessorType, boardType, portType, portIdx, edidKind,
                                         edid, &proto);
    // Custom timings are taken as given; the rounding to 4 is applied only to calculated ones.
    if (proto.timingType == kTimingTypeCustom) {
        *out = proto.timing;
        return;
    }
    CalculateDetailTiming(proto.width, proto.height, proto.frameRate,
                          static_cast<uint8_t>(proto.timingType),
                          static_cast<tagEnumBitWidth>(proto.bitWidth), out,
                          static_cast<int>(proto.roundTo4));
    out->hActive = proto.width;
    out->vActive = proto.height;
}

// Looks for a table row first, then calculates with reduced blanking. The tolerance of 0.001 keeps
// 59.94 from matching a 60 Hz row: 4096x2160 gives 594,000,000 at 60 but is calculated at 59.94.
uint32_t CalPixelClk(int width, int height, float rate, int roundTo4) {
    for (const tagSPixelClkData& row : pixelClkData) {
        if (static_cast<int>(row.width) == width && static_cast<int>(row.height) == height &&
            std::fabs(rate - row.rate) < 0.001f) {
            return row.pixelClockMHz * 1000000u;
        }
    }
    tagSBlankTiming timing;
    CalCVTtiming(width, height, rate, 0, 1, 0, &timing, roundTo4);
    return timing.pixelClock;
}

// Accepts modes whose reduced-blanking clock is at most 160 MHz. 1920x1080 at 60 Hz needs 2080 *
// 1111 * 60 = 138,652,800 and passes; 2560x1440 needs 241,699,200 and doesn't.
bool IsReslutionOk(int width, int height, float rate) {
    tagSBlankTiming timing;
    CalCVTtiming(width, height, rate, 0, 1, 0, &timing, 0);
    return timing.pixelClock < 160000001u;
}

// Leaves *timingId unchanged when nothing matches, so the caller must preset it to tell a miss
// from a hit.
void MatchTimingID(int width, int height, int rate, uint8_t* timingId) {
    if (!timingId) {
        return;
    }
    struct Mode {
        int width;
        int height;
        uint8_t id;
    };
    static constexpr Mode kModes[] = {
        {1024, 768, 1},  {1280, 960, 2},  {1280, 1024, 3}, {1366, 768, 4},
        {1400, 1050, 5}, {1440, 900, 6},  {1600, 900, 7},  {1680, 1050, 8},
        {1920, 1080, 9}, {1920, 1200, 10}, {2048, 1152, 11},
    };
    // Handled apart because its id depends on the rate and 50 Hz is not accepted; the listed modes
    // share one id for 50 and 60 Hz.
    if (width == 800 && height == 600) {
        if (rate == 60) {
            *timingId = 0;
        } else if (rate == 120) {
            *timingId = 12;
        }
        return;
    }
    if (rate != 60 && rate != 50) {
        return;
    }
    for (const Mode& m : kModes) {
        if (m.width == width && m.height == height) {
            *timingId = m.id;
            return;
        }
    }
}

uint8_t ChoseEdidStandard() {
    return 0;
}

void PrintInfo(const tagSBlankTiming* /*timing*/) {}
