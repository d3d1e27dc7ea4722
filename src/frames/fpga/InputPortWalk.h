#pragma once
// The input ports a per-input builder addresses.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardSimulator.h"

namespace inputport {

constexpr uint16_t kAllSlots = 0xFFFF;
constexpr uint8_t kPortsPerBoard = 6;

// Runs fn(board, port, source) for the ports of every present input board
// of slot and board type (slot 0xFFFF: every present input board, its ports
// 0 to 5; otherwise only port `port`), below the board's port count. A
// missing port, or one without a video source, is passed over.
template <typename Fn>
void forEach(uint16_t slot, uint8_t boardType, uint8_t port, Fn&& fn)
{
    const auto boards = CDeviceSimulator::getInstance()->getInputBoardSimulators(slot, boardType, 1);
    for (const std::shared_ptr<CInputBoardSimulator>& board : boards) {
        if (board == nullptr) {
            continue;
        }
        const size_t count = board->getInputPortSimulators().size();
        const uint8_t first = slot == kAllSlots ? 0 : port;
        const uint8_t last = slot == kAllSlots ? kPortsPerBoard : static_cast<uint8_t>(port + 1);
        for (size_t p = first; p < std::min<size_t>(last, count); ++p) {
            CInputPortSimulator* input = board->getInputPortSimulator(static_cast<uint8_t>(p));
            if (input == nullptr || input->getVideoSource() == nullptr) {
                continue;
            }
            fn(static_cast<const CInputBoardSimulator&>(*board), static_cast<const CInputPortSimulator&>(*input),
               *input->getVideoSource());
        }
    }
}

}  // namespace inputport
