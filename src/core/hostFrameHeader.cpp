#include "core/hostFrameHeader.h"

#include <spdlog/spdlog.h>

#include "core/AES.h"
#include "core/LittleEndian.h"

namespace hostframe {

namespace {

using littleendian::le16;

// Deciphers bytes [from, end) and compares the last one with the sum of the
// ones before it.
bool checkEncrypted(uint8_t* bytes, size_t from, size_t end, uint16_t command)
{
    if (end <= from) {
        spdlog::error("hostframe/isValid command 0x{:04x}: encrypted payload too short", command);
        return false;
    }
    CAES aes;
    if (!aes.DeAes(bytes + from, static_cast<int>(end - from))) {
        spdlog::error("hostframe/isValid command 0x{:04x}: encrypted payload of {} bytes not deciphered",
                      command, end - from);
        return false;
    }
    uint8_t crcSum = bytes[end - 1];
    uint8_t crcSumCal = checkSum(bytes + from, end - 1 - from);
    spdlog::info("DealAESCmd crcSum = {},crcSumCal = {}", crcSum, crcSumCal);
    return crcSum == crcSumCal;
}

}  // namespace

bool readHeader(const uint8_t* bytes, size_t size, SHostFrameHeader& header)
{
    if (bytes == nullptr || size < kHeaderSize) {
        return false;
    }
    header.command = le16(bytes);
    header.subCommand = bytes[2];
    header.length = le16(bytes + 3);
    header.deviceIndex = le16(bytes + 5);
    header.targetIndex = le16(bytes + 7);
    header.flags = bytes[9];
    return true;
}

uint16_t dataOffset(uint8_t flags) { return (flags & kFlagBitmap) ? kHeaderSize + kBitmapSize : kHeaderSize; }

bool isWellFormed(const uint8_t* bytes, size_t size)
{
    SHostFrameHeader header;
    if (!readHeader(bytes, size, header)) {
        return false;
    }
    if (header.length < dataOffset(header.flags) || header.length > size) {
        return false;
    }
    if ((header.flags & kFlagBitmap) && header.deviceIndex >= kBitmapSize * 8) {
        return false;
    }
    return true;
}

bool isForMe(const uint8_t* bytes, size_t size)
{
    if (!isWellFormed(bytes, size)) {
        return false;
    }
    SHostFrameHeader header;
    readHeader(bytes, size, header);
    if (header.command == 0x00EB && bytes[5] == 0x55 && bytes[6] == 0xEE && bytes[7] == 0xCC) {
        return true;
    }
    if (header.flags & kFlagBitmap) {
        return (bytes[kHeaderSize + header.deviceIndex / 8] >> (header.deviceIndex % 8)) & 1;
    }
    return header.targetIndex == kBroadcastTarget || header.targetIndex == header.deviceIndex;
}

bool isValid(uint8_t* bytes, size_t size)
{
    if (!isWellFormed(bytes, size)) {
        return false;
    }
    SHostFrameHeader header;
    readHeader(bytes, size, header);
    const size_t offset = dataOffset(header.flags);
    const size_t end = header.length;
    const bool encrypted = (header.flags & kFlagEncrypted) != 0;
    switch (header.command) {
    case 0x12:
    case 0x16:
        if (encrypted) {
            return checkEncrypted(bytes, offset, end, header.command);
        }
        return header.command == 0x12;
    case 0x13:
    case 0x14:
        if (encrypted) {
            // The first 32 payload bytes stay in clear.
            return checkEncrypted(bytes, offset + 32, end, header.command);
        }
        return header.command == 0x13;
    default:
        return true;
    }
}

uint8_t checkSum(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr) {
        return 0;
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

}  // namespace hostframe
