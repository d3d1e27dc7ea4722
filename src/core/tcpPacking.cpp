#include "core/tcpPacking.h"

#include <cstring>

namespace tcppacking {

const uint8_t kHeartbeatAnswer[kHeartbeatSize] = {0x99, 0x99, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00};

bool isStale(size_t held, int64_t lastReadNs, int64_t nowNs)
{
    return held != 0 && nowNs - lastReadNs > kStaleNs;
}

size_t cut(uint8_t* buffer, size_t held, IPackingSink& sink)
{
    size_t start = 0;
    while (held - start > 0) {
        const uint8_t* p = buffer + start;
        const size_t left = held - start;
        if (left >= kHeartbeatSize && p[0] == 0x99 && p[1] == 0x99 && p[2] == 0x00 && p[3] == 0x08) {
            sink.onHeartbeat();
            if (sink.keepsFrame()) {
                break;
            }
            start += kHeartbeatSize;
            continue;
        }
        if (left >= kSkipBlockSize && p[0] == 0xAA && p[1] == 0x44) {
            start += kSkipBlockSize;
            continue;
        }
        if (left < kMinFrame) {
            break;
        }
        const size_t length = static_cast<size_t>(p[3] | (p[4] << 8));
        if (length < kMinFrame || length > kMaxFrame) {
            return 0;
        }
        if (left < length) {
            break;
        }
        sink.onFrame(p, length);
        if (sink.keepsFrame()) {
            break;
        }
        start += length;
    }
    const size_t rest = held - start;
    if (start != 0 && rest != 0) {
        std::memmove(buffer, buffer + start, rest);
    }
    return rest;
}

}  // namespace tcppacking
