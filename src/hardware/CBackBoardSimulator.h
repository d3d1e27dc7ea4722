#pragma once

#include <cstdint>
#include <string>

#include "hardware/CSubBoardSimulator.h"

// Board counts and slot ranges of the chassis, as the back board reports them.
struct tagSBoardCntAndSlot {
    uint16_t inputBoardCnt = 0;
    uint16_t outputBoardCnt = 0;
    uint16_t inputSlotStart = 0;
    uint16_t inputSlotEnd = 0;
    uint16_t outputSlotStart = 0;
    uint16_t outputSlotEnd = 0;

    bool operator==(const tagSBoardCntAndSlot& other) const = default;
};
static_assert(sizeof(tagSBoardCntAndSlot) == 12, "tagSBoardCntAndSlot is six u16");

// The back board joining the input boards to the output boards.
class CBackBoardSimulator : public CSubBoardSimulator {
public:
    CBackBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~CBackBoardSimulator() override = default;

    std::string name() const override { return "BACK_BOARD_SIMULATOR"; }

    tagSBoardCntAndSlot getBoardCntAndSlot() const { return m_boardCntAndSlot; }
    // Until the back board's own report is applied, the record is set whole.
    void SetBoardCntAndSlot(const tagSBoardCntAndSlot& record) { m_boardCntAndSlot = record; }

private:
    tagSBoardCntAndSlot m_boardCntAndSlot{};
};
