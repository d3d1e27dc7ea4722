#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The working state of one status read-back: the request's data, read
// through a bounded view (bytes past the frame's end read as zero), and the
// block being written with its room. Each request has its own, so two
// requests never share a write position.
struct SStatusBlockCall {
    static constexpr uint32_t kRoom = 2460;
    static constexpr uint32_t kHeaderSize = 32;

    const uint8_t* request = nullptr;
    size_t requestSize = 0;
    uint8_t* block = nullptr;
    uint32_t room = kRoom;
    uint8_t code = 0;

    uint8_t in8(size_t at) const { return at < requestSize ? request[at] : 0; }
    uint16_t in16(size_t at) const { return static_cast<uint16_t>(in8(at) | (in8(at + 1) << 8)); }

    // True when a record ending at `end` (block offset) stays within the room.
    bool fits(size_t end) const { return end <= room; }

    // Writers; a write past the room is dropped.
    void put8(size_t at, uint8_t value)
    {
        if (at < room) {
            block[at] = value;
        }
    }
    void put16(size_t at, uint16_t value)
    {
        put8(at, static_cast<uint8_t>(value));
        put8(at + 1, static_cast<uint8_t>(value >> 8));
    }
    void put32(size_t at, uint32_t value)
    {
        put16(at, static_cast<uint16_t>(value));
        put16(at + 2, static_cast<uint16_t>(value >> 16));
    }
    void putBytes(size_t at, const void* bytes, size_t count)
    {
        if (at <= room && count <= room - at) {
            std::memcpy(block + at, bytes, count);
        }
    }
    template <typename T>
    void putRecord(size_t at, const T& record)
    {
        putBytes(at, &record, sizeof(T));
    }

    // The 32-byte block header; returns the length.
    uint32_t header(uint16_t length, uint32_t itemSize, uint16_t count)
    {
        put32(0, 0xABABABABu);
        put16(4, code);
        put16(6, length);
        put32(8, itemSize);
        put16(12, count);
        return length;
    }
};
