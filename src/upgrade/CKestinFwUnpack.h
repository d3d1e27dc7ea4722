#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One program block of a firmware package: the block header, then the data.
struct tagSFirmwarePack {
    uint8_t reserved0[12] = {};
    uint8_t PCBHVersion = 0;
    uint8_t reserved1[143] = {};
    uint32_t programLength = 0;
    uint8_t reserved2[392] = {};
    uint8_t boardType = 0;
    uint8_t boardIndex = 0;
    uint8_t chipType = 0;  // program-type code
    uint8_t chipIndex = 0;
    const uint8_t* data = nullptr;
};
#pragma pack(pop)
static_assert(offsetof(tagSFirmwarePack, PCBHVersion) == 12, "PCB version at 12");
static_assert(offsetof(tagSFirmwarePack, programLength) == 156, "program length at 156");
static_assert(offsetof(tagSFirmwarePack, boardType) == 552, "board type at 552");
static_assert(offsetof(tagSFirmwarePack, chipIndex) == 555, "chip index at 555");

// One upgrade target chosen by the desktop application.
struct SRkUpgradeProcessor {
    uint32_t slot = 0;
    uint32_t boardType = 0;
    uint32_t boardIndex = 0;
    uint32_t programType = 0;
    uint32_t programIndex = 0;
};

// Reader of firmware packages.
class CKestinFwUnpack {
public:
    // Chip kind of a block's program-type code: 0 -> 2, 1 -> 1, 2 -> 3, else 0.
    static uint8_t programTypeParse(uint8_t code);
    CKestinFwUnpack() = default;
    virtual ~CKestinFwUnpack() = default;
    CKestinFwUnpack(const CKestinFwUnpack&) = delete;
    CKestinFwUnpack& operator=(const CKestinFwUnpack&) = delete;
};
