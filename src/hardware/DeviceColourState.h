#pragma once
// Device-wide colour tools the hardware model hands to every video source.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/C3DLUT.h"

// One control point of a colour curve, as the application sends it.
struct SRkPoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const SRkPoint& other) const = default;
};

constexpr size_t kDevice3DLUTPoints = 17 * 17 * 17;

// Device 3D LUT.
struct tagSDevice3DLUTParam {
    uint8_t enable = 0;
    uint32_t strength = 1000;
    uint8_t bitWidth = 0;  // handed on with the enable; nothing here changes it
    std::string fileName;
    std::string filePath;
    std::array<S3DLUTPoint, kDevice3DLUTPoints> points{};
};

// Colour magic: two RGB directions and twelve hue directions.
struct tagSDeviceColorMagicRGB {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};
struct tagSDeviceColorMagicHSV {
    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t value = 0;
};
struct tagSDeviceColorMagic {
    uint8_t enable = 0;
    uint8_t saturationLimit = 250;
    uint16_t gamma = 10;
    std::array<tagSDeviceColorMagicRGB, 2> rgb{};
    std::array<tagSDeviceColorMagicHSV, 12> hsv{};
};

// Colour curves: four channels of control points and table.
constexpr int kDeviceColorCurveChannels = 4;
constexpr size_t kDeviceColorCurveMaxEntries = 4096;
struct tagSDeviceColorCurveChannel {
    std::vector<SRkPoint> points;
    std::vector<int32_t> table;
};
struct tagSDeviceColorCurve {
    uint8_t enable = 0;
    uint8_t bitWidth = 8;
    std::array<tagSDeviceColorCurveChannel, kDeviceColorCurveChannels> channels{};
};

// The last gamut conversion sent to the FPGA.
struct tagSGamutConversion {
    uint8_t values[3] = {};
    float matrix[9] = {};
};
