#pragma once

#include <cstdint>

#include "core/frameWrapper.h"

// One FPGA command before it is wrapped.
struct tagSA2FCmdDeal {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint32_t interval = 0;
    uint32_t transport = 0; // 1: SPI link, anything else: raw Ethernet
    uint32_t priority = 1;
    int32_t controlType = FrameControlType_UNKNOWN;
    uint16_t length = 0;
    uint32_t flag = 1;
    uint8_t payload[1536] = {};
};
