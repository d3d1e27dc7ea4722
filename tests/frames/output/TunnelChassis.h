/*
 * Gives tests a chassis with known output boards by writing into the one simulator instance. The
 * constructor creates the back board, sets its slot range and then reports the three output boards
 * as update records. The destructor takes all four out again, so two of these objects must not
 * overlap in time.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"

// Output boards of types 131, 130 and 131 in slots 7 to 9 behind a back
// board, for the life of the object: the model is process-wide.
class CTunnelChassis {
public:
    CTunnelChassis()
    {
        auto back = std::static_pointer_cast<CBackBoardSimulator>(
            model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = 3;
        ranges.outputSlotStart = 7;
        ranges.outputSlotEnd = 9;
        back->SetBoardCntAndSlot(ranges);
        for (auto [slot, type] : {std::pair<uint16_t, uint8_t>{7, 131}, {8, 130}, {9, 131}}) {
            RecordBuilder record(100, slot, type);
            record.u8(32, 8);
            tagSBoardInfo info = record.view();
            tagSBoardHotPlug plug;
            model()->updateSubBoardSimulator(&info, plug);
        }
    }
    ~CTunnelChassis()
    {
        for (uint8_t slot : {7, 8, 9, 241}) {
            // Deletes until the result is no longer 1, so that one call per slot is not relied on
            // to empty it.
            while (model()->DeleteSubBoardSimulator(slot, 0) == 1) {
            }
        }
    }
    // A copy would delete the shared boards at its end, while the first object still counts on
    // them.
    CTunnelChassis(const CTunnelChassis&) = delete;
    CTunnelChassis& operator=(const CTunnelChassis&) = delete;

    static CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

    // The first present (absent) device output port, 0xFFFF when none.
    static uint16_t presentPort() { return firstPort(true); }
    static uint16_t absentPort() { return firstPort(false); }

private:
    static uint16_t firstPort(bool present)
    {
        for (uint16_t p = 0; p < 80; ++p) {
            if ((model()->getOutputPortSimulator(static_cast<uint8_t>(p), 1) != nullptr) == present) {
                return p;
            }
        }
        return 0xFFFF;
    }
};
