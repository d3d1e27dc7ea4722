/*
 * Holds the identity of one input connector and owns its video source. Index, position, type and
 * chip are set at construction and have no setters here; the type name alone is filled in later.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hardware/CAbstractSimulator.h"
#include "hardware/CVideoSource.h"

// One input connector of an input board.
class CInputPortSimulator : public CAbstractSimulator {
public:
    // Leaves the video source null, so getVideoSource() returns null for a port built this way.
    CInputPortSimulator() = default;
    CInputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t position, uint16_t chipType, uint8_t chipIdx);
    ~CInputPortSimulator() override = default;

    std::string name() const override { return "INPUT_PORT_SIMULATOR"; }
    nlohmann::json toJson() const override { return {{"name", "input port"}}; }

    uint8_t GetPortIdx() const { return m_portIdx; }
    // Gives the position passed at construction, which is separate from the index that equal()
    // compares.
    uint8_t GetPortIdxToFPGA() const { return m_position; }
    uint8_t GetPortType() const { return m_portType; }
    uint8_t GetChipIdxToFPGA() const { return m_chipIdx; }
    uint16_t GetChipTypeToFpga() const { return m_chipType; }
    // The port keeps ownership; the pointer must not be deleted or outlive it.
    CVideoSource* getVideoSource() const { return m_videoSource.get(); }
    void SetPortTypeName(const std::string& name) { m_portTypeName = name; }
    std::string GetPortTypeName() const { return m_portTypeName; }
    bool equal(uint8_t portIdx) const { return m_portIdx == portIdx; }
    // Largest EDID size (width, height) of the port type.
    virtual void GetInportMaxEDIDSize(uint32_t& width, uint32_t& height) const;

private:
    uint8_t m_portIdx = 0;
    uint8_t m_position = 0;
    uint8_t m_portType = 0;
    uint8_t m_chipIdx = 0;
    uint16_t m_chipType = 0;
    std::unique_ptr<CVideoSource> m_videoSource;
    std::string m_portTypeName;
};
