#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#pragma pack(push, 1)
// Live signal record of one input port, as the FPGA reports it.
struct tagSVibEachSignalInfo {
    uint8_t signal = 0;         // bit 0: signal present (locked)
    uint8_t interfaceCode = 0;  // SDI speed or interface mode, 255 when not determined
    uint32_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t reserved2 = 0;
    float frameRate = 0.0F;  // Hz
    uint8_t format = 0;      // signal format bits
    uint32_t reserved3 = 0;

    bool operator==(const tagSVibEachSignalInfo& other) const = default;
};
#pragma pack(pop)
static_assert(sizeof(tagSVibEachSignalInfo) == 24, "tagSVibEachSignalInfo is 24 bytes");
static_assert(offsetof(tagSVibEachSignalInfo, width) == 7, "active width at byte 7");
static_assert(offsetof(tagSVibEachSignalInfo, frameRate) == 15, "frame rate at byte 15");

// Settings and live state of one input port.
class CVideoSource {
public:
    // The settings' defaults depend on the port type.
    explicit CVideoSource(uint8_t portType);
    virtual ~CVideoSource() = default;

    virtual nlohmann::json toJson() const { return {{"video source", "information"}}; }

    // 1 when the stored record differed and was replaced, else 0.
    int SetSignalInfo(const tagSVibEachSignalInfo& info);
    tagSVibEachSignalInfo GetSignalInfo() const { return m_signalInfo; }

private:
    tagSVibEachSignalInfo m_signalInfo{};
};
