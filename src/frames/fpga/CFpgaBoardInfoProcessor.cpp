#include "frames/fpga/CFpgaBoardInfoProcessor.h"

#include <algorithm>

#include "core/frameWrapper.h"
#include "hardware/CDeviceSimulator.h"

namespace {
constexpr size_t kRecordsAt = 24;
}

void CFpgaBoardInfoProcessor::updateDeviceSimulator(const std::shared_ptr<_stFrameWrapper>& packet,
                                                    tagSBoardHotPlug& plug)
{
    if (!packet || packet->data == nullptr || packet->bufferSize < static_cast<int64_t>(kRecordsAt)) {
        return;
    }
    const uint8_t* data = packet->data;
    const size_t received = static_cast<size_t>(packet->bufferSize);
    const size_t recordsLen = static_cast<size_t>(data[22] | (data[23] << 8));
    const size_t end = std::min(received, kRecordsAt + recordsLen);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    size_t at = kRecordsAt;
    while (at + 2 <= end) {
        tagSBoardInfo record(data + at, end - at);
        if (record.length() == 0) {
            break;
        }
        model->updateSubBoardSimulator(&record, plug);
        at += record.length();
    }
}
