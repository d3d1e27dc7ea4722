#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/frameWrapper.h"

// Every answer must be a whole answer frame ending in its sum.
inline void checkAnswer(const FrameWrapperPtr& answer)
{
    if (!answer || answer->data == nullptr || answer->bufferSize < 19) {
        std::abort();
    }
    const uint8_t* b = answer->data;
    const size_t n = static_cast<size_t>(answer->bufferSize);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        sum = static_cast<uint8_t>(sum + b[i]);
    }
    if (b[0] != 0xF6 || static_cast<size_t>(b[3] | (b[4] << 8)) != n || b[n - 1] != sum) {
        std::abort();
    }
}

// A whole answer that names the request's main, sub and grand frame.
inline void checkAnswerTo(const FrameWrapperPtr& answer, int main, int sub, int grand)
{
    checkAnswer(answer);
    const uint8_t* b = answer->data;
    if (b[9] != main || b[10] != sub || b[11] != grand) {
        std::abort();
    }
}
