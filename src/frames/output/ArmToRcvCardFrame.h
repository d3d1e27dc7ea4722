#pragma once

#include <cstdint>
#include <vector>

// Receiving-card command frames, tunnelled through the FPGA of the output boards.
class CArmToRcvCardFrame {
public:
    static constexpr uint16_t kAllPorts = 0xFFFF;
    static constexpr uint16_t kPortCount = 80;
    static constexpr uint16_t kMaxLength = 16384;

    // One tunnel send as handed over: the port and the card bytes.
    struct SSent {
        uint16_t port = 0;
        std::vector<uint8_t> bytes;
        uint32_t interval = 0;
    };

    // Tunnels the bytes to an output port (0..79) or to every port (0xFFFF)
    // at once; any other port, no data or more than 16384 bytes: nothing.
    // False when nothing was sent.
    static bool sendToRcv(uint16_t port, const uint8_t* data, uint16_t length, uint32_t interval);

    // Asks every output board's receiving cards to reload their stored
    // parameters; so far it only records its call (leastFormCalls).
    static void loadRcvCardParam();

    // The sends so far, oldest first (the desktop has no FPGA to reach).
    static std::vector<SSent> sentFrames();
    static void clearSentFrames();
};
