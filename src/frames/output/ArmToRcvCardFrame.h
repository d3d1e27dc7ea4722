#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/frameWrapper.h"
#include "frames/output/FpgaCommand.h"

// Receiving-card commands, tunnelled through the FPGA of the output boards
// (FPGA command 0xCC): the card data goes to the chain of cards behind one
// net port, or behind every port.
class CFpgaLanOutputThread;

// One piece of a trimming rectangle: whole rows over its full width.
struct tagSTrimmingRect {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool operator==(const tagSTrimmingRect& other) const = default;
};

// The card packet of a trimming-factor write (command 0x85): the 14-byte
// header, the factors of one piece and a zero trailer.
struct tagSA2RWriteTrimming {
    uint8_t header[14] = {};
    std::vector<uint8_t> factors;
    uint32_t trailer = 0;
    std::vector<uint8_t> buffer() const;
};

// The same for a trimming-delta write (command 0x88, 27-byte header).
struct tagSA2RWriteTrimmingDelta {
    uint8_t header[27] = {};
    std::vector<uint8_t> deltas;
    uint32_t trailer = 0;
    std::vector<uint8_t> buffer() const;
};

// Prepared card parameter data: data pointers and their lengths (low 16
// bits used).
struct tagSA2FSendRcvCardRealParam {
    const uint8_t* const* data = nullptr;
    const uint32_t* lengths = nullptr;
    int32_t count = 0;
};

// One prepared command of card parameter data.
struct tagSA2FRcvCardRealParamItem {
    uint8_t data[1536] = {};
    int32_t length = 0;
    uint32_t interval = 0;
    int32_t reserved = -1;
    uint32_t reserved2 = 0;
};

