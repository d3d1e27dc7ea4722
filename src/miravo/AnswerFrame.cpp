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
}  // namespace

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
