#include "miravo/CActivePushToHost.h"

#include <algorithm>

#include "miravo/AnswerFrame.h"

std::vector<FrameWrapperPtr> CActivePushToHost::activePushToHost(std::vector<SPushToHostFrame> records)
{
    std::vector<FrameWrapperPtr> frames;
    for (auto& record : records) {
        const size_t size = record.data.size();
        if (size == 0) {
            continue;
        }
        // A size that is a whole number of chunks ends with an empty chunk.
        const size_t count = answerframe::chunkCount(size);
        for (size_t index = 0; index < count; ++index) {
            const size_t payload = std::min(size - index * kChunkSize, kChunkSize);
            const size_t total = payload + kFrameOverhead;
            auto wrapper = std::make_shared<_stFrameWrapper>();
            wrapper->setData(nullptr, static_cast<int64_t>(total));  // zeroed
            const uint8_t ids[3] = {static_cast<uint8_t>(record.id >> 16), static_cast<uint8_t>(record.id >> 8),
                                    static_cast<uint8_t>(record.id)};
            answerframe::write(wrapper->data, kKindPush, ids, 0, static_cast<uint16_t>(count),
                               static_cast<uint16_t>(index), record.data.data() + index * kChunkSize, payload);
            frames.push_back(std::move(wrapper));
        }
        record.data.clear();
        record.data.shrink_to_fit();
    }
    return frames;
}
