#pragma once
// Little-endian fields read from a byte buffer.

#include <cstdint>

namespace littleendian {

inline uint16_t le16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace littleendian
