#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frameWrapper.h"
#include "frames/output/FpgaCommand.h"

// Receiving-card commands, tunnelled through the FPGA of the output boards
// (FPGA command 0xCC): the card data goes to the chain of cards behind one
// net port, or behind every port.
class CFpgaLanOutputThread;

class CArmToRcvCardFrame {
public:
    // The output manager's FPGA-LAN thread; null while none runs.
    static CFpgaLanOutputThread* fpgaLanThread();

    static constexpr uint16_t kAllPorts = 0xFFFF;
    static constexpr uint16_t kPortCount = 80;
    static constexpr size_t kPayloadSize = sizeof(tagSA2FCmdDeal::payload);
    static constexpr size_t kTunnelHeaderSize = 23;
    // Card data one command carries at most.
    static constexpr uint16_t kMaxLength = kPayloadSize - kTunnelHeaderSize;
    static constexpr uint8_t kTunnelCommand = 0xCC;

    // Tunnels the data to a device output port (0..79) or to every port of
    // every output board (0xFFFF, one command per board type) at once; any
    // other port, no data, more than 1513 bytes or a port not present:
    // nothing. The interval paces the commands (ms; its low byte also goes
    // to payload byte 3).
    static void sendToRcv(uint16_t port, const uint8_t* data, uint16_t length, uint32_t interval);
    // The same commands, returned for a batch instead of sent.
    static std::vector<std::shared_ptr<_stFrameWrapper>> sendToRcv_ex(uint16_t port, const uint8_t* data,
                                                                      uint16_t length, uint32_t interval);

    // Wraps one command (channel 7, control type 2) after the mode switch
    // and queues it; the _ex form returns it.
    static void SendFrameTransParentToRcv(const tagSA2FCmdDeal& cmd);
    static std::shared_ptr<_stFrameWrapper> SendFrameTransParentToRcv_ex(const tagSA2FCmdDeal& cmd);

    // Asks every output board's receiving cards to reload their stored
    // parameters; so far it only records its call (leastFormCalls).
    static void loadRcvCardParam();
    // The cards' PEMRA-bit and grey-scale refinement switches of the device
    // model for a port and card (0xFFFF: all), read under the hardware
    // model's receiving-card frame mutex; no frame is sent.
    static void setPemraBitSwitch(uint16_t port, uint16_t card);
    static void setGammaCaliSwitch(uint16_t port, uint16_t card);

    // The batch markers; the end marker is byte for byte the start marker.
    static std::shared_ptr<_stFrameWrapper> setBatchStart_ex();
    static std::shared_ptr<_stFrameWrapper> setBatchEnd_ex();

    // The command that interrupts a running detection, sent by the mode
    // switch; installed by the FPGA command builders.
    using DetectInterruptSender = void (*)();
    static void setDetectInterruptSender(DetectInterruptSender sender);

    void SetDownStreamTime() { m_downStreamTime = 0; }

    // The detect request of a detect type (frame 07) to every card behind
    // every port, sent as an automatic-detection frame; nothing without an
    // output board.
    static void detectRcvCard(int detectType, int subCmd);
    // The request payload: the tunnel header and the card data.
    struct tagSA2RDetectRcvCard {
        uint8_t header[kTunnelHeaderSize] = {};
        std::vector<uint8_t> cardData;
    };
    static constexpr size_t kDetectPayloadSize = 272;
    // Wraps the request (channel 7, control type 1, 304 bytes) and queues it.
    static void sendFrameAutoDetectRcv(const tagSA2RDetectRcvCard& request);

private:
    // Commands for the data, in sending order.
    static std::vector<tagSA2FCmdDeal> commandsFor(uint16_t port, const uint8_t* data, uint16_t length,
                                                   uint32_t interval);
    // Tunnel traffic holds back the cards' automatic detection.
    static void switchMode(const tagSA2FCmdDeal& cmd);
    static std::shared_ptr<_stFrameWrapper> wrap(const tagSA2FCmdDeal& cmd);
    static std::shared_ptr<_stFrameWrapper> batchMarker();

    uint32_t m_downStreamTime = 0;
};
