#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/tcpPacking.h"
#include "miravo/AnswerFrame.h"

// The host's side of the request road: a request message cut into packs,
// each in a host frame of command 0x0002, and the service's frames read back
// from a byte stream.
namespace clientframes {

constexpr uint16_t kCommand = 0x0002;
// Transfer modes: every pack acknowledged, or only the whole request answered.
constexpr uint16_t kModeAcknowledged = 1;
constexpr uint16_t kModeUnacknowledged = 2;
// Host header, pack header and sum around each slice.
constexpr size_t kFrameOverhead = 16 + 16 + 1;
// The payload of one pack when its frame is as long as the TCP road takes.
size_t maxSlice();
// Packs of one request at most (the pack count is 16 bits).
constexpr size_t kMaxPacks = 0xFFFF;
// The longest message one request carries with slices of that size.
inline size_t maxBody(size_t slice) { return kMaxPacks * slice; }
inline bool fitsOneRequest(size_t bytes, size_t slice) { return bytes <= maxBody(slice); }

constexpr size_t kHeartbeatSize = tcppacking::kHeartbeatSize;
// What the host sends to keep a connection alive, and what it hears back:
// the service echoes these bytes.
inline const uint8_t* const kHeartbeat = tcppacking::kHeartbeatAnswer;

struct SOperationId {
    int main = 0;
    int sub = 0;
    int grand = 0;
};

// One frame of a request: pack index of count, with its slice of body.
std::vector<uint8_t> requestFrame(const SOperationId& op, uint16_t serial, uint16_t mode, uint16_t count,
                                  uint16_t index, const uint8_t* slice, size_t length);
// The whole request in frames of at most slice payload bytes (an empty body
// is one pack without payload); empty when it needs more than kMaxPacks.
std::vector<std::vector<uint8_t>> requestFrames(const SOperationId& op, uint16_t serial, uint16_t mode,
                                                const std::string& body, size_t slice);

// One frame of the service, joined with the chunks before it.
struct SMessage {
    uint8_t kind = 0;
    uint8_t ids[3] = {0, 0, 0};
    uint16_t serial = 0;
    std::string payload;
    // The notification id of a kind-3 message: ids high byte first.
    uint32_t notificationId() const { return (uint32_t{ids[0]} << 16) | (uint32_t{ids[1]} << 8) | ids[2]; }
};

// Reads the service's byte stream: heartbeat echoes are skipped, frames are
// checked and their chunks joined in index order.
class CStreamReader {
public:
    enum class EStatus : uint8_t { Ok, NotFrame };

    // Adds received bytes; whole messages go to out. NotFrame once the stream
    // held bytes that are neither a heartbeat nor a frame: it then reads no more.
    EStatus feed(const uint8_t* bytes, size_t size, std::vector<SMessage>& out);
    // A datagram: exactly one frame, or a heartbeat echo.
    EStatus feedDatagram(const uint8_t* bytes, size_t size, std::vector<SMessage>& out);
    // What the last NotFrame saw, for the user.
    const std::string& fault() const { return m_fault; }

private:
    EStatus take(const answerframe::SFrameView& frame, std::vector<SMessage>& out);

    std::vector<uint8_t> m_held;
    bool m_broken = false;
    std::string m_fault;
    struct SJoin {
        uint16_t count = 0;
        std::map<uint16_t, std::string> chunks;
    };
    std::map<std::tuple<uint8_t, uint32_t, uint16_t>, SJoin> m_joins;
};

}  // namespace clientframes
