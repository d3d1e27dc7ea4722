// Net-port lookups and the main/backup pairing the translator's calculations share.
#include "miravo/TransPortPairs.h"

#include <algorithm>
#include <map>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CMiravoTrans.h"

namespace transpairs {

CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

NetPort presentPort(int index)
{
    if (index < 0 || index > 0xFF) {
        return nullptr;
    }
    return model()->getOutputPortSimulator(static_cast<uint8_t>(index), 1);
}

// The device-wide port index of a flat number, when it names one.
std::optional<uint8_t> deviceIndex(uint16_t flat)
{
    const uint16_t d = TransFlatPortIdx(flat);
    if (d > 0xFF || (d == kNoPort && flat != kNoPort)) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(d);
}


std::optional<SNetPort> netPortOf(uint16_t flat)
{
    const std::optional<uint8_t> d = deviceIndex(flat);
    if (!d) {
        return std::nullopt;
    }
    SNetPort net{model()->getOutputPortSimulator(*d, 1), model()->getOutputBoardSimulator(*d, 1), *d};
    if (net.port == nullptr || net.board == nullptr) {
        return std::nullopt;
    }
    return net;
}

// The distinct flat ports of the cabinets, in order of first appearance.
std::vector<uint16_t> cabinetPorts(CDeviceBase& device)
{
    std::vector<SCabinetInfo> cabinets;
    device.GetAllCabinetInfo(cabinets);
    std::vector<uint16_t> ports;
    for (const SCabinetInfo& cabinet : cabinets) {
        const auto port = static_cast<uint16_t>(cabinet.iPortIndex);
        if (std::find(ports.begin(), ports.end(), port) == ports.end()) {
            ports.push_back(port);
        }
    }
    return ports;
}

std::vector<uint16_t> portList(CDeviceBase& device, int port)
{
    if (port == CMiravoTrans::kAllPorts) {
        return cabinetPorts(device);
    }
    return {static_cast<uint16_t>(port)};
}

// The distinct global indexes of the device model's output ports, key order.
std::vector<int> modelPortNumbers(CDeviceBase& device)
{
    std::map<SOutputMask, SOutputPort> ports;
    device.GetAllPortInfo(ports);
    std::vector<int> numbers;
    for (const auto& [mask, port] : ports) {
        if (std::find(numbers.begin(), numbers.end(), mask.global_port_index) == numbers.end()) {
            numbers.push_back(mask.global_port_index);
        }
    }
    return numbers;
}

bool markedBackup(CDeviceBase& device, uint16_t flat)
{
    return device.GetNetworkPortBackup(device.GetOutputPortMask(flat));
}


std::optional<SPartner> partnerOf(CMiravoTrans& trans, CDeviceBase& device, uint16_t flat, const SNetPort& own,
                                  int role, bool logMissingBackup)
{
    if (own.board->GetBoardType() == kFixedPairBoard) {
        if (own.port->GetBackup() != 0) {
            const int main = own.index - kFixedPairOffset;
            NetPort port = presentPort(main);
            if (port == nullptr) {
                return std::nullopt;
            }
            return SPartner{port, static_cast<uint8_t>(main), true};
        }
        const int backup = own.index + kFixedPairOffset;
        NetPort port = presentPort(backup);
        if (port == nullptr) {
            if (logMissingBackup) {
                spdlog::error("cant get COutputPortSimulator* {}", backup);
            }
            return std::nullopt;
        }
        return SPartner{port, static_cast<uint8_t>(backup), false};
    }
    if (role != 0) {
        return std::nullopt;
    }
    if (markedBackup(device, flat)) {
        uint16_t main = 0;
        if (trans.GetMainPort(flat, main) == 0 || own.port->GetBackup() == 0) {
            return std::nullopt;
        }
        std::optional<SNetPort> net = netPortOf(main);
        if (!net) {
            return std::nullopt;
        }
        return SPartner{net->port, net->index, true};
    }
    uint16_t backup = 0;
    if (trans.GetBackupPort(flat, backup) == 0) {
        return std::nullopt;
    }
    std::optional<SNetPort> net = netPortOf(backup);
    if (!net || net->port->GetBackup() == 0) {
        return std::nullopt;
    }
    return SPartner{net->port, net->index, false};
}

void appendOnce(std::vector<uint16_t>& list, uint16_t index)
{
    if (std::find(list.begin(), list.end(), index) == list.end()) {
        list.push_back(index);
    }
}

std::vector<SIndexedPort> cabinetlessPorts(CDeviceBase& device)
{
    std::vector<SIndexedPort> out;
    for (int flat : modelPortNumbers(device)) {
        const std::optional<uint8_t> d = deviceIndex(static_cast<uint16_t>(flat));
        NetPort port = d ? presentPort(*d) : nullptr;
        if (port == nullptr) {
            break;
        }
        std::vector<SCabinetInfo> onPort;
        device.GetCabinetInfoByPort(flat, onPort);
        if (port->GetBackup() == 0 && onPort.empty()) {
            out.push_back({*d, port});
        }
    }
    return out;
}

}  // namespace transpairs
