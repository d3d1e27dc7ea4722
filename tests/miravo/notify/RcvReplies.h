/*
 * Builds receiving-card replies as byte vectors, so that the receiver tests can feed the intake
 * without a card. The three reply builders start from a zeroed buffer and write at fixed offsets
 * through the put helpers, and buffers() wraps the results as the pointer and length pairs the
 * helper takes. Byte order differs from field to field, so a new field needs the helper of its own
 * order. A test that edits a module block afterwards must store a new blockCrc, unless a wrong CRC
 * is what it wants.
 */
#pragma once
// Receiving-card replies as the collector copies them: 2047 bytes after the
// card's reply-type byte.

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "miravo/MiravoTypes.h"

namespace rcvtest {

using Reply = std::vector<unsigned char>;

constexpr size_t kReplyCopy = 2047;

// Like the other put helpers this does no bounds check: at plus the width must stay inside r.
inline void putBe16(Reply& r, size_t at, uint16_t v)
{
    r[at] = static_cast<unsigned char>(v >> 8);
    r[at + 1] = static_cast<unsigned char>(v);
}
inline void putLe16(Reply& r, size_t at, uint16_t v)
{
    r[at] = static_cast<unsigned char>(v);
    r[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void putBe32(Reply& r, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        r[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}
inline void putLe32(Reply& r, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        r[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}
inline void putF32(Reply& r, size_t at, float v)
{
    // Copies the bit pattern; a cast would store the rounded number instead.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    putLe32(r, at, bits);
}

// The card's identity and the readings the tests change.
struct SCard {
    uint16_t index = 0;
    uint8_t type = 0x23;
    uint16_t manufacturer = 0x12;
    uint16_t family = 0x34;
    uint16_t sid = 0x05;
    uint8_t tempInt = 30;
    // 8 here with tempInt 30 reads as 30.5 degrees.
    uint8_t tempSixteenths = 0;
    uint32_t workTime = 1000;
    uint8_t state = 0;  // byte 0xF7
};

inline Reply basicReply(const SCard& card)
{
    Reply r(kReplyCopy, 0);
    r[0x01] = card.type;
    r[0x02] = 3;
    r[0x03] = 1;
    r[0x04] = card.tempInt;
    r[0x05] = card.tempSixteenths;
    r[0x06] = 40;
    r[0x07] = 0;
    // The intake multiplies this by 256, so 10 reads as 2560.
    putBe32(r, 0x26, 10);
    putBe32(r, 0x2E, card.workTime);
    putBe16(r, 0x54, card.index);
    r[0x57] = 5;
    putBe16(r, 0x60, 0x0800);
    r[0x6D] = 2;
    r[0x6E] = 7;
    // Bits 2 and 3 mark supplies 0 and 1 as normal; 0x7C would mark all five.
    r[0x7E] = 0x0C;
    r[0xB4] = 0x01;
    putBe16(r, 0xB5, 1200);
    std::memcpy(&r[0xBD], "SN-CARD", 7);
    putLe16(r, 0xCD, card.manufacturer);
    putLe16(r, 0xCF, card.family);
    putLe16(r, 0xD1, card.sid);
    putLe16(r, 0xED, 1500);
    r[0xF7] = card.state;
    const float gamut[12] = {244, 0.687f, 0.3128f, 584, 0.188f, 0.711f, 55, 0.137f, 0.051f, 883, 0.3127f, 0.3295f};
    // Two equal gamuts of 48 bytes lie back to back: 0x114 + 48 = 0x144.
    for (int i = 0; i < 12; ++i) {
        putF32(r, 0x114 + 4 * i, gamut[i]);
        putF32(r, 0x144 + 4 * i, gamut[i]);
    }
    return r;
}

inline uint32_t blockCrc(const unsigned char* block, size_t size)
{
    // The CRC covers 252 bytes whatever the block size, with zeros after the block; size must not
    // exceed 252.
    std::vector<unsigned char> span(252, 0);
    std::memcpy(span.data(), block, size);
    return static_cast<uint32_t>(crc32(0L, span.data(), static_cast<uInt>(span.size())));
}

// A module reply (gamut blocks of 48 bytes or cabinet blocks of 32) naming
// the given modules of slots 0..15 with their presence bytes; every block
// carries its CRC.
inline Reply moduleReply(uint16_t index, bool cabinet, const std::vector<std::pair<int, uint8_t>>& present,
                         float base = 100.0f)
{
    Reply r(kReplyCopy, 0);
    putBe16(r, 0x06, index);
    const size_t size = cabinet ? 32 : 48;
    for (int k = 0; k < 16; ++k) {
        const size_t at = 0x28 + size * k;
        if (cabinet) {
            putLe16(r, at, static_cast<uint16_t>(0x100 + k));
            putLe16(r, at + 2, static_cast<uint16_t>(0x200 + k));
            putLe16(r, at + 4, static_cast<uint16_t>(0x300 + k));
        } else {
            for (int i = 0; i < 12; ++i) {
                putF32(r, at + 4 * i, i % 3 == 0 ? base + k : 0.25f + 0.01f * i);
            }
        }
        // Written after the block is filled, since it covers those bytes. The table starts where
        // sixteen gamut blocks end: 0x28 + 16 * 48 = 0x328.
        putLe32(r, 0x328 + 4 * k, blockCrc(&r[at], size));
    }
    for (const auto& [k, byte] : present) {
        // Slots 0 to 15 use the even bytes and 16 to 31 the odd ones: slot 1 is at 0x0A, slot 16
        // at 0x09.
        r[0x08 + 2 * (k % 16) + (k >= 16 ? 1 : 0)] = byte;
    }
    return r;
}

// Holds no card index; the intake goes by the reply's place in the list.
inline Reply upgradeReply(uint8_t flashType)
{
    Reply r(kReplyCopy, 0);
    r[0x10] = flashType;
    r[0x11] = 9;
    r[0x12] = 0x0B;
    r[0x13] = 4;
    putBe16(r, 0x15, 0x1234);
    putBe16(r, 0x17, 0x0100);
    putBe16(r, 0x19, 0x0200);
    return r;
}

inline std::vector<SRcvBuffer> buffers(const std::vector<Reply>& replies)
{
    std::vector<SRcvBuffer> list;
    for (const Reply& r : replies) {
        // Points into the reply without copying, so the replies must outlive the list. A temporary
        // passed within the same call lives long enough.
        list.push_back(SRcvBuffer{r.data(), static_cast<int>(r.size())});
    }
    return list;
}

}  // namespace rcvtest
