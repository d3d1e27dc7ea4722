#include "hardware/CInputBoardSimulator.h"

#include "miravo/CPushLog2Host.h"

CInputBoardSimulator::CInputBoardSimulator(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
    : CInputBoardSimulator()
{
    SetBoardKey(slot, boardType, boardSet, present);
}

nlohmann::json CInputBoardSimulator::toJson() const
{
    nlohmann::json ports = nlohmann::json::array();
    for (const CInputPortSimulator* port : getInputPortSimulators()) {
        ports.push_back(port->toJson());
    }
    return {{"name", "Input Boards"}, {"input_ports", ports}};
}

std::vector<CInputPortSimulator*> CInputBoardSimulator::getInputPortSimulators() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    std::vector<CInputPortSimulator*> out;
    out.reserve(m_ports.size());
    for (const auto& port : m_ports) {
        out.push_back(port.get());
    }
    return out;
}

CInputPortSimulator* CInputBoardSimulator::getInputPortSimulator(uint8_t portIdx) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->GetPortIdx() == portIdx) {
            return port.get();
        }
    }
    return nullptr;
}

CInputPortSimulator* CInputBoardSimulator::getInputPortSimulator(uint8_t portIdx, uint8_t chipIdx) const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (const auto& port : m_ports) {
        if (port->GetPortIdx() == portIdx && port->GetChipIdxToFPGA() == chipIdx) {
            return port.get();
        }
    }
    return nullptr;
}

CInputPortSimulator* CInputBoardSimulator::CreateInputPortSimulator(uint8_t portType, uint8_t portIdx,
                                                                    uint16_t chipType, uint8_t chipIdx)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    auto position = static_cast<uint8_t>(m_ports.size());
    auto port = std::make_unique<CInputPortSimulator>(portType, portIdx, position, chipType, chipIdx);
    port->SetPortTypeName(CMiravoTransDataConverter::TransSignalTypeToString(portType));
    m_ports.push_back(std::move(port));
    return m_ports.back().get();
}

std::string CInputBoardSimulator::GetInputPortTypeName(const uint8_t& portIdx)
{
    const CInputPortSimulator* port = getInputPortSimulator(portIdx);
    if (port == nullptr) {
        return "Input Video";
    }
    return port->GetPortTypeName();
}
