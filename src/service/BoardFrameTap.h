#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A look at the frames that leave for the boards (the FPGA links), for the
// inspector: how many of each kind, and the last kRingSize frames. It is
// told of each frame at the one place frames leave (CLibevent's board
// sends) and costs a lock and a copy of the frame's first bytes.
class CBoardFrameTap {
public:
    static constexpr size_t kRingSize = 256;
    // Bytes of a frame kept in the ring; its size is kept whole.
    static constexpr size_t kBytesKept = 512;

    struct Frame {
        uint64_t number = 0;   // 1 for the first frame of the run
        std::string name;      // the frame's name, or "code 0x.." without one
        std::string link;      // "lan" or "spi"
        uint16_t slot = 0;
        uint16_t boardType = 0;
        size_t size = 0;
        std::vector<uint8_t> bytes;  // the first kBytesKept
    };

    static CBoardFrameTap& instance();

    // One frame left on link ("lan", "spi"); name may be empty.
    void record(const char* link, const std::string& name, uint16_t slot, uint16_t boardType, const uint8_t* data,
                size_t size);
    // Frames that left, by kind (their names).
    std::map<std::string, uint64_t> counts() const;
    uint64_t total() const;
    // The last frames, oldest first.
    std::vector<Frame> last() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, uint64_t> m_counts;
    std::array<Frame, kRingSize> m_ring;
    uint64_t m_total = 0;
};

// The kind of a frame for the tap: its name, or its command code (payload
// byte 16; a LAN frame's payload follows its 32-byte context).
std::string boardFrameKind(const char* link, const std::string& name, const uint8_t* data, size_t size);
