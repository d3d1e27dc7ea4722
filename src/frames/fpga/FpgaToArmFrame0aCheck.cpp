// Checks of one board-information packet; kept apart from the report's
// handling so that they build on their own.
#include <spdlog/spdlog.h>

#include "core/LittleEndian.h"
#include "frames/fpga/FpgaToArmFrame0a.h"

namespace {
using littleendian::le16;

bool holdsHeader(const std::shared_ptr<_stFrameWrapper>& wrapper, int64_t size)
{
    if (!wrapper || wrapper->data == nullptr || wrapper->bufferSize < size) {
        spdlog::error("bufferSize error, fw->bufferSize = {}\n", wrapper ? wrapper->bufferSize : 0);
        return false;
    }
    return true;
}
}  // namespace

bool CFpgaToArmFrame0a::isFrameValid(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!holdsHeader(wrapper, kRecordsOffset)) {
        return false;
    }
    const uint8_t* data = wrapper->data;
    uint16_t len = le16(data + 22);
    if (len < 1 || len > kMaxRecordsLen) {
        spdlog::error("Fpga Frame len over, len = {}\n", len);
        return false;
    }
    if (kRecordsOffset + static_cast<int64_t>(len) > wrapper->bufferSize) {
        spdlog::error("Fpga Frame records run past the packet, len = {}, size = {}\n", len, wrapper->bufferSize);
        return false;
    }
    uint32_t count = 0;
    while (count != len) {
        const uint32_t left = len - count;
        if (left < 2) {
            // Not even the record's own length fits in what is left.
            spdlog::error("Fpga Frame each board len error, len = {}\n", left);
            return false;
        }
        uint16_t boardLen = le16(data + kRecordsOffset + count);
        if (boardLen > kMaxBoardLen) {
            spdlog::error("Fpga Frame each board len over, len = {}\n", boardLen);
            return false;
        }
        if (boardLen == 0 || boardLen > left) {
            spdlog::error("Fpga Frame each board len error, len = {}\n", boardLen);
            return false;
        }
        count += boardLen;
    }
    return true;
}

bool CFpgaToArmFrame0a::isPacketAccepted(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    return holdsHeader(wrapper, kMinPacketSize) && isFrameValid(wrapper);
}
