#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "device/CabinetLayoutRecords.h"

// The receiving cards of a wall, as an installer cables it: each cabinet
// carries one card, on its output port, at its place in the port's chain.
namespace wallchains {

// Cards per chain, by output board slot and port position on the board.
using Chains = std::map<std::pair<uint16_t, uint8_t>, uint16_t>;

// The chains of the cabinets that sit on a net port of a present output
// board (the port named by the application's port number) and have a place
// in its chain: one card each, at most 65535 on a port.
Chains derive(const std::vector<SCabinetInfo>& cabinets);

// Makes the simulated hardware's chains those of the wall (see
// CSimulatedHardware::setWallChains); true when a chain changed.
bool apply(const std::vector<SCabinetInfo>& cabinets, bool tell);

}  // namespace wallchains
