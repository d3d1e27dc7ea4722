#pragma once
// Vsync records of the hardware model.

#include <cstdint>

// Kind of vsync source, 0 to 2 as the FPGA reports it.
enum tagEVsync : uint8_t {};

#pragma pack(push, 1)
// The vsync (genlock) source: which input drives the output timing.
struct tagSVsyncInfoVsyncSource {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint8_t reserved = 0;  // written as 0
    uint8_t signalType = 0;
    uint8_t portIdx = 0;

    bool operator==(const tagSVsyncInfoVsyncSource& other) const = default;
};
#pragma pack(pop)
static_assert(sizeof(tagSVsyncInfoVsyncSource) == 6, "tagSVsyncInfoVsyncSource is 6 bytes");
