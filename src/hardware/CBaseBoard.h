#pragma once

#include <cstdint>
#include <string>

#include "hardware/CAbstractSimulator.h"

// Board set of a board, derived from its board type.
enum tagEBoardSET : uint8_t {
    EBoardSet_Invalid = 0,
    EBoardSet_MainBoard = 1,
    EBoardSet_BackBoard = 2,
    EBoardSet_FrontBoard = 3,
    EBoardSet_VideoInputBoard = 4,
    EBoardSet_VideoOutputBoard = 5,
    EBoardSet_PreviewOutBoard = 6,
};

// Key of a board in the chassis: slot, board type, board set, present flag.
class CBaseBoard : public CAbstractSimulator {
public:
    CBaseBoard() = default;
    ~CBaseBoard() override = default;

    std::string name() const override { return "BASE_BOARD_SIMULATOR"; }

    virtual void SetBoardKey(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);

    uint16_t GetSlot() const { return m_slot; }
    uint16_t GetSlotToFPGA() const { return m_slotToFpga; }
    uint8_t GetBoardType() const { return m_boardType; }
    uint8_t getBoardSet() const { return m_boardSet; }
    bool isBoardValid() const { return m_present != 0; }

protected:
    uint16_t m_slotCopy = 0;
    uint16_t m_slot = 0;
    uint16_t m_slotToFpga = 0;
    uint8_t m_boardType = 0;
    uint8_t m_boardSet = 0;
    uint32_t m_present = 0;
    std::string m_className = "CBaseBoard";
};
