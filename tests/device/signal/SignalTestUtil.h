#pragma once

#include "device/CInputSignal.h"

inline SSignalMask TestSignalMask(int source, int boardType = 12, int sameBoardIndex = 0)
{
    SSignalMask mask;
    mask.slotNum = 1;
    mask.boardType = boardType;
    mask.sameBoardIndex = sameBoardIndex;
    mask.sourceIndex = source;
    mask.eSignalType = 2;
    return mask;
}

inline SInputSignal TestSignal(int source, int boardType = 12)
{
    SInputSignal signal;
    signal.mask = TestSignalMask(source, boardType);
    return signal;
}
