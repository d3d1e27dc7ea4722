#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "upgrade/UpgradeBase.h"

class IFwBoard;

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

    // Logs the block's versions, program type, board and chip.
    void info() const;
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

// Task-progress statuses of a package reading.
enum EProgressStatus : int {
    e_reading = 0,
    e_file_ok = 3,
    e_file_taken = 4,
    e_wrong_processor = 7,
    e_length_differs = 9,
    e_pcb_differs = 10,
    e_file_bad = 11,
};

// Reader of firmware packages: checks a package's trailing CRC-32 and its
// product type, and keeps the program blocks the present boards accept,
// keyed by chip, until the next package. Font, logo and image uploads are
// taken without being read.
class CKestinFwUnpack : public CFwUnpackBase {
public:
    static constexpr size_t kFileHeaderSize = 304;
    static constexpr size_t kIntroduceHeaderSize = 268;
    static constexpr size_t kBlockHeaderSize = 0x23C;
    static constexpr uint8_t kBlockTypeIntroduce = 2;
    static constexpr uint8_t kProductType = 0x0C;

    // Chip kind of a block's program-type code: 0 -> 2, 1 -> 1, 2 -> 3, else 0.
    static uint8_t programTypeParse(uint8_t code);
    CKestinFwUnpack() = default;
    ~CKestinFwUnpack() override = default;
    CKestinFwUnpack(const CKestinFwUnpack&) = delete;
    CKestinFwUnpack& operator=(const CKestinFwUnpack&) = delete;

    // Reads the file; send asks for task-progress reports. The programs of
    // the package read before are released first.
    virtual void unpackFw(const std::string& path, bool send);
    // The program blocks of the last package read, by chip; the blocks stay
    // the reader's.
    void getProgramInfos(std::map<tagSChipType, std::vector<tagSFirmwarePack*>>& programs) const;
    // Frees every block and empties the programs.
    void releaseFirmwarePack();
    bool ValidProgramList() const { return true; }

    // One task-progress notice of task type 1. The second additional value
    // is 1, for status 10 the firmware type of the chip (a2, a3) of the
    // first present board of type a1 (no such board: nothing is sent).
    static void pushParamHost(EProgressStatus status, int percent, int a1, int a2, int a3, int a4);

    // The last package's copies: file header, introduction header and data.
    const std::array<uint8_t, kFileHeaderSize>& fileHeader() const { return m_fileHeader; }
    const std::array<uint8_t, kIntroduceHeaderSize>& introduceHeader() const { return m_introduceHeader; }
    const std::vector<uint8_t>& introduceData() const { return m_introduceData; }

protected:
    void parseFileBuffer(const std::string& path, bool send);
    void parseFwFileBuffer(const std::string& path, bool send);
    void parseBmpFileBuffer(const std::string& path, bool send);
    void parseBinFileBuffer(const std::string& path, bool send);
    void parseRkImgFileBuffer(const std::string& path, bool send);
    bool parseFwFileCrcCheck(const std::string& path, bool send);
    bool parseFwFileCheckProductType(const std::string& path, bool send);
    bool parseFwFileProgramType(const std::string& path, bool send);

    std::map<tagSChipType, std::vector<tagSFirmwarePack*>> m_programs;

private:
    struct SBoardResult;
    // Reads length bytes at offset into out; the count read.
    static size_t readAt(std::FILE* file, uint64_t offset, uint8_t* out, size_t length);
    // Offers the block to the boards in order; the board that took it, or null.
    std::shared_ptr<IFwBoard> offer(const tagSFirmwarePack& record, std::vector<std::shared_ptr<IFwBoard>>& boards,
                                    std::vector<SBoardResult>& results);
    bool reportBoardResults(const std::vector<SBoardResult>& results);

    std::string m_path;
    std::array<uint8_t, kFileHeaderSize> m_fileHeader{};
    std::array<uint8_t, kIntroduceHeaderSize> m_introduceHeader{};
    std::vector<uint8_t> m_introduceData;
    // The blocks and data the reader made, which m_programs points into.
    std::vector<std::unique_ptr<tagSFirmwarePack>> m_owned;
    std::vector<std::unique_ptr<uint8_t[]>> m_ownedData;
};
