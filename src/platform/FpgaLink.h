#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The links of the processor's board to the FPGAs (raw Ethernet and SPI)
// and to the front panel's serial line, as the desktop build has them.
//
// No host interface is used: every frame handed over is kept in a record
// of the newest frames (past 8192 the oldest half is dropped), given to the
// one listener when one is set (a board simulation), and, when the setting
// BEXON_FPGA_CAPTURE names a file, FPGA frames are appended to it as pcapng
// in send order: raw-Ethernet frames as sent on an interface of link type
// Ethernet (1), SPI frames on a second interface of link type USER0 (147).
// Front-panel frames are recorded and listened to, never captured.
namespace platform {

enum class EFpgaLink : int {
    Lan = 0,        // raw Ethernet to the FPGAs
    Spi = 1,        // SPI to the FPGA
    FrontPanel = 2, // serial line to the front panel
};

// One frame as it went out, with the envelope fields it was sent with.
struct SFpgaLinkFrame {
    EFpgaLink link = EFpgaLink::Lan;
    int32_t channelType = -1;
    int32_t controlType = -1;
    uint16_t slot = 0;
    uint16_t boardType = 0;
    uint32_t interval = 0;
    uint64_t sequence = 0;  // output sequence number of the frame
    uint64_t time = 0;      // its output time stamp, microseconds
    int64_t fd = 0;         // descriptor it was addressed to (front panel)
    std::vector<uint8_t> bytes;
};

// Hands one frame to its link.
void SendFpgaLinkFrame(const SFpgaLinkFrame& frame);

// The file named by BEXON_FPGA_CAPTURE, empty when unset.
std::string FpgaCaptureSetting();

namespace desktop {

// The newest frames handed over, oldest first.
std::vector<SFpgaLinkFrame> FpgaLinkFrames();
void ClearFpgaLinkFrames();

// The one listener, called on the sending thread after the frame is
// recorded; an empty function removes it.
using FpgaLinkListener = std::function<void(const SFpgaLinkFrame&)>;
void SetFpgaLinkListener(FpgaLinkListener listener);

// Closes the capture file; the next FPGA frame reads the setting again and,
// when it names a file, opens it for appending and starts a new section.
void ReopenFpgaCapture();

}  // namespace desktop
}  // namespace platform
