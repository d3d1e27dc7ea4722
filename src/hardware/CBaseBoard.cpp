#include "hardware/CBaseBoard.h"

void CBaseBoard::SetBoardKey(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_slotCopy = slot;
    m_slot = slot;
    m_slotToFpga = slot;
    m_boardType = boardType;
    m_boardSet = boardSet;
    m_present = present;
}
