#include "miravo/AnswerFrame.h"

#include <cstring>

#include "core/hostFrameHeader.h"

namespace answerframe {

namespace {
void putU16(uint8_t* p, size_t value)
{
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

EReadResult read(const uint8_t* bytes, size_t size, SFrameView& frame)
{
    if (size == 0) {
        return EReadResult::Partial;
    }
    if (bytes[0] != kStart) {
        return EReadResult::NotFrame;
    }
    if (size < 5) {
        return EReadResult::Partial;
    }
    const size_t total = getU16(bytes + 3);
    if (total < kOverhead) {
        return EReadResult::NotFrame;
    }
    if (size < total) {
        return EReadResult::Partial;
    }
    if (hostframe::checkSum(bytes, total - 1) != bytes[total - 1]) {
        return EReadResult::NotFrame;
    }
    frame.kind = bytes[8];
    frame.ids[0] = bytes[9];
    frame.ids[1] = bytes[10];
    frame.ids[2] = bytes[11];
    frame.serial = getU16(bytes + 12);
    frame.count = getU16(bytes + 14);
    frame.index = getU16(bytes + 16);
    frame.payload = bytes + kPayloadOffset;
    frame.length = total - kOverhead;
    frame.size = total;
    return EReadResult::Frame;
}

void write(uint8_t* out, uint8_t kind, const uint8_t ids[3], uint16_t serial, uint16_t count, uint16_t index,
           const uint8_t* payload, size_t length)
{
    const size_t total = length + kOverhead;
    out[0] = kStart;
    putU16(out + 3, total);
    out[8] = kind;
    out[9] = ids[0];
    out[10] = ids[1];
    out[11] = ids[2];
    putU16(out + 12, serial);
    putU16(out + 14, count);
    putU16(out + 16, index);
    if (length > 0 && payload != nullptr) {
        std::memcpy(out + kPayloadOffset, payload, length);
    }
    out[total - 1] = hostframe::checkSum(out, total - 1);
}

}  // namespace answerframe
