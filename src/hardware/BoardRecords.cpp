#include "hardware/BoardRecords.h"

#include <algorithm>
#include <cstring>

tagSBoardInfo::tagSBoardInfo(const uint8_t* data, size_t available) : m_data(data)
{
    if (data == nullptr || available < 2) {
        return;
    }
    m_length = static_cast<uint16_t>(data[0] | (data[1] << 8));
    m_size = std::min<size_t>(m_length, available);
}

uint8_t tagSBoardInfo::u8(size_t offset) const { return has(offset, 1) ? m_data[offset] : 0; }

uint16_t tagSBoardInfo::u16(size_t offset) const
{
    return has(offset, 2) ? static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8)) : 0;
}

uint32_t tagSBoardInfo::u32(size_t offset) const
{
    if (!has(offset, 4)) {
        return 0;
    }
    return static_cast<uint32_t>(m_data[offset]) | (static_cast<uint32_t>(m_data[offset + 1]) << 8) |
           (static_cast<uint32_t>(m_data[offset + 2]) << 16) | (static_cast<uint32_t>(m_data[offset + 3]) << 24);
}

void tagSBoardInfo::copy(size_t offset, void* out, size_t width) const
{
    auto* dst = static_cast<uint8_t*>(out);
    std::memset(dst, 0, width);
    if (offset >= m_size) {
        return;
    }
    std::memcpy(dst, m_data + offset, std::min(width, m_size - offset));
}

void copySerdesHalf(tagSBoardErrorRateEachSerdesInfo* lanes, size_t maxLanes,
                    const tagSBoardErrorRateEachSerdesInfo* from, uint8_t count, uint8_t half)
{
    if (lanes == nullptr || from == nullptr || count < 1 || count > maxLanes) {
        return;
    }
    for (uint8_t i = 0; i < count; ++i) {
        if (half == 1) {
            lanes[i].statue = from[i].statue;
            lanes[i].rxPackCnt = from[i].rxPackCnt;
            lanes[i].FEErrorPackCnt = from[i].FEErrorPackCnt;
            lanes[i].checkAndErroPackCnt = from[i].checkAndErroPackCnt;
        } else {
            lanes[i].bTx_pll = from[i].bTx_pll;
            lanes[i].iIssuedPack = from[i].iIssuedPack;
        }
    }
}
