#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frameWrapper.h"

// Host frames of command 0x0002 as the desktop application sends them.
namespace requestframes {

struct SPack {
    uint8_t main = 0;
    uint8_t sub = 0;
    uint8_t grand = 0;
    uint16_t serial = 0;
    uint16_t count = 1;
    uint16_t index = 0;
    std::vector<uint8_t> slice{};
    uint16_t mode = 2;
    // Added to the pack length field.
    int lengthDelta = 0;
    // Added to the checksum.
    uint8_t sumDelta = 0;
};

inline void putU16(std::vector<uint8_t>& bytes, size_t at, size_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline std::vector<uint8_t> bytes(const SPack& pack)
{
    const size_t n = 16 + 16 + pack.slice.size() + 1;
    std::vector<uint8_t> out(n, 0);
    out[0] = 0x02;  // command 0x0002, sub-command 0
    putU16(out, 3, n);
    putU16(out, 14, pack.mode);
    out[16] = pack.main;
    out[17] = pack.sub;
    out[18] = pack.grand;
    putU16(out, 19, pack.serial);
    putU16(out, 24, pack.count);
    putU16(out, 26, pack.index);
    putU16(out, 28, static_cast<size_t>(static_cast<int>(16 + pack.slice.size()) + pack.lengthDelta));
    std::copy(pack.slice.begin(), pack.slice.end(), out.begin() + 32);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        sum = static_cast<uint8_t>(sum + out[i]);
    }
    out[n - 1] = static_cast<uint8_t>(sum + pack.sumDelta);
    return out;
}

inline FrameWrapperPtr wrapper(const std::vector<uint8_t>& frame, int64_t fd = 0)
{
    auto w = std::make_shared<_stFrameWrapper>();
    w->setData(frame.data(), static_cast<int64_t>(frame.size()));
    w->fd = fd;
    w->channelType = FrameChannelType_HTA_LAN;
    return w;
}

inline FrameWrapperPtr wrapper(const SPack& pack, int64_t fd = 0) { return wrapper(bytes(pack), fd); }

// Request (5,7,1), which the worker answers 1, in two packs: its message
// (field 1 = 1, then an unknown field of filler) cut in two, frames of 633
// and 438 bytes.
inline std::vector<SPack> twoPackRequest(uint16_t serial)
{
    std::vector<uint8_t> message = {0x08, 0x01, 0x7A, 0xE8, 0x07};
    message.resize(1005, 0x55);
    const std::vector<uint8_t> first(message.begin(), message.begin() + 600);
    const std::vector<uint8_t> second(message.begin() + 600, message.end());
    return {SPack{5, 7, 1, serial, 2, 0, first, 2}, SPack{5, 7, 1, serial, 2, 1, second, 2}};
}

}  // namespace requestframes
