#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads a little-endian pcapng file: its interfaces' link types and its
// packets, each with the link type of its interface. Stops at the first
// block that does not fit; `whole` says whether the file ended on a block.
struct SPcapngFile {
    struct SPacket {
        uint32_t interfaceId = 0;
        uint16_t linkType = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint16_t> linkTypes; // of the last section's interfaces
    std::vector<SPacket> packets;
    int sections = 0;
    bool whole = false;

    static uint32_t u32(const std::vector<uint8_t>& b, size_t at)
    {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }

    static SPcapngFile read(const std::string& path)
    {
        SPcapngFile out;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        while (at + 12 <= b.size()) {
            const uint32_t type = u32(b, at);
            const uint32_t length = u32(b, at + 4);
            if (length < 12 || length % 4 != 0 || at + length > b.size() || u32(b, at + length - 4) != length) {
                return out;
            }
            if (type == 0x0A0D0D0A) {
                if (length < 28 || u32(b, at + 8) != 0x1A2B3C4D) {
                    return out;
                }
                ++out.sections;
                out.linkTypes.clear();
            } else if (type == 1 && length >= 20) {
                out.linkTypes.push_back(static_cast<uint16_t>(b[at + 8] | (b[at + 9] << 8)));
            } else if (type == 6 && length >= 32) {
                SPacket packet;
                packet.interfaceId = u32(b, at + 8);
                const uint32_t captured = u32(b, at + 20);
                if (28 + captured > length || packet.interfaceId >= out.linkTypes.size()) {
                    return out;
                }
                packet.linkType = out.linkTypes[packet.interfaceId];
                packet.bytes.assign(b.begin() + static_cast<long>(at + 28),
                                    b.begin() + static_cast<long>(at + 28 + captured));
                out.packets.push_back(std::move(packet));
            }
            at += length;
        }
        out.whole = at == b.size();
        return out;
    }
};
