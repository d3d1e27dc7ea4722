/*
 * Declares one shared link object that cannot be copied and is reached through getInstance().
 */
#pragma once

#include <cstdint>

// A forward declaration is enough for a reference; code that reads the wrapper's fields includes
// its header.
struct _stFrameWrapper;

// SPI link to the FPGA; inert on the desktop.
class CSpi {
public:
    static constexpr uint16_t kMaxFrame = 1536;

    static CSpi* getInstance();

    void SpiInit() {}
    void EnableCs(uint8_t) {}
    int Transfer(int fd, const uint8_t* tx, uint8_t* rx, uint32_t length);
    void SendDataToFpga(const uint8_t* data, uint16_t length);
    int FpgaExtiInterupthandler(_stFrameWrapper& wrapper);

    CSpi(const CSpi&) = delete;
    CSpi& operator=(const CSpi&) = delete;

private:
    CSpi() = default;

    int m_spiFd = 0;
};
