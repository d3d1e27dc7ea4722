#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Standard CRC-32 (reflected 0x04C11DB7, as zlib), computable in pieces.
class CCrc32 {
public:
    CCrc32() = default;

    // restart: begin a new CRC; otherwise continue from the stored register.
    uint32_t CrcCompute(const uint8_t* data, uint32_t length, bool restart);
    void SetRemainder(uint32_t remainder) { m_register = remainder; }

    // CRC-32 of a file's bytes; with excludeTrailer the last four bytes (the
    // stored checksum of a package) are left out. nullopt when the file
    // cannot be opened or read, or is shorter than the trailer.
    static std::optional<uint32_t> calculateCRC(const std::string& path, bool excludeTrailer);

    // The lowest count bits of value in reverse order.
    static uint64_t Reflect(uint64_t value, uint8_t count);
    // Fills the 256-entry reflected byte table.
    static void InitCRC32DirectToTurnTable(uint32_t* table);

private:
    uint32_t m_register = 0xFFFFFFFFu;
};
