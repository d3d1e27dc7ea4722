#pragma once

#include <cstdint>

#include "calc/ColorCoordinate.h"
#include "core/ValueTypes.h"
#include "hardware/HardwareRecords.h"

class COutputGroup;
class CDeviceBase;

#pragma pack(push, 1)
// Gamut coefficients in the FPGA's fixed-point form: 1.0 = 0x4000, each word
// big-endian. The three diagonal magnitudes come first, then the six
// off-diagonal words (two's complement when negative), then their sign bits.
struct tagSRGBComplement {
    uint8_t diagonal[3][2] = {};     // c0, c4, c8
    uint8_t offDiagonal[6][2] = {};  // c1, c2, c3, c5, c6, c7
    uint8_t signFlags = 0;           // bit k: off-diagonal word k is negative

    // Word i of the nine in block order (c0, c4, c8, c1, c2, c3, c5, c6, c7).
    uint16_t word(int i) const;
};
#pragma pack(pop)
static_assert(sizeof(tagSRGBComplement) == 19, "tagSRGBComplement is 19 bytes");

// Decides, for the gamut conversion of an output group or of one receiving
// card, the video colour space, the target, the screen gamut and the EOTF
// range, and turns the resulting coefficients into what the FPGA takes.
// One instance per computation, on the caller's stack.
class CPreciseColorManagement {
public:
    static constexpr int kStdColorSpaceCount = 11;
    static constexpr int kScreenColorSpaceCount = 8;
    static constexpr int kBrightListCount = 32;
    static constexpr uint8_t kBrightIndexUnused = 0xFF;

    CPreciseColorManagement();
    ~CPreciseColorManagement() = default;

    // Output group in use.
    bool confirmTargetCordinateAndGamma(uint8_t bHDREnable, tagSSenderTargetCordinate* target, uint8_t* eotfRange,
                                        uint8_t* colorSpace);
    bool confirmScreenColorCordinate(uint8_t bHDREnable, tagSSenderColorCordinate* screen, uint8_t colorSpace);
    bool getScreenColorCordinateBeforeCali(tagSSenderColorCordinate* out);

    // Gamut approximation: the video primaries moved into the source triangle,
    // then the white into the moved primaries' triangle.
    tagSSenderTargetCordinate approximateEffectColorSpaceToScreen(tagSOGAfterCaliScreenCustomLxy* screen,
                                                                  tagSSenderTargetCordinate* video);
    tagSSenderTargetCordinate approximateEffectColorSpaceToCustom(tagSSenderTargetCordinate* custom,
                                                                  tagSSenderTargetCordinate* video);
    tagSSenderTargetCordinate approximateEffectColorSpaceToCustom(tagSOGAfterCaliScreenCustomLxy* custom,
                                                                  tagSSenderTargetCordinate* video);

    // One receiving card, from its cabinet parameter set and temperature.
    bool confirmTargetCordinateAndGammaNew(int bDynaValid, float temperature, SCabinetParam param,
                                           uint8_t bHDREnable, tagSSenderTargetCordinate* target,
                                           uint8_t* eotfRange);
    tagSOGAfterCaliScreenCustomLxy calSrcInfoWhenTargetTransNeed(int bDynaValid, float temperature,
                                                                 SCabinetParam param);
    bool confirmScreenColorCordinateNew(int bDynaValid, float temperature, SCabinetParam param,
                                        tagSSenderColorCordinate* screen);
    bool getScreenColorCordinateBeforeCaliNew(SReceiverStatus& receiver, tagSSenderColorCordinate* out);

    // Brightness list index (0xFF unless the EOTF range code is 3) and the
    // fixed-point coefficient block.
    void confirmScreenBriListIndex(uint8_t mode, uint8_t* index, float* coef);
    void confirmScreenBriListIndexNew(uint8_t mode, uint8_t* index, uint32_t screenBright);
    uint32_t confirmActualTargetBri(float* coef, tagSSenderColorCordinate* screen);
    void TransFormRGBCoefComplementForFpga(tagSRGBComplement* out, float* coef);

    // EOTF range code of an HDR enable flag and an HDR mode.
    static uint8_t eotfRangeCode(uint8_t bHDREnable, uint8_t hdrMode);
    // Standard-table code of a source's HDR colour-space code.
    static uint8_t hdrColorSpaceCode(uint8_t hdrColorSpace);
    // Index of the first brightness-list entry not below b; 31 above the list.
    static uint8_t brightListIndex(uint32_t b);
    static uint16_t brightListEntry(int i);

    const tagSSenderTargetCordinate& StdColorSpace(int code) const { return m_stdColorSpace[code]; }
    const tagSSenderColorCordinate& ScreenColorSpace(int index) const { return m_screenColorSpace[index]; }

private:
    tagSSenderTargetCordinate approximate(const tagSLXY& red, const tagSLXY& green, const tagSLXY& blue,
                                          const tagSSenderTargetCordinate& video) const;
    // The video colour space of layer 0's source by its HDR colour-space code;
    // false when the port or the source is missing.
    bool infoFrameColorSpace(const COutputGroup& group, tagSSenderTargetCordinate* video, uint8_t* code) const;
    // The group brightness applied to b, then the list index.
    void scaleAndIndex(uint8_t* index, uint32_t b, uint16_t groupBright) const;

    tagSSenderTargetCordinate m_stdColorSpace[kStdColorSpaceCount];
    tagSSenderColorCordinate m_screenColorSpace[kScreenColorSpaceCount];
};

// Shared by the precise colour management files.
namespace precise_color {
// The twelve floats of the hardware model's Lxy record as colour coordinates, and back.
tagSSenderColorCordinate toCordinate(const tagSOGScreenCustomLxy& lxy);
tagSOGScreenCustomLxy toLxy(const tagSSenderColorCordinate& c);
tagSSenderColorCordinate toCordinate(const SDColorGamutInfo& g);
// The device model of the request dispatcher; null once it is released.
CDeviceBase* deviceBase();
}  // namespace precise_color
