#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#pragma pack(push, 1)
// One program block of a firmware package: the 0x23C-byte block header,
// then the data.
struct tagSFirmwarePack {
    uint8_t reserved0[8] = {};
    uint16_t mainVersion = 0;
    uint16_t subVersion = 0;
    uint8_t PCBHVersion = 0;
    uint8_t programType = 0;
    uint8_t reserved1[142] = {};
    uint32_t programLength = 0;
    uint8_t reserved2[392] = {};
    uint8_t boardType = 0;
    uint8_t boardIndex = 0;
    uint8_t chipType = 0;  // program-type code
    uint8_t chipIndex = 0;
    uint16_t svnVersion = 0;
    uint8_t reserved3[14] = {};
    const uint8_t* data = nullptr;
};
#pragma pack(pop)
static_assert(offsetof(tagSFirmwarePack, mainVersion) == 0x08, "main version at 0x08");
static_assert(offsetof(tagSFirmwarePack, subVersion) == 0x0A, "sub version at 0x0A");
static_assert(offsetof(tagSFirmwarePack, PCBHVersion) == 12, "PCB version at 12");
static_assert(offsetof(tagSFirmwarePack, programLength) == 156, "program length at 156");
static_assert(offsetof(tagSFirmwarePack, boardType) == 552, "board type at 552");
static_assert(offsetof(tagSFirmwarePack, chipIndex) == 555, "chip index at 555");
static_assert(offsetof(tagSFirmwarePack, svnVersion) == 0x22C, "svn version at 0x22C");
static_assert(offsetof(tagSFirmwarePack, data) == 0x23C, "header of 0x23C bytes");

// One upgrade target chosen by the desktop application.
struct SRkUpgradeProcessor {
    uint32_t slot = 0;
    uint32_t boardType = 0;
    uint32_t boardIndex = 0;
    uint32_t programType = 0;
    uint32_t programIndex = 0;
};

// Key of the program blocks of one chip: board type, chip type, chip index.
struct tagSChipType {
    uint8_t boardType = 0;
    uint8_t chipType = 0;
    uint8_t chipIndex = 0;
    auto operator<=>(const tagSChipType&) const = default;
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

    // Drops the programs of the package read before. Reading and checking a
    // package is not built yet: no program is kept and nothing is reported.
    virtual void unpackFw(const std::string& path, bool send);
    // The program blocks of the last package read, by chip; the blocks stay
    // the reader's.
    void getProgramInfos(std::map<tagSChipType, std::vector<tagSFirmwarePack*>>& programs) const;

protected:
    std::map<tagSChipType, std::vector<tagSFirmwarePack*>> m_programs;
};
