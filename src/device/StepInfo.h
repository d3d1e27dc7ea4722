#pragma once

#include <cstdint>
#include <vector>

// One difference step between two device objects: the item code names the
// change and the type of the heap record in value, which the receiver of
// the list owns and frees.
struct SStepInfo {
    int32_t item = 0;
    void* value = nullptr;
};
