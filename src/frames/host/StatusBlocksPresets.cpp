// Status blocks of the preset scenes.
#include "frames/host/htaframe0001.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint32_t kHeader = SStatusBlockCall::kHeaderSize;
constexpr size_t kGroupAt = 0x12;

}  // namespace

uint32_t CHostToArmFrame000100::detect47(SStatusBlockCall& call)
{
    const uint8_t group = call.in8(kGroupAt);
    const uint16_t ids = call.in16(0x14);
    call.header(kHeader, 70, 0);
    call.put8(12, group);
    call.put16(13, ids);
    return kHeader;
}

uint32_t CHostToArmFrame000100::detect48(SStatusBlockCall& call)
{
    call.header(kHeader, 0, 0);
    call.put16(8, 32);
    call.put16(24, call.in16(0x13));
    return kHeader;
}

uint32_t CHostToArmFrame000100::detect4e(SStatusBlockCall& call)
{
    const uint8_t group = call.in8(kGroupAt);
    const uint16_t ids = call.in16(0x14);
    if (group > 1 || ids > 128) {
        return 0;
    }
    call.header(kHeader, 0, 0);
    call.put16(8, 32);
    call.put16(10, ids);
    return kHeader;
}
