#pragma once

#include "core/ValueTypes.h"

// Key of input `index` on the board in `slot`, as the hardware copy builds it.
inline SSignalMask TestSignalMask(int slot, int boardType, int index, int signalType)
{
    SSignalMask m;
    m.slotNum = slot;
    m.boardType = boardType;
    m.sameBoardIndex = 0;
    m.sourceIndex = index;
    m.eSignalType = signalType;
    return m;
}
