// Fuzz target: the checks of a board-information packet (0x0a) and the
// reader of the replayed FPGA report file. The input is checked as one
// packet, then read as the report file, whose frames are checked in turn.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/fpgaTestFile.h"
#include "frames/fpga/FpgaToArmFrame0a.h"

namespace {

void checkPacket(const uint8_t* bytes, size_t size)
{
    // Exact-size copy so that a read past the packet is caught.
    auto packet = std::make_shared<_stFrameWrapper>();
    packet->setData(bytes, static_cast<int64_t>(size));
    CFpgaToArmFrame0a::isFrameValid(packet);
    CFpgaToArmFrame0a::isPacketAccepted(packet);
}

bool setUp()
{
    spdlog::set_level(spdlog::level::off);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    checkPacket(data, size);

    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    fpgatestfile::Frames frames;
    fpgatestfile::parse(file, "fuzz", frames);
    for (const auto& frame : frames) {
        checkPacket(frame.data(), frame.size());
    }
    return 0;
}
