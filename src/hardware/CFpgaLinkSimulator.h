#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/FpgaLink.h"

class COutputBoardSimulator;
class COutputPortSimulator;

// The FPGAs of the output boards and the receiving cards behind their net
// ports, as the desktop build simulates them. Listens on the desktop FPGA
// link and answers from a thread of its own with FPGA reports 0xEE, taken
// in as channel-5 frames:
// - a detect request (control type 1, card data 07): for each present
//   output board and each of its net ports, one report per card (flags 05)
//   and then the port's end report (flags 04), sent back to back;
// - a trimming-factor read (card packet 0x58, command 0x44) of a card that
//   the port holds: one 0x59 reply of width x height bytes.
// Every other frame goes unanswered.
class CFpgaLinkSimulator {
public:
    // Cards behind one net port, by device-wide port index.
    struct SPortCards {
        uint16_t cards = 0;
        bool endWithheld = false;  // the port's end report is never sent
    };

    static constexpr size_t kDetectReplySize = 910;
    static constexpr uint8_t kBasicDetect = 0xFF;
    static constexpr uint32_t kMaxTrimmingBytes = 65535;

    // Made, and registered as the link's listener, when the hardware model
    // is created; lives until the process ends.
    static CFpgaLinkSimulator* getInstance();

    CFpgaLinkSimulator(const CFpgaLinkSimulator&) = delete;
    CFpgaLinkSimulator& operator=(const CFpgaLinkSimulator&) = delete;

    // Cards per port instead of each port's available-card count; ports the
    // table does not name keep that count. An empty table ends it.
    void setCardTable(std::map<uint8_t, SPortCards> table);

    // Cards a detect pass finds on the port at that position of the output
    // board in that slot, gone cards included; 0 when there is no such port.
    uint16_t chainLength(uint16_t slot, uint8_t position) const;

    // The reports one frame gets, in sending order; empty for a frame the
    // devices do not answer.
    std::vector<std::vector<uint8_t>> repliesTo(const platform::SFpgaLinkFrame& frame) const;

    // The reports of a detect request of that detect type, in sending order.
    std::vector<std::vector<uint8_t>> detectReplies(uint8_t detectType) const;

    // The replies of the present cards of the port at that position of the
    // output board in that slot to a detect type, in chain order, each from
    // its type byte on as the card's state makes it (a cut reply is the
    // part that arrives).
    std::vector<std::vector<uint8_t>> portCardReplies(uint8_t detectType, uint16_t slot, uint8_t position) const;

    // The card reply (from its type byte 0x08 on) of one card to a detect type.
    static std::vector<uint8_t> cardReply(uint8_t detectType, uint16_t slot, uint8_t portIdx, uint16_t card);

private:
    struct SQueue;

    CFpgaLinkSimulator();
    void run();
    SPortCards cardsOf(const COutputPortSimulator& port) const;
    std::vector<std::vector<uint8_t>> cardReplies(uint8_t detectType, uint16_t slot, uint8_t position,
                                                  const COutputPortSimulator& port, uint16_t cards) const;
    std::vector<std::vector<uint8_t>> trimmingReply(const std::vector<uint8_t>& bytes) const;

    std::shared_ptr<SQueue> m_queue;
    mutable std::shared_ptr<const std::map<uint8_t, SPortCards>> m_table;
};
