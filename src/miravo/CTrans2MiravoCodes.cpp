// The translator's conversions of hardware-model codes into the desktop
// application's.
#include <cstdio>
#include <string>

#include "calc/SaturatedCast.h"
#include "device/CDeviceBase.h"
#include "hardware/CVideoSource.h"
#include "hardware/HardwareConversions.h"
#include "miravo/CTrans2Miravo.h"

// ---- Converters ----

int CTrans2Miravo::TransProcType(uint8_t type) const
{
    return type == 12 ? 12 : 0xFF00;
}

// Code 5 has no case of its own because the default already gives its result, 2, so changing the
// default would also change code 5.
int CTrans2Miravo::TransFirmwareType(tagEBoardActualChipType type)
{
    switch (static_cast<uint8_t>(type)) {
    case 1:
        return 1;
    case 2:
        return 5;
    case 3:
        return 3;
    case 4:
        return 6;
    default:
        return 2;
    }
}

// Modes count from 1, so mode 13 reads index 12 and gives 14. The 255 entries keep later modes at
// their index: modes 5 to 12 and 16 to 21 have no pattern.
int CTrans2Miravo::TransTestMode(const int& mode)
{
    // Modes 1 to 26; 255 is "no pattern".
    static constexpr int kTypes[] = {0,   1,   2,   7,   255, 255, 255, 255, 255, 255, 255, 255, 14,
                                     6,   20,  255, 255, 255, 255, 255, 255, 3,   4,   5,   16,  21};
    if (mode < 1 || mode > static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]))) {
        return 255;
    }
    return kTypes[mode - 1];
}

int CTrans2Miravo::TransSignalType(uint8_t portType)
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::TransSignalType(portType);
}

bool CTrans2Miravo::TransQuanRange(uint8_t range) const
{
    return range == 1;
}

SColorAdjust CTrans2Miravo::TransSignalColorAdjust(const tagSVibVideoColorAdjust& adjust) const
{
    SColorAdjust out;
    out.iBlackLevel = adjust.blackLevel / 100;
    out.iContrast = adjust.contrast / 100;
    // A right shift is no substitute for negative values: -1500 / 1024 gives -1, an arithmetic
    // shift -2.
    out.iHue = adjust.hue / 1024;  // toward zero
    out.iSaturation = adjust.saturation / 100;
    return out;
}

int CTrans2Miravo::TransVideoNetworkBitDepth(uint8_t depth) const
{
    return depth == 1 || depth == 2 ? depth : 0;
}

uint32_t CTrans2Miravo::TransGlobalBrightness(uint16_t ratio, uint32_t maximum) const
{
    // Working in double keeps the product from wrapping at 32 bits. A ratio of 5000 with maximum
    // 1001 gives 500.5, stored as 500; a ratio above 10000 goes beyond the maximum.
    return SaturatedUnsigned<uint32_t>(static_cast<double>(maximum) * (static_cast<double>(ratio) / 10000.0));
}

int CTrans2Miravo::TransSetGlobalColorTemperature(const tagSOGColorTemperature& temperature) const
{
    // Only bit 0 decides; other flag bits are ignored. Without a device the fallback is 0.
    if ((temperature.flags & 0x01) != 0) {
        return temperature.temperature;
    }
    return m_pDeviceBase != nullptr ? m_pDeviceBase->GetColorTemperature() : 0;
}

double CTrans2Miravo::TransFrameRate(float rate)
{
    // 5994 becomes 59.94.
    return static_cast<double>(rate) / 100.0;
}

int CTrans2Miravo::TransYCbCrSampling(uint8_t code)
{
    // Codes 0 to 3 move up to 1 to 4, which leaves 0 for an unknown code.
    return code <= 3 ? code + 1 : 0;
}

int CTrans2Miravo::TransSignalHDRFormat(uint8_t hdrFlag, uint8_t format)
{
    // Both conditions must hold: format 3 with flag 1 gives 3, but with flag 0 it gives 1.
    if (hdrFlag == 1 && (format == 2 || format == 3)) {
        return format;
    }
    return 1;
}

int CTrans2Miravo::TransHDRColorSpace(uint8_t code)
{
    switch (code) {
    case 3:
        return 2;
    case 4:
        // 0 is a real result here; an unknown code gives 4.
        return 0;
    case 7:
        return 1;
    default:
        return 4;
    }
}

int CTrans2Miravo::TransSignalBitWidth(uint8_t code)
{
    switch (code) {
    case 1:
        return 10;
    case 2:
        return 12;
    default:
        return 8;
    }
}

int CTrans2Miravo::TransOutPortType(uint8_t portType) const
{
    return portType == 129 ? 1 : 0;
}

// The port type must be checked first, as the same code differs between types: code 0 is 10 on
// type 129 but 1 on type 130.
double CTrans2Miravo::TransNetworkportSpeed(uint8_t portType, uint8_t code) const
{
    if (portType == 129) {
        switch (code) {
        case 0:
            return 10.0;
        case 1:
            return 5.0;
        default:
            return 1.0;
        }
    }
    if (portType == 130) {
        switch (code) {
        case 1:
            return 5.0;
        case 2:
            return 2.5;
        case 3:
            return 10.0;
        default:
            return 1.0;
        }
    }
    return 1.0;
}

int CTrans2Miravo::TransGenlockSource(const tagEVsync& kind) const
{
    const auto value = static_cast<uint32_t>(kind);
    // The order is reversed: 0, 1, 2 become 2, 1, 0. The unsigned cast sends a negative value to
    // the default 2 as well.
    return value <= 2 ? static_cast<int>(2 - value) : 2;
}

int CTrans2Miravo::TransSDISignalSpeed(const uint8_t& speed)
{
    static constexpr int kSpeeds[] = {2, 1, 0, 4, 3};
    return speed < sizeof(kSpeeds) / sizeof(kSpeeds[0]) ? kSpeeds[speed] : 255;
}

std::string CTrans2Miravo::TransPcbVersion(uint8_t code) const
{
    return code == 1 ? "027" : "032";
}

int CTrans2Miravo::TransRcvTestMode(const EFpgaRcvCardTestMode& mode)
{
    static constexpr int kTypes[] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 22, 7, 8, 15, 16, 17, 18, 19, 20, 21, 13, 14};
    // Codes count from 0, unlike the modes of TransTestMode, and the type is signed, so both
    // bounds are needed before indexing.
    if (mode < 0 || mode >= static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]))) {
        return 0;
    }
    return kTypes[mode];
}

// The caller must supply at least count readable bytes.
std::string CTrans2Miravo::TransMACAddr(const uint8_t* bytes, uint8_t count) const
{
    std::string text;
    if (bytes == nullptr || count == 0) {
        return text;
    }
    char pair[3];
    for (unsigned i = 0; i < count; ++i) {
        // Two digits and the terminator fill the buffer; zero padding turns 10 into "0a".
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
        if (i <= 4) {
            text += '-';
        }
    }
    return text;
}
