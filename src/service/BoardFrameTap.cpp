#include "service/BoardFrameTap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kLanContextBytes = 32;
constexpr size_t kCodeAt = 16;
}  // namespace

CBoardFrameTap& CBoardFrameTap::instance()
{
    // Never destroyed: output threads may still send while the statics go.
    static CBoardFrameTap* const tap = new CBoardFrameTap;
    return *tap;
}

std::string boardFrameKind(const char* link, const std::string& name, const uint8_t* data, size_t size)
{
    if (!name.empty()) {
        return name;
    }
    const size_t at = (std::strcmp(link, "lan") == 0 ? kLanContextBytes : 0) + kCodeAt;
    if (data == nullptr || size <= at) {
        return "unnamed";
    }
    char text[16];
    std::snprintf(text, sizeof(text), "code 0x%02x", static_cast<unsigned>(data[at]));
    return text;
}

void CBoardFrameTap::record(const char* link, const std::string& name, uint16_t slot, uint16_t boardType,
                            const uint8_t* data, size_t size)
{
    const std::string kind = boardFrameKind(link, name, data, size);
    const size_t kept = data == nullptr ? 0 : std::min(size, kBytesKept);
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[kind];
    Frame& frame = m_ring[m_total % kRingSize];
    ++m_total;
    frame.number = m_total;
    frame.name = kind;
    frame.link = link;
    frame.slot = slot;
    frame.boardType = boardType;
    frame.size = size;
    frame.bytes.assign(data, data + kept);
}

std::map<std::string, uint64_t> CBoardFrameTap::counts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

uint64_t CBoardFrameTap::total() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_total;
}

std::vector<CBoardFrameTap::Frame> CBoardFrameTap::last() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t held = static_cast<size_t>(std::min<uint64_t>(m_total, kRingSize));
    std::vector<Frame> frames;
    frames.reserve(held);
    for (uint64_t n = m_total - held; n < m_total; ++n) {
        frames.push_back(m_ring[n % kRingSize]);
    }
    return frames;
}

void CBoardFrameTap::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts.clear();
    m_total = 0;
    m_ring = {};
}
