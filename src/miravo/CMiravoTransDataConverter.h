#pragma once
// The desktop application's enumerations and units as the hardware's codes
// and fixed-point values. Pure functions: no state, no logging, and an
// input out of range maps to a fixed default. Scaled floating-point values
// are truncated toward zero and saturated to their field; NaN gives 0.

#include <cstdint>
#include <string>

#include "hardware/HardwareConversions.h"

struct SBrightAdjustType;
struct SColorMagicHSV;
struct SColorMagicRGB;
struct SFrameMultiplexingItem;

// Three 32-bit words of an input's colour adjustment: hue, saturation,
// then black level (high half) and contrast (low half).
struct SSignalColorAdjustWords {
    uint32_t word[3] = {};
};
// Three values in the order given.
struct SConvertedTriple {
    int value[3] = {};
};

class CMiravoTransDataConverter {
public:
    CMiravoTransDataConverter() = default;
    ~CMiravoTransDataConverter() = default;

    // Video-port type of an input of that board type and signal type.
    uint8_t TransSignalType(uint8_t boardType, int32_t signalType) const;
    std::string TransSignalTypeToString(const tagEVideoPortType& type) const;
    // Pattern type to FPGA test mode and back.
    int TransTestMode(int32_t pattern) const;
    int TransTestPatternType(int32_t mode) const;
    // Receiving-card test mode of a receiver pattern; -1 for none.
    int TransRcvTestMode(int32_t pattern) const;
    int TransQuanRange(int32_t range) const;
    uint16_t TransEDIDFrameRates(float rate) const;
    int TransEDIDBitWidth(int32_t depth) const;
    SSignalColorAdjustWords TransSignalColorAdjust(int black, int contrast, int hue, int saturation) const;
    SConvertedTriple TransColorHSV(const SColorMagicHSV& hsv) const;
    SConvertedTriple TransColorRGB(const SColorMagicRGB& rgb) const;
    // Brightness in 1/10000 of full brightness.
    uint16_t TransGlobalBrightness(int value, int maximum, const SBrightAdjustType& adjust) const;
    int TransVideoNetworkBitDepth(int32_t depth) const;
    int TransGenlockSource(int32_t source) const;
    int64_t TransFrameRate(double rate) const;
    int TransHDRFormat(int32_t format) const;
    uint8_t TransFramerateMulti(uint8_t multiple) const;
    uint8_t TransFrameMultiWay(int32_t mode) const;
    uint8_t TransFreqMultContent(int32_t frameType) const;
    // Red in bits 0-15, green in 16-31, blue in 32-47, on a 12-bit scale for
    // the network bit-depth code (0 8-bit, 1 10-bit, 2 12-bit); components
    // are held in 0 to 255.
    uint64_t TransFrameMultiplexing(SFrameMultiplexingItem entry, uint8_t bitDepthCode) const;
    uint8_t TransColorCurvesType(int32_t type) const;
    uint8_t TransSignalColorSpace(int32_t colorSpace) const;
    uint32_t Trans3DLUTStrength(double strength) const;
    int TransOutputColorSpace(int32_t colorSpace) const;
    // Red in bits 0-7, green in 8-15, blue in 16-23.
    uint32_t TransSreenShowInfo(int type) const;
    int Trans3DType(int32_t mode) const;
    int Trans3DSourceFormat(int32_t format) const;
    // The 3D delay value of an output order: the delay in nanoseconds / 8,
    // computed in 64 bits, truncated toward zero, saturated to 32 signed bits.
    int32_t Trans3DDelay(int32_t ms, int32_t us, int32_t ns) const;
    uint32_t TransShutterPosition(const int32_t& position) const;
    bool TransThermalRemoval(const int32_t& source) const;
    int tanslateVirtualMode(int32_t mode) const;
    int tanslateVirtualRouting(int32_t routing) const;
    int TransFirmwareType(int32_t type) const;
};
