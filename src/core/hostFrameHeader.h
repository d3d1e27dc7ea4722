#pragma once

#include <cstddef>
#include <cstdint>

// Header of a host frame (multi-byte fields little-endian):
//   0 command(2) 2 subCommand(1) 3 length(2) 5 deviceIndex(2)
//   7 targetIndex(2) 9 flags(1) 10..15 unused, 16 targetBitmap(32) when
//   flags bit 0 is set; the payload follows at 16 or 48.
struct SHostFrameHeader {
    uint16_t command = 0;
    uint8_t subCommand = 0;
    uint16_t length = 0;
    uint16_t deviceIndex = 0;
    uint16_t targetIndex = 0;
    uint8_t flags = 0;
};

namespace hostframe {

constexpr size_t kHeaderSize = 16;
constexpr size_t kBitmapSize = 32;
constexpr uint8_t kFlagBitmap = 0x01;
constexpr uint8_t kFlagEncrypted = 0x08;
constexpr uint16_t kBroadcastTarget = 0xFFFF;

// Reads the 16 header bytes; false when fewer are held.
bool readHeader(const uint8_t* bytes, size_t size, SHostFrameHeader& header);

// 16, or 48 with the bitmap flag.
uint16_t dataOffset(uint8_t flags);

// True when the header's fields lie within the bytes held: at least 16
// bytes, a length of at least the payload offset and at most the bytes
// held, and a device index the bitmap covers. Frames failing this are
// neither addressed here nor valid.
bool isWellFormed(const uint8_t* bytes, size_t size);

// Addressing: the 0x00EB magic, the bitmap bit of deviceIndex, or
// targetIndex 0xFFFF / equal to deviceIndex.
bool isForMe(const uint8_t* bytes, size_t size);

// Validity; deciphers the payload of the encrypted commands in place.
bool isValid(uint8_t* bytes, size_t size);

// 8-bit additive sum of count bytes; 0 for null or 0 bytes.
uint8_t checkSum(const uint8_t* bytes, size_t count);

}  // namespace hostframe
