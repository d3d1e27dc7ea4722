/*
 * Fills the process-wide device simulator with a chassis whose 80 net ports tile one picture of 8
 * by 10 areas. The back board goes in first and is told the slot range, then each output board
 * gets its chip records and after them its ports. Port numbers run on from board to board, and one
 * layout pattern serves them all.
 */
#pragma once
// Four net-port output boards (type 131, slots 7 to 10) of 20 net ports and
// two chip entries each behind a back board, output type 0: every port with
// an area and a layout of 128 cards, virtual pixels on.

#include <cstdint>
#include <memory>
#include <vector>

#include "hardware/CDeviceSimulator.h"

inline void buildBenchNetportBoards()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    model->getMainBoardSimulator(0)->SetOutputType(0);
    auto back = std::static_pointer_cast<CBackBoardSimulator>(
        model->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    tagSBoardCntAndSlot ranges;
    ranges.outputBoardCnt = 4;
    ranges.outputSlotStart = 7;
    ranges.outputSlotEnd = 10;
    back->SetBoardCntAndSlot(ranges);
    std::vector<uint8_t> layout(kComplexLayoutBytes);
    // Steps of 13 wrapped to a byte: index 20 gives 260, stored as 4.
    for (size_t i = 0; i < layout.size(); ++i) {
        layout[i] = static_cast<uint8_t>(i * 13);
    }
    uint8_t e = 0;
    for (uint8_t slot = 7; slot <= 10; ++slot) {
        auto board = std::static_pointer_cast<COutputBoardSimulator>(
            model->createSubBoardSimulator(slot, 131, EBoardSet_VideoOutputBoard, 1));
        for (uint8_t chip = 0; chip < 2; ++chip) {
            // Bytes not set below stay 0. Byte 0 holds the record's own length, cut to 8 bits.
            std::vector<uint8_t> record(kBoardInfoChipEnd, 0);
            record[0] = static_cast<uint8_t>(record.size());
            record[2] = slot;
            record[4] = 1;
            record[8] = 131;
            record[9] = chip;
            tagSBoardInfo info(record.data(), record.size());
            board->update(&info);
        }
        for (uint8_t i = 0; i < 20; ++i, ++e) {
            COutputPortSimulator* port = board->createOutputPortSimulator(130, e, 0, static_cast<uint8_t>(i / 10));
            tagSFobOrNobOutputPortArea area;
            // e runs from 0 to 79 over the four boards, so no two areas overlap: e = 79 lies at x
            // = 1680, y = 1215.
            area.x = 240U * (e % 8);
            area.y = 135U * (e / 8);
            area.width = 240;
            area.height = 135;
            port->SetFobOrNobOutputPortArea(area);
            port->SetComplexLayout(128, layout.data(), kComplexLayoutBytes);
        }
    }
    CDeviceSimulator::m_helper.getBasicData()->SetVirtualPixelStatusAndMode(2, 0);
}
