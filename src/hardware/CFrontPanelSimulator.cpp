/*
 * Sets the board key from the constructor arguments and gives the front panel one fixed chip entry
 * at construction.
 */
#include "hardware/CFrontPanelSimulator.h"

#include <spdlog/spdlog.h>

CFrontPanelSimulator::CFrontPanelSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_className = "CFrontPanelSimulator";
    SetBoardKey(slot, boardType, boardSet, present);
    spdlog::info("CFrontPanelSimulator constructed, slot {} type {}", slot, boardType);
    addChip({0, 0, 2, 0, 0});
}
