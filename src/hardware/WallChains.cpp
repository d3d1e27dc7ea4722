/*
 * Counts receiving cards per output-port chain from a list of cabinets and hands the counts to the
 * simulated hardware. derive first maps port numbers to slot and position, then looks each cabinet
 * up in that map; apply passes the result on.
 */
#include "hardware/WallChains.h"

#include <limits>

#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareConversions.h"
#include "hardware/SimulatedHardware.h"

namespace wallchains {

Chains derive(const std::vector<SCabinetInfo>& cabinets)
{
    // The application's port number of every net port of the present boards.
    std::map<int32_t, std::pair<uint16_t, uint8_t>> ports;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board == nullptr) {
            continue;
        }
        const std::vector<COutputPortSimulator*> net = board->getNetportSimulators();
        for (size_t position = 0; position < net.size(); ++position) {
            if (net[position] != nullptr) {
                // emplace keeps the first entry, so of two ports with the same number the earlier
                // one counts.
                ports.emplace(TransPortIdx(net[position]->GetPortIdx()),
                              std::make_pair(board->GetSlot(), static_cast<uint8_t>(position)));
            }
        }
    }
    Chains chains;
    for (const SCabinetInfo& cabinet : cabinets) {
        auto port = ports.find(cabinet.iPortIndex);
        if (cabinet.iStringIndex < 0 || port == ports.end()) {
            continue;
        }
        // A new chain starts at 0, so three cabinets on one port leave 3; a port without cabinets
        // gets no entry.
        uint16_t& cards = chains[port->second];
        // At 65535 one more step would wrap the count to 0.
        if (cards < std::numeric_limits<uint16_t>::max()) {
            ++cards;
        }
    }
    return chains;
}

bool apply(const std::vector<SCabinetInfo>& cabinets, bool tell)
{
    return CSimulatedHardware::instance().setWallChains(derive(cabinets), tell);
}

}  // namespace wallchains
