#pragma once
// Plain records that the hardware model keeps per port and per output group.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Stores a plain record when its bytes differ; 1 when stored, else 0.
template <typename T>
int storeBytes(T& field, const T& value)
{
    if (std::memcmp(&field, &value, sizeof(T)) == 0) {
        return 0;
    }
    std::memcpy(&field, &value, sizeof(T));
    return 1;
}

// Custom timing of a video port (mode source 1).
struct tagSVibVideoCustomTiming {
    uint16_t hFrontPorch = 0;
    uint16_t vFrontPorch = 0;  // only the low byte is used
    uint16_t hSync = 0;
    uint16_t vSync = 0;  // only the low byte is used
    uint8_t hPolarity = 0;  // bit 0: 1 = positive
    uint8_t vPolarity = 0;  // bit 0: 1 = positive
    uint16_t hBackPorch = 0;
    uint16_t vBackPorch = 0;
};

// EDID settings of an input port (and, as tagSOGEDID, of an output group).
struct tagSVibVideoEDID {
    uint16_t rate = 0;  // frame rate x 100; 5994 and 2997 are the NTSC rates
    uint16_t width = 0;
    uint16_t height = 0;
    // bits 0-1 bit depth, 8-10 blanking kind, 11 no extension block,
    // 12-13 source (0 computed, 1 custom timing, 2 custom EDID)
    uint16_t mode = 0;
    uint16_t reserved = 0;
    union {
        tagSVibVideoCustomTiming timing;
        uint8_t edid[256];
    } custom{};
};
static_assert(sizeof(tagSVibVideoEDID) == 266, "tagSVibVideoEDID is 266 bytes");
static_assert(offsetof(tagSVibVideoEDID, custom) == 10, "custom fields start at byte 10");

using tagSOGEDID = tagSVibVideoEDID;

// Mode word fields of tagSVibVideoEDID.
constexpr uint16_t kEdidModeBitDepthMask = 0x0003;
constexpr int kEdidModeBlankShift = 8;
constexpr uint16_t kEdidModeBlankMask = 0x0700;
constexpr uint16_t kEdidModeNoExtension = 0x0800;
constexpr int kEdidModeSourceShift = 12;
constexpr uint16_t kEdidModeSourceMask = 0x3000;
constexpr uint16_t kEdidSourceComputed = 0;
constexpr uint16_t kEdidSourceCustomTiming = 1;
constexpr uint16_t kEdidSourceCustomEdid = 2;

#include <vector>

#pragma pack(push, 1)
// Colour temperature of an output group: flags (bit 0 enable, bit 1 better gray),
// temperature in kelvin and the red, green, blue gains (10000 = 1.0).
struct tagSOGColorTemperature {
    uint8_t flags = 0x02;
    uint16_t temperature = 6504;
    uint16_t r = 10000;
    uint16_t g = 10000;
    uint16_t b = 10000;
};
static_assert(sizeof(tagSOGColorTemperature) == 9, "tagSOGColorTemperature is 9 bytes");

struct tagSOGColorAdjust {
    int16_t hue = 0;
    uint16_t saturation = 10000;
    int16_t brightCompensation = 0;
    uint16_t contrast = 10000;
    uint16_t blackLevel = 0;
};
static_assert(sizeof(tagSOGColorAdjust) == 10, "tagSOGColorAdjust is 10 bytes");

struct tagSOGHdr {
    uint8_t mode = 0;
    uint8_t dynamicCali = 0;
};

// Screen state, freeze, test pattern, trimming and camera correction of a group.
struct tagSOGRealTimeParam {
    uint8_t screenEnable = 0;
    uint8_t freeze = 0;
    uint8_t measuringColorSpace = 0;
    uint8_t mode = 0;
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
    uint8_t testByte10 = 0;
    uint8_t stretch = 1;
    uint16_t spacing = 8;
    uint8_t speed = 50;
    uint8_t testByte15 = 3;
    uint8_t trimming[27] = {};
    uint8_t cameraCorrect[30] = {};
};
static_assert(sizeof(tagSOGRealTimeParam) == 73, "tagSOGRealTimeParam is 73 bytes");

struct tagSPresetSceneCntValid {
    uint16_t id = 0;
    uint8_t valid = 0;  // 1 valid, 0 invalid
};
#pragma pack(pop)

// Preset-scene ids of an output group in the order shown to users.
struct tagSPresetSceneCnt {
    uint16_t lastId = 0;
    std::vector<tagSPresetSceneCntValid> list;
};

#pragma pack(push, 1)
// A colour space given by the CIE x, y of red, green, blue and white.
struct tagSOGCustomOutputColorSpace {
    float redX = 0.0F;
    float redY = 0.0F;
    float greenX = 0.0F;
    float greenY = 0.0F;
    float blueX = 0.0F;
    float blueY = 0.0F;
    float whiteX = 0.0F;
    float whiteY = 0.0F;
};
#pragma pack(pop)
static_assert(sizeof(tagSOGCustomOutputColorSpace) == 32, "tagSOGCustomOutputColorSpace is 32 bytes");
