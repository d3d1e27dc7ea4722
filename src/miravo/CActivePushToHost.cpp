#include "miravo/CActivePushToHost.h"

#include <algorithm>

std::vector<FrameWrapperPtr> CActivePushToHost::activePushToHost(std::vector<SPushToHostFrame> records)
{
    std::vector<FrameWrapperPtr> frames;
    for (auto& record : records) {
        const size_t size = record.data.size();
        if (size == 0) {
            continue;
        }
        // A size that is a whole number of chunks ends with an empty chunk.
        const size_t count = size / kChunkSize + 1;
        for (size_t index = 0; index < count; ++index) {
            const size_t payload = std::min(size - index * kChunkSize, kChunkSize);
            const size_t total = payload + kFrameOverhead;
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->setData(nullptr, static_cast<int64_t>(total));  // zeroed
            uint8_t* bytes = wrapper->data;
            bytes[0] = kStart;
            bytes[3] = static_cast<uint8_t>(total & 0xFF);
            bytes[4] = static_cast<uint8_t>(total >> 8);
            bytes[8] = kKindPush;
            bytes[9] = static_cast<uint8_t>(record.id >> 16);
            bytes[10] = static_cast<uint8_t>(record.id >> 8);
            bytes[11] = static_cast<uint8_t>(record.id);
            bytes[14] = static_cast<uint8_t>(count & 0xFF);
            bytes[15] = static_cast<uint8_t>(count >> 8);
            bytes[16] = static_cast<uint8_t>(index & 0xFF);
            bytes[17] = static_cast<uint8_t>(index >> 8);
            std::copy_n(record.data.begin() + static_cast<std::ptrdiff_t>(index * kChunkSize), payload, bytes + 18);
            uint8_t sum = 0;
            for (size_t i = 0; i + 1 < total; ++i) {
                sum = static_cast<uint8_t>(sum + bytes[i]);
            }
            bytes[total - 1] = sum;
            frames.push_back(std::move(wrapper));
        }
        record.data.clear();
        record.data.shrink_to_fit();
    }
    return frames;
}
