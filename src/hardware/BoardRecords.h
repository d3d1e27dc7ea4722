#pragma once
// Board-information records of FPGA report 0x0a and the per-chip records the
// boards keep from them.

#include <cstddef>
#include <cstdint>

// One board-information record. It reads little-endian fields by offset and
// never past the record: the readable size is the record's own length (u16 at
// 0), cut to the bytes that were received. A field at or past it reads 0; the
// board steps test `has` first and skip what does not fit.
class tagSBoardInfo {
public:
    tagSBoardInfo() = default;
    // `available` is the number of bytes received from `data` on.
    tagSBoardInfo(const uint8_t* data, size_t available);

    // The record's length field (0 when not even it was received).
    uint16_t length() const { return m_length; }
    // Bytes that may be read: min(length, received).
    size_t size() const { return m_size; }
    bool has(size_t offset, size_t width) const { return offset <= m_size && width <= m_size - offset; }

    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    // Copies `width` bytes from `offset`; bytes past the record are zero.
    void copy(size_t offset, void* out, size_t width) const;

    uint16_t slot() const { return u16(2); }
    bool present() const { return (u8(4) & 0x01) != 0; }
    uint16_t chipType() const { return u16(6); }
    uint8_t boardType() const { return u8(8); }
    uint8_t chipIdx() const { return u8(9); }

private:
    const uint8_t* m_data = nullptr;
    uint16_t m_length = 0;
    size_t m_size = 0;
};

// Offsets of the common header of a board-information record.
constexpr size_t kBoardInfoMinSize = 9;  // up to the board type
constexpr size_t kBoardInfoChipEnd = 10;
constexpr size_t kBoardInfoVersionEnd = 21;
constexpr size_t kBoardInfoTemperatureEnd = 20;

// Plug change made by one record; bytes from the lowest, as one 32-bit value.
struct tagSBoardHotPlug {
    uint8_t inputBoardChanged = 0;
    uint8_t inputBoardPlugIn = 0;
    uint8_t outputBoardPlugIn = 0;
    uint8_t inputBoardPlugOut = 0;

    uint32_t value() const
    {
        return static_cast<uint32_t>(inputBoardChanged) | (static_cast<uint32_t>(inputBoardPlugIn) << 8) |
               (static_cast<uint32_t>(outputBoardPlugIn) << 16) | (static_cast<uint32_t>(inputBoardPlugOut) << 24);
    }
    static tagSBoardHotPlug fromValue(uint32_t v)
    {
        return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 24) & 0xFF)};
    }
    bool operator==(const tagSBoardHotPlug& other) const = default;
};
static_assert(sizeof(tagSBoardHotPlug) == 4, "tagSBoardHotPlug is 4 bytes");

// Chip kind as the FPGA names it, and as the application is told it.
enum tagEBoardChipType : uint8_t {};
enum tagEBoardActualChipType : uint8_t {};

#pragma pack(push, 1)
// Version record of one chip; sent unchanged in the status read-back.
struct tagSEachFpgaVersion {
    uint8_t chipType = 0;
    uint8_t chipIdx = 0;
    uint8_t flag = 0;  // upgrade flag
    uint8_t flag2 = 0;
    uint16_t one = 1;
    uint8_t pcbVersion = 0;
    uint8_t mianVer = 0;
    uint8_t subVer = 0;
    uint16_t svn = 0;
    uint32_t programLenBase = 0;
    uint8_t programLenAdd = 0;
    uint32_t further = 0;
    uint16_t further2 = 0;
    uint8_t reserved[10] = {};

    uint32_t programLength() const { return programLenBase + programLenAdd; }
};
static_assert(sizeof(tagSEachFpgaVersion) == 32, "tagSEachFpgaVersion is 32 bytes");
static_assert(offsetof(tagSEachFpgaVersion, programLenBase) == 11, "program length at 11");
static_assert(offsetof(tagSEachFpgaVersion, further) == 16, "further version at 16");

// Temperature record of one chip; sent unchanged in the status read-back.
struct tagSBoardTempChipInfo {
    uint8_t chipType = 0;
    uint8_t chipIdx = 0;
    uint8_t flags = 0;  // bit 0 valid, bit 1 not positive
    uint8_t reserved0 = 0;
    uint16_t magnitude = 0;  // hundredths of a degree Celsius
    uint8_t reserved1[10] = {};
};
static_assert(sizeof(tagSBoardTempChipInfo) == 16, "tagSBoardTempChipInfo is 16 bytes");

// One entry of a board's chip list.
struct tagSBoardAndSlotChip {
    uint8_t chipIdx = 0;
    uint8_t matchIdx = 0;
    uint8_t chipType = 0;  // kind: 1 FPGA
    uint16_t fpgaChipType = 0;
    uint8_t firmwarePackValid = 0;

    bool sameChip(const tagSBoardAndSlotChip& o) const
    {
        return chipIdx == o.chipIdx && matchIdx == o.matchIdx && chipType == o.chipType &&
               fpgaChipType == o.fpgaChipType;
    }
};
static_assert(sizeof(tagSBoardAndSlotChip) == 6, "tagSBoardAndSlotChip is 6 bytes");

struct tagSFpgaChipType {
    uint16_t fpgaChipType = 0;
    uint8_t chipIdx = 0;

    bool operator==(const tagSFpgaChipType& other) const = default;
};
static_assert(sizeof(tagSFpgaChipType) == 3, "tagSFpgaChipType is 3 bytes");

// Error-rate entry of one SerDes lane.
struct tagSBoardErrorRateEachSerdesInfo {
    uint8_t bTx_pll = 0;
    uint32_t iIssuedPack = 0;
    uint8_t statue = 0;
    uint32_t rxPackCnt = 0;
    uint16_t FEErrorPackCnt = 0;
    uint16_t checkAndErroPackCnt = 0;

    bool operator==(const tagSBoardErrorRateEachSerdesInfo& other) const = default;
};
static_assert(sizeof(tagSBoardErrorRateEachSerdesInfo) == 14, "lane entry is 14 bytes");
#pragma pack(pop)

// Copies `count` lane halves from `from` into `lanes` (1..max lanes; else nothing):
// half 1 the receive fields, any other value the transmit fields.
void copySerdesHalf(tagSBoardErrorRateEachSerdesInfo* lanes, size_t maxLanes,
                    const tagSBoardErrorRateEachSerdesInfo* from, uint8_t count, uint8_t half);
