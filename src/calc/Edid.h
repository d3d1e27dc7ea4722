#pragma once
// EDID (E-EDID 1.3/1.4 with a CTA-861 extension) and DisplayID 1.3 blocks
// that an input port presents to its video source.

#include <cstdint>

#include "calc/VideoTiming.h"
#include "calc/EdidRecords.h"

struct tagSVideoData {
    uint32_t width;
    uint32_t height;
    float rate;
    uint32_t vic;
};

constexpr int kHdmi1p4VicRows = 7;
constexpr int kHdmi2p0VicRows = 21;
constexpr int kHdmi2p1VicRows = 29;
extern const tagSVideoData* const hdmi1p4VicData;
extern const tagSVideoData* const hdmi2p0VicData;
extern const tagSVideoData hdmi2p1VicData[kHdmi2p1VicRows];
extern const tagSVideoData hdmi2p1YCBCR420VDBData[4];
extern const tagSVideoData priorityData[14];
constexpr int kHdmi1p4VicCount = 7;
constexpr int kHdmi2p0VicCount = 30;
extern const uint8_t* const hdmi1p4VicBuff;
extern const uint8_t hdmi2p0VicBuff[kHdmi2p0VicCount];

// Model word at the head of the monitor name.
extern char edidDisplayName[14];

constexpr int kEdidSize = 256;
constexpr int kEdidBlockSize = 128;

// Builds the 256-byte EDID of an input port; 1, or 0 for a null pointer.
uint8_t CalEDID(uint16_t boardType, uint16_t portType, uint8_t portIdx, uint8_t edidKind,
                const tagSVibVideoEDID* edid, uint8_t* out);

// Monitor name field (13 bytes) for an input type.
void ProductNameBySenderType(uint32_t inputType, uint8_t* name13);

// Composed builders over the whole 256-byte buffer or one 128-byte block.
void Edid1p3Standard(tagSEDIDProtocal* proto, const uint8_t* name13, uint8_t* out);
void Edid1p4Standard(tagSEDIDProtocal* proto, const uint8_t* name13, uint8_t* out);
void DisplayID1p3Standard(tagSEDIDProtocal* proto, const uint8_t* name13, uint8_t* out);
void EDIDBaseBlock(tagSEDIDProtocal* proto, const uint8_t* name13, uint8_t* block);
void EDID1p4BaseBlock(tagSEDIDProtocal* proto, const uint8_t* name13, uint8_t* block);
void Init1p4VersionEdidBaseBlock(const tagSEDIDProtocal* proto, const uint8_t* name13,
                                 uint8_t* block);
void Init1p3VersionEdidBaseBlock(uint8_t productCode, uint8_t extension, uint8_t hdmiLevel,
                                 const uint8_t* name13, uint8_t* block);
void EDIDExtendBlock(const tagSEDIDProtocal* proto, const uint8_t* baseBlock, uint8_t* block);
void DisplayIDAsEDIDExtendBlock(const tagSEDIDProtocal* proto, uint8_t* block);

// Timing of the base block's first detailed descriptor.
void CalculateFirstDetailTiming(tagSEDIDProtocal* proto);
void StoreFirstDetailTiming(const tagSEDIDProtocal* proto, uint8_t* dtd18);
void CalFirstDetailTimingByCvt(tagSEDIDProtocal* proto, uint8_t* block);

// Block builders: each writes one block at addr and returns its length.
uint8_t VDBblock(const tagSEDIDProtocal* proto, uint32_t pixelClock, uint8_t* addr);
uint8_t VSDBblock(const tagSEDIDProtocal* proto, uint8_t* addr);
uint8_t HF_VSDBblock(const tagSEDIDProtocal* proto, uint32_t pixelClock, uint8_t* addr);
uint8_t HDRStaticMetadataBlock(uint8_t* addr);
uint8_t ColorimetryDataBlock(uint8_t* addr);
uint8_t VFPDBblock(const tagSEDIDProtocal* proto, uint8_t* addr);
uint8_t YCBCR420VDBblock(const tagSEDIDProtocal* proto, uint8_t* addr);
uint8_t YCBCR420CMDBblock(uint8_t* addr);
uint8_t DTDBlockHDMI1p4(uint8_t* addr);
uint8_t DTDBlockHDMI2p0(uint8_t* addr, const uint8_t* dtd18);
uint8_t extendBlockByte3(uint8_t colorSpace);
uint8_t FillDisplayIDCEABlock(uint8_t* addr);
uint8_t FillDisplayIDParamBlock(const tagSEDIDProtocal* proto, uint8_t* addr);
uint8_t FillDisplayIDVideoTimingRangeLimitBlock(uint8_t* addr);
uint8_t FillDisplayIDDetailedTimingBlock(const tagSBlankTiming* timing, uint8_t* addr);
uint8_t VCDBblock(uint8_t* addr);
uint8_t ADBblock(uint8_t* addr);
uint8_t YCbCr420CapabilityMapDataBlock(uint8_t hdmiLevel, uint8_t* addr);

// VIC of a mode in a table (rate within 0.001), with bit 7 set for a native
// VIC 1 to 64 when asked; 0 when the mode is not listed.
uint8_t MatchVDBtable(const tagSVideoData* table, int rows, uint32_t width, uint32_t height,
                      float rate, bool native);

// Byte 127 of a block so that its 128 bytes sum to 0.
void CalSumCheck(uint8_t* block);
// The byte after n bytes so that the n + 1 bytes sum to 0.
void CalSumCheckInDisplayID(uint8_t* bytes, int n);
