/*
 * Moves no bytes: Transfer() returns 1 without touching its buffers, and SendDataToFpga() only
 * logs a null pointer or a length above 1536, so 1536 itself passes quietly.
 */
#include "core/Spi.h"

#include <spdlog/spdlog.h>

#include "core/frameWrapper.h"

CSpi* CSpi::getInstance()
{
    static CSpi instance;
    return &instance;
}

int CSpi::Transfer(int, const uint8_t*, uint8_t*, uint32_t) { return 1; }

void CSpi::SendDataToFpga(const uint8_t* data, uint16_t length)
{
    if (data == nullptr) {
        spdlog::error("SendDataToFpga pData = NULL\n");
        return;
    }
    if (length > kMaxFrame) {
        spdlog::error("SendDataToFpga len over, len = {}\n", length);
        return;
    }
}

int CSpi::FpgaExtiInterupthandler(_stFrameWrapper&) { return 0; }
