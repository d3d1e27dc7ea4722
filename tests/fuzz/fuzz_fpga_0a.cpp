// Fuzz target: whole board-information reports (0x0a) through the checks of
// the report frame and the walk of its records into the hardware model.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <spdlog/spdlog.h>

#include "core/frameWrapper.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FpgaToArmFrame0a.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    auto packet = std::make_shared<_stFrameWrapper>();
    packet->channelType = FrameChannelType_FTA_SPI;
    packet->setData(data, static_cast<int64_t>(size));
    if (packet->bufferSize < CFpgaToArmFrame0a::kMinPacketSize || !CFpgaToArmFrame0a::isFrameValid(packet)) {
        return 0;
    }
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(packet, plug);
    return 0;
}
