#pragma once

#include <cstddef>
#include <cstdint>

// Cutting of one TCP connection's byte stream into heartbeats and host
// frames. The connection keeps the held bytes; these functions only read
// and consume them.
namespace tcppacking {

constexpr size_t kRcvBufferSize = 32768;
constexpr size_t kHeartbeatSize = 8;
constexpr size_t kSkipBlockSize = 262;
constexpr size_t kMinFrame = 16;
constexpr size_t kMaxFrame = 16384;
// Held bytes go stale when the next read comes this long after the end of
// the last, and nothing more of the host waited for the service then.
constexpr int64_t kStaleNs = 1000999999;

extern const uint8_t kHeartbeatAnswer[kHeartbeatSize];

// Receiver of what the cutter finds, in stream order.
class IPackingSink {
public:
    virtual ~IPackingSink() = default;
    virtual void onHeartbeat() = 0;
    virtual void onFrame(const uint8_t* bytes, size_t size) = 0;
    // Asked after each frame and heartbeat: true when it was not taken; it
    // stays first of the held bytes and the cutting ends there.
    virtual bool keepsFrame() const { return false; }
};

// True when held bytes are old enough at nowNs to be dropped, the last
// read having ended at lastReadNs: the clock's half of the rule.
bool isStale(size_t held, int64_t lastReadNs, int64_t nowNs);

// Cuts the held bytes: heartbeats (99 99 00 08 + 4 bytes), 262-byte blocks
// beginning AA 44 (skipped), frames by the 16-bit little-endian length at
// offsets 3 and 4 (16 to 16384; any other length drops everything held).
// Returns the count of bytes still held, moved to the buffer's start.
size_t cut(uint8_t* buffer, size_t held, IPackingSink& sink);

}  // namespace tcppacking
