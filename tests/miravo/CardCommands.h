#pragma once
// The receiving-card tunnel commands among queued wrappers, read back: the
// board they address, the port on it and the card packet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

namespace cardcommands {

constexpr size_t kPayload = 32;
constexpr size_t kTunnelHeader = 23;
constexpr uint8_t kTunnel = 0xCC;
constexpr uint8_t kSwitchPacket = 0x33;
constexpr uint8_t kBeaconFunction = 2;
constexpr uint8_t kTestModeFunction = 0x09;

struct SCardCommand {
    uint16_t slot = 0;
    uint8_t boardType = 0;
    uint16_t port = 0;
    std::vector<uint8_t> packet;

    uint16_t card() const { return static_cast<uint16_t>((packet.at(3) << 8) | packet.at(4)); }
};

// The tunnel commands of the wrappers, in order.
inline std::vector<SCardCommand> tunnelled(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
{
    std::vector<SCardCommand> out;
    for (const auto& w : wrappers) {
        if (w == nullptr || w->bufferSize < static_cast<int64_t>(kPayload + kTunnelHeader)) {
            continue;
        }
        const uint8_t* p = w->data + kPayload;
        if (p[16] != kTunnel) {
            continue;
        }
        SCardCommand c;
        c.slot = static_cast<uint16_t>(p[1] | (p[2] << 8));
        c.boardType = p[6];
        c.port = static_cast<uint16_t>(p[17] | (p[18] << 8));
        const size_t length = p[21] | (p[22] << 8);
        c.packet.assign(p + kTunnelHeader, p + kTunnelHeader + length);
        out.push_back(std::move(c));
    }
    return out;
}

// Switch packets of one function as "slot/board type/port/card/value", in
// order; the value is the beacon's switch, or the test mode (-1: off).
inline std::vector<std::string> switches(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers,
                                         uint8_t function)
{
    std::vector<std::string> out;
    for (const SCardCommand& c : tunnelled(wrappers)) {
        if (c.packet.size() < 12 || c.packet[0] != kSwitchPacket || c.packet[5] != function) {
            continue;
        }
        const int value = function != kTestModeFunction ? c.packet[6] : c.packet[6] != 0 ? c.packet[11] : -1;
        out.push_back(std::to_string(c.slot) + "/" + std::to_string(c.boardType) + "/" + std::to_string(c.port) +
                      "/" + std::to_string(c.card()) + "/" + std::to_string(value));
    }
    return out;
}

}  // namespace cardcommands
