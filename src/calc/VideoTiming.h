#pragma once
// Blanking timings and pixel clocks of video modes (CVT 1.1, custom timings,
// custom EDIDs).

#include <cstdint>

#include "calc/EdidRecords.h"

// Blanking timing of one video mode.
struct tagSBlankTiming {
    uint16_t hBlank = 0;
    uint16_t hFrontPorch = 0;
    uint16_t hSync = 0;
    uint16_t vBlank = 0;
    uint8_t vFrontPorch = 0;
    uint8_t vSync = 0;
    uint16_t hActive = 0;
    uint16_t vActive = 0;
    float frameRate = 0.0f;
    uint32_t pixelClock = 0;  // Hz
    uint8_t polarity = 0;     // bit 0 H sync positive, bit 1 V sync positive
};

enum tagEnumInputType : uint32_t {
    INPUT_TYPE_DVI = 1,
    INPUT_TYPE_HDMI = 2,
    INPUT_TYPE_DP = 3,
    INPUT_TYPE_DVI_HDMIA = 4,
};

enum tagEnumBitWidth : uint32_t {
    BIT_WIDTH_8 = 0,
    BIT_WIDTH_10 = 1,
    BIT_WIDTH_12 = 2,
};

enum tagEnumColorSpace : uint8_t {
    COLOR_SPACE_RGB = 0x01,
    COLOR_SPACE_YCBCR444 = 0x02,
    COLOR_SPACE_YCBCR422 = 0x04,
    COLOR_SPACE_YCBCR420 = 0x08,
};

constexpr uint32_t kTimingTypeCvt = 0;
constexpr uint32_t kTimingTypeCvtReduced = 1;
constexpr uint32_t kTimingTypeCustom = 2;

// Working record of the EDID builder.
struct tagSEDIDProtocal {
    uint16_t width = 0;
    uint16_t height = 0;
    float frameRate = 0.0f;
    uint32_t timingType = 0;
    uint32_t inputType = 0;  // tagEnumInputType
    uint32_t bitWidth = 0;   // tagEnumBitWidth
    uint8_t colorSpace = 0;  // tagEnumColorSpace flags
    uint8_t productCode = 0;
    uint8_t physicalAddress = 0;
    uint8_t extension = 0;
    uint8_t hdmiLevel = 0;  // 0 HDMI 1.4, 1 HDMI 2.0, 2 HDMI 2.1
    tagSBlankTiming timing;
    uint32_t roundTo4 = 0;
};

struct tagSPixelClkData {
    uint32_t width;
    uint32_t height;
    float rate;
    uint32_t pixelClockMHz;
};
extern const tagSPixelClkData pixelClkData[14];

void CalVideoTiming(uint16_t boardType, uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                    const tagSVibVideoEDID* edid, tagSBlankTiming* out);

uint8_t VideoProcessorProtocolToEDIDProtocol(uint8_t processorType, uint16_t boardType,
                                             uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                                             const tagSVibVideoEDID* edid, tagSEDIDProtocal* out);

uint8_t GetBlankTimingFromEDIDData(const uint8_t* edid, tagSBlankTiming* out);

void CalculateDetailTiming(int width, int height, float rate, uint8_t timingType,
                           tagEnumBitWidth bitWidth, tagSBlankTiming* out, int roundTo4);

void CalCVTtiming(int width, int height, float rate, int interlaced, int reducedBlanking,
                  int margins, tagSBlankTiming* out, int roundTo4);

uint32_t CalPixelClk(int width, int height, float rate, int roundTo4);

// The processor type this service reports in its EDID and timing records.
inline constexpr uint8_t kVideoProcessorType = 12;

// Pieces of the conversion.
uint32_t findInputType(uint16_t portType);
uint32_t findInputBitWidth(uint16_t mode);
uint8_t findColorSpace();
uint8_t findInputPhysicalAddress(uint8_t portIdx);
void findInputTypeBitWidthColorSpace(uint16_t portType, uint16_t mode, uint32_t* inputType,
                                     uint32_t* bitWidth, uint8_t* colorSpace,
                                     uint8_t* physicalAddress, uint8_t portIdx);
void ChoseExtendBlock(uint8_t edidKind, uint16_t mode, uint8_t* extension, uint8_t* hdmiLevel);
uint32_t Is3In1BoardZuviRad(uint8_t processorType, uint16_t boardType, uint16_t portType);
void RoundupHBlankToMultiple4(tagSBlankTiming* timing, int enable, int width, int height,
                              float rate);
bool IsReslutionOk(int width, int height, float rate);
void MatchTimingID(int width, int height, int rate, uint8_t* timingId);
uint8_t ChoseEdidStandard();
void PrintInfo(const tagSBlankTiming* timing);

// Frame rate of a rate code (frame rate x 100).
float RateFromCode(uint16_t rateCode);
// Pixel clock of a total pixel count per frame at a rate, truncated and
// saturated to the 32-bit range. The count is the product of two totals of
// up to 17 bits, so it takes 64.
uint32_t PixelClockOf(uint64_t totalPixels, float rate);
