#include "core/Crc32.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>
#include <zlib.h>

uint64_t CCrc32::Reflect(uint64_t value, uint8_t count)
{
    uint64_t result = 0;
    for (uint8_t i = 0; i < count && i < 64; ++i) {
        if (value & (uint64_t(1) << i))
            result |= uint64_t(1) << (count - 1 - i);
    }
    return result;
}

void CCrc32::InitCRC32DirectToTurnTable(uint32_t* table)
{
    if (!table)
        return;
    const uint32_t poly = static_cast<uint32_t>(Reflect(0x04C11DB7u, 32));  // 0xEDB88320
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (poly ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
}

uint32_t CCrc32::CrcCompute(const uint8_t* data, uint32_t length, bool restart)
{
    if (restart)
        m_register = 0xFFFFFFFFu;
    // zlib's crc32 is the same CRC, taking and giving the complemented
    // register; it returns its initial value for no data, so skip that.
    if (data != nullptr && length != 0)
        m_register = ~static_cast<uint32_t>(::crc32(~m_register, data, length));
    return ~m_register;
}

std::optional<uint32_t> CCrc32::calculateCRC(const std::string& path, bool excludeTrailer)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        spdlog::error("CCrc32/calculateCRC cannot open {}", path);
        return std::nullopt;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        spdlog::error("CCrc32/calculateCRC cannot read {}", path);
        return std::nullopt;
    }
    long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        spdlog::error("CCrc32/calculateCRC cannot read {}", path);
        return std::nullopt;
    }
    const long trailer = excludeTrailer ? 4 : 0;
    if (size < trailer) {
        spdlog::error("CCrc32/calculateCRC file too short {}", path);
        return std::nullopt;
    }
    uint64_t remaining = static_cast<uint64_t>(size - trailer);
    CCrc32 crc;
    uint32_t result = crc.CrcCompute(nullptr, 0, true);
    std::vector<uint8_t> buffer(64 * 1024);
    while (remaining > 0) {
        size_t want = remaining < buffer.size() ? static_cast<size_t>(remaining) : buffer.size();
        size_t got = std::fread(buffer.data(), 1, want, file.get());
        if (got != want) {
            spdlog::error("CCrc32/calculateCRC read error in {}", path);
            return std::nullopt;
        }
        result = crc.CrcCompute(buffer.data(), static_cast<uint32_t>(got), false);
        remaining -= got;
    }
    return result;
}
