#pragma once
// Net-port lookups and the main/backup pairing that the translator's port,
// layout and receiving-card calculations share. Flat numbers are the
// application's output-port numbers; indexes are device-wide port indexes.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hardware/CDeviceSimulator.h"

class CDeviceBase;
class CMiravoTrans;

namespace transpairs {

// Output board whose net ports pair by a fixed offset: d + 40 backs up d.
constexpr uint8_t kFixedPairBoard = 135;
constexpr int kFixedPairOffset = 40;
constexpr uint16_t kNoPort = 80;

using NetPort = std::shared_ptr<COutputPortSimulator>;

CDeviceSimulator* model();
// The net port of a device-wide index on a present board; null when none.
NetPort presentPort(int index);
// The device-wide port index of a flat number, when it names one.
std::optional<uint8_t> deviceIndex(uint16_t flat);

// The present net port of a flat number with its board and device index.
struct SNetPort {
    NetPort port;
    std::shared_ptr<COutputBoardSimulator> board;
    uint8_t index = 0;
};

std::optional<SNetPort> netPortOf(uint16_t flat);
// The distinct flat ports of the cabinets, in order of first appearance.
std::vector<uint16_t> cabinetPorts(CDeviceBase& device);
// kAllPorts: every port that feeds a cabinet; else the port alone.
std::vector<uint16_t> portList(CDeviceBase& device, int port);
// The distinct global indexes of the device model's output ports, key order.
std::vector<int> modelPortNumbers(CDeviceBase& device);
// Whether the device model marks the flat port as a backup port.
bool markedBackup(CDeviceBase& device, uint16_t flat);

// The port that a net port's data pairs with: on a board of type 135 its
// fixed partner 40 indexes away (any role), elsewhere, with role 0 only, its
// main or backup as the device model records them. fromPartner: the partner
// is the main, the source of what this port carries.
struct SPartner {
    NetPort port;
    uint8_t index = 0;
    bool fromPartner = false;
};

std::optional<SPartner> partnerOf(CMiravoTrans& trans, CDeviceBase& device, uint16_t flat, const SNetPort& own,
                                  int role, bool logMissingBackup);
void appendOnce(std::vector<uint16_t>& list, uint16_t index);

struct SIndexedPort {
    uint8_t index = 0;
    NetPort port;
};
// The device model's ports, in key order, that are no hardware backup and
// carry no cabinet; the walk ends at the first port the hardware model lacks.
std::vector<SIndexedPort> cabinetlessPorts(CDeviceBase& device);

}  // namespace transpairs