struct tagSA2FSendRcvCardRealParamOverLoad {
    const tagSA2FRcvCardRealParamItem* items = nullptr;
    int32_t count = 0;
};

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

    using Wrappers = std::vector<std::shared_ptr<_stFrameWrapper>>;

    // Card packets carry their 16-bit fields big-endian.
    static void putBe16(uint8_t* at, uint16_t value)
    {
        at[0] = static_cast<uint8_t>(value >> 8);
        at[1] = static_cast<uint8_t>(value & 0xFF);
    }

    // ---- Trimming (seam correction) ----
    static constexpr uint32_t kFactorPieceLimit = 1024;
    static constexpr uint32_t kDeltaPieceLimit = 512;
    static constexpr size_t kMaxPieces = 255;
    static constexpr size_t kMaxTrimmingData = 65535;
    static constexpr size_t kMaxFactorBytes = 1495;
    static constexpr size_t kMaxDeltaBytes = 1482;

    // The pieces of a rectangle in row order; empty (with an error line)
    // when the rectangle is beyond what the commands can carry.
    static std::vector<tagSTrimmingRect> splitTrimmingFactorCmd(uint16_t x, uint16_t y, uint16_t width,
                                                                uint16_t height);
    static std::vector<tagSTrimmingRect> splitTrimmingDeltaCmd(int x, int y, int width, int height);
    // Writes the factors of a rectangle piece by piece (port form); a piece
    // whose bytes the data does not hold is skipped.
    static void sendTrimmingFactor(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                   uint16_t height, const uint8_t* data, uint16_t length);
    static Wrappers sendTrimmingFactor_ex(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                          uint16_t height, const std::vector<uint8_t>& data, int interval);
    // One read command for the rectangle; the replies are read-back replies.
    static void readTrimmingFactor(uint16_t port, uint16_t card, uint16_t x, uint16_t y, uint16_t width,
                                   uint16_t height);
    // Port 0xFFFF resets every card of every port.
    static void resetTrimmingFactor(uint16_t port, uint16_t card);
    static void reloadTrimmingFactor();
    static void sendTrimmingSolidCmd();
    static void writeTrimmingDelta(int port, int card, int moduleWidth, int moduleHeight, int x, int y, int width,
                                   int height, bool vertical, const std::vector<uint8_t>& delta);
    static Wrappers writeTrimmingDelta_ex(int port, int card, int moduleWidth, int moduleHeight, int x, int y,
                                          int width, int height, bool vertical, const std::vector<uint8_t>& delta,
                                          uint32_t interval);
    // One interval command per output board type, paced by the interval.
    static Wrappers writeTrimingDeltaInterval(uint32_t interval);

    // ---- Card switches (slot form: slot 0xFFFF is every output board type) ----
    // function 0: order display (byte 5 = 1), otherwise beacon (2).
    static void A2FSetRcvCardBeaconAndOrder(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card,
                                            int function, int value);
    // Off whatever `on` says while only the rear indicator may light.
    static void A2FSetRcvCardBeacon(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int on);
    static void A2FSetRcvCardOrder(uint16_t slot, uint8_t boardType, uint16_t port, int on);
    // pattern -1 switches the test pattern off.
    static void A2FSetRcvCardTestMode(uint16_t slot, uint8_t boardType, uint16_t port, uint16_t card, int pattern);
    static void ClearNetWorkErrors(uint16_t slot, uint8_t boardType, uint16_t port);
    // Asks every output board's receiving cards to reload their stored
    // parameters.
    static void loadRcvCardParam();

    // The card settings below read their inputs under the hardware model's
    // receiving-card frame mutex and define no card packet: nothing is sent.
    static void setCaliSwitch(uint16_t port, uint16_t card, uint8_t caliType);
    // The cards' PEMRA-bit and grey-scale refinement switches of the device
    // model for a port and card (0xFFFF: all).
    static void setPemraBitSwitch(uint16_t port, uint16_t card);
    static void setGammaCaliSwitch(uint16_t port, uint16_t card);
    static void setThermalEffectRemoval(uint16_t port, uint16_t card);
    static void setTrimmingSwitch(uint16_t port, uint16_t card, int on);
    static void setShutterSyncClose();

    // ---- Card parameter sets (device port ids; 0xFFFF: all) ----
    // No card packet is defined for these sets: the lists are empty.
    static Wrappers setSaveRcvParam(uint16_t port, uint16_t card);
    static Wrappers setCabinetInfo(uint16_t port, uint16_t card);
    static Wrappers setModuleInfo(uint16_t port, uint16_t card);
    // The ports that carry cabinets.
    static std::vector<uint16_t> whichPortNeedSendRealRcvParam(uint16_t port);
    // Decides per port whether the cards' real-time parameters are owed;
    // sends nothing.
    static void setRealRcvParam(uint16_t port, uint16_t card);
    static void SendRcvCardRealParam(const tagSA2FSendRcvCardRealParam& param, uint16_t port);
    static void SendRcvCardRealParam(const tagSA2FSendRcvCardRealParamOverLoad& param, uint16_t port);
    static Wrappers SendRcvCardRealParam_ex(const tagSA2FSendRcvCardRealParamOverLoad& param, uint16_t port);

    // The cards' original parameters of a port and card, installed by the
    // FPGA command builders; answers true while none is installed.
    using OriginalParamLoader = bool (*)(uint16_t port, uint16_t card);
    static void setOriginalParamLoader(OriginalParamLoader loader);
    // The cabinet identification of a card position (application port
    // number), read by the request subsystem; installed by it.
    using CabinetInfoReader = void (*)(uint16_t portNumber, uint16_t card);
    static void setCabinetInfoReader(CabinetInfoReader reader);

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
    // output board (false).
    static bool detectRcvCard(int detectType, int subCmd);
    // The request payload: the tunnel header and the card data.
    struct tagSA2RDetectRcvCard {
        uint8_t header[kTunnelHeaderSize] = {};
        std::vector<uint8_t> cardData;
    };
    static constexpr size_t kDetectPayloadSize = 272;
    // Wraps the request (channel 7, control type 1, 304 bytes) and queues it.
    static void sendFrameAutoDetectRcv(const tagSA2RDetectRcvCard& request);

private:
    // One tunnel command.
    static tagSA2FCmdDeal tunnelCommand(uint16_t slot, uint8_t boardType, uint16_t portIdx, const uint8_t* data,
                                        uint16_t length, uint32_t interval);
    // Slot-form commands; a board that is not found is logged.
    static std::vector<tagSA2FCmdDeal> commandsForSlot(uint16_t slot, uint8_t boardType, uint16_t port,
                                                       const uint8_t* data, uint16_t length);
    static bool loadOriginalParam(uint16_t port, uint16_t card);
    // Commands for the data, in sending order.
    static std::vector<tagSA2FCmdDeal> commandsFor(uint16_t port, const uint8_t* data, uint16_t length,
                                                   uint32_t interval);
    // Tunnel traffic holds back the cards' automatic detection.
    static void switchMode(const tagSA2FCmdDeal& cmd);
    static std::shared_ptr<_stFrameWrapper> wrap(const tagSA2FCmdDeal& cmd);
    static std::shared_ptr<_stFrameWrapper> batchMarker();

    uint32_t m_downStreamTime = 0;
};
