#pragma once

#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"

// Applies one board record to the hardware model.
inline void applyBoardRecord(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    CDeviceSimulator::getInstance()->updateSubBoardSimulator(&info, plug);
}

// A back board whose slot ranges make input boards in slots 1 to 6 and
// output boards in slots 7 and 8 valid.
inline void applyChassis()
{
    RecordBuilder back(622, 241, 241);
    back.u16(32, 6).u16(34, 1).u16(36, 6).u16(38, 2).u16(40, 7).u16(42, 8).u16(44, 4);
    applyBoardRecord(back);
}
