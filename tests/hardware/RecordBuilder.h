#pragma once

#include <cstdint>
#include <vector>

#include "hardware/BoardRecords.h"

// Builds one board-information record of report 0x0a, little-endian.
class RecordBuilder {
public:
    RecordBuilder(size_t length, uint16_t slot, uint8_t boardType, bool present = true, uint8_t chipIdx = 0)
        : m_bytes(length, 0)
    {
        u16(0, static_cast<uint16_t>(length));
        u16(2, slot);
        u8(4, present ? 1 : 0);
        u8(8, boardType);
        u8(9, chipIdx);
    }
    RecordBuilder& u8(size_t at, uint8_t v)
    {
        m_bytes.at(at) = v;
        return *this;
    }
    RecordBuilder& u16(size_t at, uint16_t v)
    {
        u8(at, static_cast<uint8_t>(v & 0xFF));
        return u8(at + 1, static_cast<uint8_t>(v >> 8));
    }
    RecordBuilder& u32(size_t at, uint32_t v)
    {
        u16(at, static_cast<uint16_t>(v & 0xFFFF));
        return u16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    // Input port record i (96 bytes from 40).
    RecordBuilder& port(uint8_t i, uint8_t type, uint8_t idx, uint8_t flags = 0)
    {
        const size_t at = 40 + 96 * static_cast<size_t>(i);
        u8(at, type);
        u8(at + 1, idx);
        return u8(at + 2, flags);
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }
    tagSBoardInfo view() const { return tagSBoardInfo(m_bytes.data(), m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};
