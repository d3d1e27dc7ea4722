#pragma once

#include <memory>

#include "hardware/BoardRecords.h"

struct _stFrameWrapper;

// Feeds the board-information records of report 0x0a into the hardware model.
class CFpgaBoardInfoProcessor {
public:
    // Applies every record of one packet, from byte 24 up to 24 plus the u16
    // at 22 (never past the bytes received); a record length of 0 ends the
    // walk. Each record's plug change is ORed into `plug`.
    static void updateDeviceSimulator(const std::shared_ptr<_stFrameWrapper>& packet, tagSBoardHotPlug& plug);
};
