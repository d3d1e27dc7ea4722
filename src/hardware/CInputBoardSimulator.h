#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/CInputPortSimulator.h"
#include "hardware/CSubBoardSimulator.h"

// A video input board; owns its ports.
class CInputBoardSimulator : public CSubBoardSimulator {
public:
    CInputBoardSimulator() { m_className = "CInputBoardSimulator"; }
    CInputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present);
    ~CInputBoardSimulator() override = default;

    std::string name() const override { return "INPUT_BOARD_SIMULATOR"; }
    nlohmann::json toJson() const override;

    // Copy of the port list, in creation order.
    virtual std::vector<CInputPortSimulator*> getInputPortSimulators() const;
    // First port with that port index, or null.
    virtual CInputPortSimulator* getInputPortSimulator(uint8_t portIdx) const;
    virtual CInputPortSimulator* getInputPortSimulator(uint8_t portIdx, uint8_t chipIdx) const;
    // Appends a port; its position is the number of ports the board had.
    virtual CInputPortSimulator* CreateInputPortSimulator(uint8_t portType, uint8_t portIdx, uint16_t chipType,
                                                          uint8_t chipIdx);
    // Display name of the port's type; "Input Video" when no port has that index.
    virtual std::string GetInputPortTypeName(const uint8_t& portIdx);

private:
    // Ports are appended on the board-information thread while others read.
    mutable std::mutex m_portMutex;
    std::vector<std::unique_ptr<CInputPortSimulator>> m_ports;
};
