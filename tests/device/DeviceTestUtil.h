#pragma once

#include "core/ValueTypes.h"

// Mask of test output port `global` on one output board.
inline SOutputMask TestPortMask(int global)
{
    SOutputMask mask;
    mask.slot_number = 3;
    mask.board_type = 7;
    mask.port_index = global;
    mask.global_port_index = global;
    return mask;
}
