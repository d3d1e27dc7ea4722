#pragma once
// EDID and custom-timing settings of a video port.

#include <cstddef>
#include <cstdint>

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
