#include "hardware/CBackBoardSimulator.h"

#include <spdlog/spdlog.h>

CBackBoardSimulator::CBackBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_className = "CBackBoardSimulator";
    spdlog::info("CBackBoardSimulator constructed");
    SetBoardKey(slot, boardType, boardSet, present);
}
