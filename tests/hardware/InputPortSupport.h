#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hardware/CDeviceSimulator.h"

// A present input board in that slot with ports 0 .. ports - 1 of one type.
inline std::shared_ptr<CInputBoardSimulator> inputBoardWithPorts(uint8_t slot, uint8_t boardType, uint8_t ports,
                                                                 uint8_t portType = 17)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto board = model->getInputBoardSimulator(slot, boardType, 0);
    if (board == nullptr) {
        board = std::dynamic_pointer_cast<CInputBoardSimulator>(
            model->createSubBoardSimulator(slot, boardType, EBoardSet_VideoInputBoard, 1));
    }
    for (uint8_t i = 0; i < ports; ++i) {
        if (board->getInputPortSimulator(i) == nullptr) {
            board->CreateInputPortSimulator(portType, i, 0, 0);
        }
    }
    return board;
}

// The video source of a port of the board, given as a plain or shared pointer.
template <typename Board>
CVideoSource* sourceOf(const Board& board, uint8_t port)
{
    return board->getInputPortSimulator(port)->getVideoSource();
}

// A live signal record: present or not, its size, rate and format bits.
inline tagSVibEachSignalInfo signalRecord(bool present, uint16_t width = 1920, uint16_t height = 1080,
                                          float rate = 60.0F, uint8_t format = 0)
{
    tagSVibEachSignalInfo info;
    info.signal = present ? 1 : 0;
    info.width = width;
    info.height = height;
    info.frameRate = rate;
    info.format = format;
    return info;
}
