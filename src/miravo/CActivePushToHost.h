#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frameWrapper.h"
#include "miravo/miravoToHost.h"

// Cuts notifications into push frames for the desktop application.
//
// Push frame: F6, 2 reserved, u16 length (payload + 19), 3 reserved,
// kind 3, the 24-bit id high byte first, 2 reserved, u16 chunk count,
// u16 chunk index, the payload (at most 32768 bytes) and an 8-bit sum
// of everything before it.
class CActivePushToHost {
public:
    static constexpr size_t kChunkSize = 32768;
    static constexpr size_t kFrameOverhead = 19;
    static constexpr uint8_t kStart = 0xF6;
    static constexpr uint8_t kKindPush = 3;

    std::vector<FrameWrapperPtr> activePushToHost(std::vector<SPushToHostFrame> records);
};
