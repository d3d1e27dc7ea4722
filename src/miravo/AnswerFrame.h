#pragma once

#include <cstddef>
#include <cstdint>

// Frames to the desktop application (multi-byte fields little-endian):
//   0 F6, 1..2 reserved, 3 u16 length (payload + 19), 5..7 reserved, 8 kind,
//   9..11 ids, 12 u16 serial, 14 u16 chunk count, 16 u16 chunk index,
//   18 payload (at most 32768 bytes), then an 8-bit sum of every byte before it.
namespace answerframe {

constexpr uint8_t kStart = 0xF6;
constexpr size_t kChunkSize = 32768;
constexpr size_t kOverhead = 19;
constexpr size_t kPayloadOffset = 18;

enum Kind : uint8_t {
    kAnswer = 1,
    kUpgradeProgress = 2,
    kPush = 3,
};

// Chunks of a payload: a whole multiple of 32768 ends with an empty chunk.
inline size_t chunkCount(size_t size) { return size / kChunkSize + 1; }

// One frame as read back: its fields and where its payload lies.
struct SFrameView {
    uint8_t kind = 0;
    uint8_t ids[3] = {0, 0, 0};
    uint16_t serial = 0;
    uint16_t count = 0;
    uint16_t index = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
    // The whole frame's size, sum included.
    size_t size = 0;
};

enum class EReadResult : uint8_t {
    Frame,     // a whole frame was read
    Partial,   // a frame begins but more bytes are needed
    NotFrame,  // no start byte, a length below the overhead or a wrong sum
};

// Reads the frame at the start of bytes.
EReadResult read(const uint8_t* bytes, size_t size, SFrameView& frame);

// Writes one frame of length + 19 bytes into out, which the caller has zeroed.
void write(uint8_t* out, uint8_t kind, const uint8_t ids[3], uint16_t serial, uint16_t count, uint16_t index,
           const uint8_t* payload, size_t length);

}  // namespace answerframe
