#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <spdlog/spdlog.h>

#include "hardware/PreciseColorManagement.h"
#include "hardware/CDeviceSimulator.h"

namespace {

constexpr uint8_t kEotfRangeBrightList = 3;
constexpr float kCoefScale = 16384.0f;
constexpr double kNegativeBelow = -0.0001;

// Nits, ascending: 300..2000 by 100, 2500..8000 by 500, 9000, 10000.
constexpr uint16_t kBrightList[CPreciseColorManagement::kBrightListCount] = {
    300,  400,  500,  600,  700,  800,  900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800,
    1900, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000, 9000, 10000};

// A running sum kept in 0..max: a negative or overlong partial sum would
// otherwise wrap into a wrong brightness.
template <typename T>
T clampedTrunc(float v)
{
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= static_cast<float>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
}

// trunc(|c * 16384|), saturated at 65535; a non-finite coefficient gives 0.
uint16_t magnitude(float c)
{
    const float m = std::fabs(c * kCoefScale);
    if (!std::isfinite(m)) {
        spdlog::warn("TransFormRGBCoefComplementForFpga: coefficient {} is not finite, sent as 0", c);
        return 0;
    }
    return m >= 65535.0f ? 65535 : static_cast<uint16_t>(m);
}

void putWord(uint8_t* at, uint16_t w)
{
    at[0] = static_cast<uint8_t>(w >> 8);
    at[1] = static_cast<uint8_t>(w & 0xFF);
}

}  // namespace

uint16_t tagSRGBComplement::word(int i) const
{
    const uint8_t* w = i < 3 ? diagonal[i] : offDiagonal[i - 3];
    return static_cast<uint16_t>((w[0] << 8) | w[1]);
}

uint16_t CPreciseColorManagement::brightListEntry(int i)
{
    return kBrightList[i];
}

uint8_t CPreciseColorManagement::brightListIndex(uint32_t b)
{
    const uint16_t* end = kBrightList + kBrightListCount;
    const uint16_t* it = std::lower_bound(kBrightList, end, b);
    // Above the top entry the screen is as bright as the list goes.
    return it == end ? kBrightListCount - 1 : static_cast<uint8_t>(it - kBrightList);
}

void CPreciseColorManagement::scaleAndIndex(uint8_t* index, uint32_t b, uint16_t groupBright) const
{
    const double scaled = std::trunc(static_cast<double>(b) * (groupBright / 10000.0));
    const uint16_t s = scaled >= 65535.0 ? 65535 : static_cast<uint16_t>(scaled);
    spdlog::info("confirmScreenBriListIndex OGBright.brightness = {},screenBright = {}", groupBright, s);
    *index = brightListIndex(s);
}

void CPreciseColorManagement::confirmScreenBriListIndex(uint8_t mode, uint8_t* index, float* coef)
{
    if (index == nullptr) {
        return;
    }
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (mode != kEotfRangeBrightList) {
        *index = kBrightIndexUnused;
        return;
    }
    if (group == nullptr) {
        spdlog::warn("confirmScreenBriListIndex: no output group in use");
        *index = kBrightIndexUnused;
        return;
    }
    const tagSOGPreciseColorManagement pcm = group->GetOGpreciseColorManagement();
    const uint16_t groupBright = static_cast<uint16_t>(group->GetOGBright() & 0xFFFF);
    uint16_t b = 0;
    switch (pcm.afterCaliScreenLxyMode) {
    case 0:
        b = 1000;
        break;
    case 2:
        b = pcm.afterCaliScreenColorSpaceBright;
        break;
    case 1: {
        const float r = pcm.afterCaliScreenCustomLxy.redL;
        const float g = pcm.afterCaliScreenCustomLxy.greenL;
        const float bl = pcm.afterCaliScreenCustomLxy.blueL;
        spdlog::info("confirmScreenBriListIndex rl = {},gl = {},bl = {}", r, g, bl);
        if (coef == nullptr) {
            break;
        }
        // Each sum takes one column of the matrix (not one row as in
        // confirmActualTargetBri); the two keep their own grouping.
        for (int j = 0; j < 3; ++j) {
            b = clampedTrunc<uint16_t>(static_cast<float>(b) + (coef[j] * r + coef[3 + j] * g + coef[6 + j] * bl));
        }
        break;
    }
    default:
        b = 0;
        break;
    }
    spdlog::info("confirmScreenBriListIndex screenBright = {}", b);
    scaleAndIndex(index, b, groupBright);
}

void CPreciseColorManagement::confirmScreenBriListIndexNew(uint8_t mode, uint8_t* index, uint32_t screenBright)
{
    if (index == nullptr) {
        return;
    }
    const std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    if (mode != kEotfRangeBrightList) {
        *index = kBrightIndexUnused;
        return;
    }
    if (group == nullptr) {
        spdlog::warn("confirmScreenBriListIndexNew: no output group in use");
        *index = kBrightIndexUnused;
        return;
    }
    const uint16_t groupBright = static_cast<uint16_t>(group->GetOGBright() & 0xFFFF);
    const uint16_t b = screenBright >= 65535u ? 65535 : static_cast<uint16_t>(screenBright);
    spdlog::info("{} screenBright = {}", "confirmScreenBriListIndexNew", b);
    scaleAndIndex(index, b, groupBright);
}

uint32_t CPreciseColorManagement::confirmActualTargetBri(float* coef, tagSSenderColorCordinate* screen)
{
    if (coef == nullptr || screen == nullptr) {
        return 0;
    }
    const float r = screen->red.l;
    const float g = screen->green.l;
    const float bl = screen->blue.l;
    uint32_t b = 0;
    if (std::all_of(coef, coef + 9, [](float c) { return c == 0.0f; })) {
        b = clampedTrunc<uint32_t>(r + g + bl);
    } else {
        // Each sum takes one row of the matrix (see confirmScreenBriListIndex).
        for (int i = 0; i < 3; ++i) {
            b = clampedTrunc<uint32_t>(static_cast<float>(b) +
                                       (coef[3 * i] * r + coef[3 * i + 1] * g + coef[3 * i + 2] * bl));
        }
    }
    spdlog::info("{} screenBright = {}", "confirmActualTargetBri", b);
    return b;
}

void CPreciseColorManagement::TransFormRGBCoefComplementForFpga(tagSRGBComplement* out, float* coef)
{
    if (out == nullptr || coef == nullptr) {
        return;
    }
    static constexpr int kDiagonal[3] = {0, 4, 8};
    static constexpr int kOffDiagonal[6] = {1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 3; ++i) {
        putWord(out->diagonal[i], magnitude(coef[kDiagonal[i]]));
    }
    for (int k = 0; k < 6; ++k) {
        const float c = coef[kOffDiagonal[k]];
        const uint16_t m = magnitude(c);
        if (static_cast<double>(c) < kNegativeBelow) {
            putWord(out->offDiagonal[k], static_cast<uint16_t>(-m));
            // Only ever set: the caller hands the record in zeroed.
            out->signFlags = static_cast<uint8_t>(out->signFlags | (1u << k));
        } else {
            putWord(out->offDiagonal[k], m);
        }
    }
}
