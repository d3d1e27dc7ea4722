#include "calc/VipsPictureHandle.h"

#include <array>
#include <system_error>

#include <spdlog/spdlog.h>

namespace {

template <int Max>
constexpr std::array<uint16_t, 256> scaleTable() {
    std::array<uint16_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = static_cast<uint16_t>(c / 255.0 * Max);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kT10 = scaleTable<1023>();
constexpr std::array<uint16_t, 256> kT12 = scaleTable<4095>();

}  // namespace

bool CVipsPictureHandle::ScaleProcess(const std::string&, const std::string&, const int&,
                                      const int&) {
    return true;
}

uint8_t* CVipsPictureHandle::GetPicData(const std::string&) {
    return nullptr;
}

int CVipsPictureHandle::GetPictureWidth(const std::string&) {
    return 0;
}

int CVipsPictureHandle::GetPictureHeight(const std::string&) {
    return 0;
}

bool CVipsPictureHandle::ReleasePicImage() {
    return true;
}

int CVipsPictureHandle::BytesPerPixel(uint8_t mode) {
    switch (mode) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 5;
    default:
        return 0;
    }
}

bool CVipsPictureHandle::MultiThreadingReadPicData(uint8_t* source, uint32_t width,
                                                   uint32_t firstPixel, uint32_t firstRow,
                                                   uint32_t endRow, uint8_t* destination,
                                                   uint8_t mode) {
    const int bytes = BytesPerPixel(mode);
    if (!source || !destination || bytes == 0 || endRow <= firstRow) {
        return true;
    }
    const size_t count = static_cast<size_t>(endRow - firstRow) * width;
    const uint8_t* s = source + static_cast<size_t>(firstRow) * width * 3;
    uint8_t* d = destination + static_cast<size_t>(firstPixel) * bytes;
    switch (mode) {
    case 0:
        for (size_t i = 0; i < count; ++i, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
        break;
    case 1:
        for (size_t i = 0; i < count; ++i, s += 3, d += 4) {
            const uint32_t word = static_cast<uint32_t>(kT10[s[2]]) |
                                  static_cast<uint32_t>(kT10[s[1]]) << 10 |
                                  static_cast<uint32_t>(kT10[s[0]]) << 20;
            d[0] = static_cast<uint8_t>(word);
            d[1] = static_cast<uint8_t>(word >> 8);
            d[2] = static_cast<uint8_t>(word >> 16);
            d[3] = static_cast<uint8_t>(word >> 24);
        }
        break;
    case 2:
        for (size_t i = 0; i < count; ++i, s += 3, d += 5) {
            const uint16_t c2 = kT12[s[2]];
            const uint16_t c1 = kT12[s[1]];
            const uint16_t c0 = kT12[s[0]];
            d[0] = static_cast<uint8_t>(c2);
            d[1] = static_cast<uint8_t>((c2 >> 8) | (c1 << 4));
            d[2] = static_cast<uint8_t>(c1 >> 4);
            d[3] = static_cast<uint8_t>(c0);
            d[4] = static_cast<uint8_t>(c0 >> 8);
        }
        break;
    default:
        break;
    }
    return true;
}

bool CVipsPictureHandle::StartWorker(std::thread& thread, std::function<void()> job) {
    try {
        thread = std::thread(std::move(job));
        return true;
    } catch (const std::system_error& e) {
        spdlog::warn("CVipsPictureHandle/StartWorker: {}", e.what());
        return false;
    }
}

bool CVipsPictureHandle::MultiThreadingReadPicData(uint8_t* source, uint32_t width,
                                                   uint32_t height, uint8_t* destination,
                                                   uint8_t mode) {
    const uint32_t band = height / kWorkerCount;
    std::thread workers[kWorkerCount];
    int started = 0;
    for (; started < kWorkerCount; ++started) {
        const uint32_t firstRow = started * band;
        const uint32_t endRow = started == kWorkerCount - 1 ? height : firstRow + band;
        const uint32_t firstPixel = firstRow * width;
        auto job = [=, this] {
            MultiThreadingReadPicData(source, width, firstPixel, firstRow, endRow, destination,
                                      mode);
        };
        if (!StartWorker(workers[started], job)) {
            break;
        }
    }
    for (int i = 0; i < started; ++i) {
        workers[i].join();
    }
    if (started < kWorkerCount) {
        // The rows of the workers that did not start are packed here.
        spdlog::warn("CVipsPictureHandle/MultiThreadingReadPicData: {} of {} workers started",
                     started, kWorkerCount);
        const uint32_t firstRow = started * band;
        MultiThreadingReadPicData(source, width, firstRow * width, firstRow, height, destination,
                                  mode);
    }
    spdlog::info("all Thread done");
    return true;
}
