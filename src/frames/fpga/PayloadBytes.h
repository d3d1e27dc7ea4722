#pragma once
// Little-endian fields of an FPGA command payload, and the bits of the
// parameter groups' change mask.

#include <cstdint>

namespace payloadbytes {

inline void putU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void putU32(uint8_t* at, uint32_t value)
{
    putU16(at, static_cast<uint16_t>(value & 0xFFFF));
    putU16(at + 2, static_cast<uint16_t>(value >> 16));
}

// Bit n of a change mask.
constexpr uint64_t bit(int n) { return 1ULL << n; }

}  // namespace payloadbytes
