// Fuzz target: board-information reports (0x0a) into the hardware model.
// An input whose first byte has bit 7 clear is one whole packet, through the
// checks of the report frame and the walk of its records. Otherwise the
// rest is a run of packets for one report object that lives from input to
// input: each packet is announced by six bytes (packet count, packet index,
// u16 length field, u16 number of record bytes that follow, at most 1600),
// and the report is applied whenever it is complete.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "FuzzTarget.h"
#include "core/frameWrapper.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FpgaToArmFrame0a.h"

namespace {

constexpr size_t kAnnouncement = 6;
constexpr size_t kMaxRecordBytes = 1600;

std::shared_ptr<_stFrameWrapper> wrap(const uint8_t* data, size_t size)
{
    auto packet = std::make_shared<_stFrameWrapper>();
    packet->channelType = FrameChannelType_FTA_SPI;
    packet->setData(data, static_cast<int64_t>(size));
    return packet;
}

void wholePacket(const uint8_t* data, size_t size)
{
    auto packet = wrap(data, size);
    if (packet->bufferSize < CFpgaToArmFrame0a::kMinPacketSize || !CFpgaToArmFrame0a::isFrameValid(packet)) {
        return;
    }
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(packet, plug);
}

void packetRun(const uint8_t* data, size_t size)
{
    static CFpgaToArmFrame0a report("CFpgaToArmFrame0a");
    size_t at = 0;
    while (at + kAnnouncement <= size) {
        const uint8_t count = data[at];
        const uint8_t index = data[at + 1];
        const uint8_t lengthLow = data[at + 2];
        const uint8_t lengthHigh = data[at + 3];
        const size_t wanted = static_cast<size_t>(data[at + 4] | (data[at + 5] << 8)) % (kMaxRecordBytes + 1);
        at += kAnnouncement;
        const size_t records = std::min(wanted, size - at);
        std::vector<uint8_t> bytes(24, 0);
        bytes[0] = 1;
        bytes[16] = 0x0a;
        bytes[17] = count;
        bytes[18] = index;
        bytes[22] = lengthLow;
        bytes[23] = lengthHigh;
        bytes.insert(bytes.end(), data + at, data + at + records);
        at += records;
        report.setFrameWrapper(wrap(bytes.data(), bytes.size()));
        if (report.isComplete()) {
            report.process();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size > 0 && (data[0] & 0x80) != 0) {
        packetRun(data + 1, size - 1);
    } else {
        wholePacket(data, size);
    }
    return 0;
}
