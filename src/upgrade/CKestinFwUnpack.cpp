#include "upgrade/CKestinFwUnpack.h"

#include <cstring>

#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "upgrade/UpgradeLinks.h"

namespace {

constexpr int kTaskUpgrade = 1;

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The size of an open file; nullopt when it cannot be told.
std::optional<uint64_t> fileSize(std::FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const off_t size = ftello(file);
    if (size < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(size);
}

// The extension of a path's file name with its ".", empty without one.
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

}  // namespace

// One entry per board that answered 1, 9 or 10: its last such answer and block.
struct CKestinFwUnpack::SBoardResult {
    std::shared_ptr<IFwBoard> board;
    int answer = 0;
    const tagSFirmwarePack* record = nullptr;
};

void tagSFirmwarePack::info() const
{
    const uint16_t main = mainVersion;
    const uint16_t sub = subVersion;
    const uint16_t svn = svnVersion;
    spdlog::info("----------------------------------------");
    spdlog::info("Version: {}.{} svn: {} type: 0x{:02x}", main, sub, svn, programType);
    spdlog::info("boardType: {:02x} boardIndex: {}", boardType, boardIndex);
    spdlog::info("chipType: 0x{:02x} chipIndex: {}", chipType, chipIndex);
}

uint8_t CKestinFwUnpack::programTypeParse(uint8_t code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

void CKestinFwUnpack::releaseFirmwarePack()
{
    m_programs.clear();
    m_owned.clear();
    m_ownedData.clear();
}

void CKestinFwUnpack::getProgramInfos(std::map<tagSChipType, std::vector<tagSFirmwarePack*>>& programs) const
{
    programs = m_programs;
}

void CKestinFwUnpack::pushParamHost(EProgressStatus status, int percent, int a1, int a2, int a3, int a4)
{
    int second = 1;
    if (status == e_pcb_differs) {
        const std::shared_ptr<IFwBoard> board = upgradelinks::presentBoard(0xFFFF, static_cast<uint8_t>(a1));
        if (board == nullptr) {
            return;
        }
        second = board->firmwareType(static_cast<uint8_t>(a2), static_cast<uint8_t>(a3));
    }
    spdlog::info("send to host, status:{}, percent:{}", static_cast<int>(status), percent);
    upgradelinks::pushTaskProgress({kTaskUpgrade, status, percent, a1, second, a3, a4});
}

void CKestinFwUnpack::unpackFw(const std::string& path, bool send)
{
    spdlog::info("CKestinFwUnpack::unpackFw  {}", path);
    releaseFirmwarePack();
    m_path = path;
    const std::string extension = extensionOf(path);
    if (extension != ".fw" && extension != ".bmp" && extension != ".bin" && extension != ".zip") {
        spdlog::error("CKestinFwUnpack::unpackFw {}: not an upgrade file kind, nothing read", path);
        return;
    }
    if (send) {
        pushParamHost(e_reading, 20, 0, 0, 0, 0);
    }
    parseFileBuffer(path, send);
}

void CKestinFwUnpack::parseFileBuffer(const std::string& path, bool send)
{
    const std::string extension = extensionOf(path);
    if (send) {
        pushParamHost(e_reading, 30, 0, 0, 0, 0);
    }
    if (extension == ".fw") {
        parseFwFileBuffer(path, send);
    } else if (extension == ".bmp") {
        parseBmpFileBuffer(path, send);
    } else if (extension == ".bin") {
        parseBinFileBuffer(path, send);
    } else if (extension == ".zip") {
        parseRkImgFileBuffer(path, send);
    }
}

void CKestinFwUnpack::parseBmpFileBuffer(const std::string&, bool send)
{
    spdlog::info("parseBmpFileBuffer");
    if (send) {
        pushParamHost(e_file_taken, 100, 0, 0, 0, 0);
    }
}

void CKestinFwUnpack::parseBinFileBuffer(const std::string&, bool send)
{
    spdlog::info("parseBinFileBuffer");
    if (send) {
        pushParamHost(e_file_taken, 100, 0, 0, 0, 0);
    }
}

void CKestinFwUnpack::parseRkImgFileBuffer(const std::string&, bool send)
{
    spdlog::info("parseRkImgFileBuffer");
    if (send) {
        pushParamHost(e_file_taken, 100, 0, 0, 0, 0);
    }
}

void CKestinFwUnpack::parseFwFileBuffer(const std::string& path, bool send)
{
    if (send) {
        pushParamHost(e_reading, 40, 0, 0, 0, 0);
    }
    const bool crc = parseFwFileCrcCheck(path, send);
    spdlog::info("{} bCrcCheck = {}", "parseFwFileBuffer", crc);
    if (!crc) {
        if (send) {
            pushParamHost(e_file_bad, 100, 0, 0, 0, 0);
        }
        return;
    }
    const bool product = parseFwFileCheckProductType(path, send);
    spdlog::info("{} bProductType = {}", "parseFwFileBuffer", product);
    if (!product) {
        return;
    }
    const bool programs = parseFwFileProgramType(path, send);
    spdlog::info("{} bProgramType = {}", "parseFwFileBuffer", programs);
    if (programs) {
        if (send) {
            pushParamHost(e_file_ok, 100, 0, 0, 0, 0);
        }
        spdlog::info("{} bSend = {}, pushParamHost(e_file_ok)", "parseFwFileBuffer", send);
    }
}

bool CKestinFwUnpack::parseFwFileCrcCheck(const std::string& path, bool send)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    const std::optional<uint64_t> size = file ? fileSize(file.get()) : std::nullopt;
    if (!size) {
        spdlog::error("Failed to open file.");
        if (send) {
            pushParamHost(e_file_bad, 100, 0, 0, 0, 0);
        }
        return false;
    }
    if (*size < 4) {
        spdlog::error("File is too small to read 4 bytes.");
        if (send) {
            pushParamHost(e_file_bad, 100, 0, 0, 0, 0);
        }
        return false;
    }
    uint8_t trailer[4] = {};
    const bool read = readAt(file.get(), *size - 4, trailer, sizeof trailer) == sizeof trailer;
    file.reset();
    const uint32_t stored = readU32(trailer);
    const std::optional<uint32_t> computed = read ? CCrc32::calculateCRC(path, true) : std::nullopt;
    if (computed && *computed == stored) {
        if (send) {
            pushParamHost(e_reading, 50, 0, 0, 0, 0);
        }
        return true;
    }
    if (computed) {
        spdlog::error("CrcCheck failed, crc:{}, culCrc:{}", stored, *computed);
    } else {
        spdlog::error("CrcCheck failed, crc:{}, culCrc:{}", stored, "none");
    }
    if (send) {
        pushParamHost(e_file_bad, 100, 0, 0, 0, 0);
    }
    return false;
}

bool CKestinFwUnpack::parseFwFileCheckProductType(const std::string& path, bool send)
{
    m_fileHeader.fill(0);
    if (FilePtr file{std::fopen(path.c_str(), "rb")}) {
        readAt(file.get(), 0, m_fileHeader.data(), m_fileHeader.size());
    }
    const uint8_t product = m_fileHeader[0x15];
    if (product == kProductType) {
        if (send) {
            pushParamHost(e_reading, 60, 0, 0, 0, 0);
        }
        return true;
    }
    spdlog::error("Upgrade file not for this type of processor {}", static_cast<int>(product));
    if (send) {
        pushParamHost(e_wrong_processor, 100, 0, 0, 0, 0);
    }
    return false;
}

size_t CKestinFwUnpack::readAt(std::FILE* file, uint64_t offset, uint8_t* out, size_t length)
{
    if (length == 0) {
        return 0;
    }
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return 0;
    }
    return std::fread(out, 1, length, file);
}

std::shared_ptr<IFwBoard> CKestinFwUnpack::offer(const tagSFirmwarePack& record,
                                                 std::vector<std::shared_ptr<IFwBoard>>& boards,
                                                 std::vector<SBoardResult>& results)
{
    for (auto it = boards.begin(); it != boards.end(); ++it) {
        const std::shared_ptr<IFwBoard> board = *it;
        const int answer = board->isValidFirmwarePack(&record);
        if (answer == 13) {
            continue;
        }
        SBoardResult* entry = nullptr;
        for (SBoardResult& r : results) {
            if (r.board == board) {
                entry = &r;
            }
        }
        if (entry != nullptr) {
            entry->answer = answer;
            entry->record = &record;
        }
        if (answer == 1) {
            if (board->isAllChipFirmwarePackValid()) {
                boards.erase(it);
            }
            return board;
        }
    }
    return nullptr;
}

bool CKestinFwUnpack::reportBoardResults(const std::vector<SBoardResult>& results)
{
    for (const SBoardResult& r : results) {
        if (r.record == nullptr) {
            continue;
        }
        spdlog::info("parseFwFileProgramType board 0x{:02x} slot {} answer {}", r.board->boardType(),
                     r.board->slotToFpga(), r.answer);
    }
    for (const SBoardResult& r : results) {
        if (r.record == nullptr || r.answer == 1 || r.answer == 13) {
            continue;
        }
        const tagSFirmwarePack& block = *r.record;
        const uint8_t chipType = programTypeParse(block.chipType);
        const std::optional<SFwChipVersion> version = r.board->chipVersion(chipType, block.chipIndex);
        if (version) {
            spdlog::error("{} pcb error,boardType = {},slot = {},chipIndex = {},packPackVersion = {},pcbVersion = {}",
                          "parseFwFileProgramType", block.boardType, r.board->slotToFpga(), block.chipIndex,
                          block.PCBHVersion, version->pcbVersion);
            pushParamHost(static_cast<EProgressStatus>(r.answer), 100, block.boardType, chipType, block.chipIndex,
                          version->pcbVersion);
        }
        return false;
    }
    return true;
}

bool CKestinFwUnpack::parseFwFileProgramType(const std::string& path, bool send)
{
    std::vector<std::shared_ptr<IFwBoard>> boards = upgradelinks::presentBoards();
    for (const std::shared_ptr<IFwBoard>& board : boards) {
        board->SetAllChipsFirmwarePackValid(false);
    }
    // Board results in board-list order, one slot per board.
    std::vector<SBoardResult> results;
    for (const std::shared_ptr<IFwBoard>& board : boards) {
        results.push_back({board, 0, nullptr});
    }
    FilePtr file(std::fopen(path.c_str(), "rb"));
    const std::optional<uint64_t> size = file ? fileSize(file.get()) : std::nullopt;
    if (!size) {
        spdlog::info("Failed to open file. {}", path);
        return false;
    }
    // Blocks no board took; kept until the board results are walked.
    std::vector<std::unique_ptr<tagSFirmwarePack>> refused;
    uint64_t offset = kFileHeaderSize;
    uint8_t header[kBlockHeaderSize];
    while (*size >= 9 && offset <= *size - 9) {
        const size_t got = readAt(file.get(), offset, header, sizeof header);
        const uint64_t left = *size - offset;
        uint64_t lastRead = 0;
        if (got > 5 && header[5] == kBlockTypeIntroduce) {
            if (got < kIntroduceHeaderSize) {
                spdlog::warn("CKestinFwUnpack introduction block at {} cut short", offset);
                break;
            }
            const uint64_t length = readU32(header + 0x18);
            if (left - kIntroduceHeaderSize < length) {
                spdlog::warn("CKestinFwUnpack introduction block at {} cut short", offset);
                break;
            }
            spdlog::error("blockType == BLOCK_TYPE_INTRODUCE");
            std::memcpy(m_introduceHeader.data(), header, kIntroduceHeaderSize);
            m_introduceData.assign(static_cast<size_t>(length), 0);
            lastRead = readAt(file.get(), offset + kIntroduceHeaderSize, m_introduceData.data(),
                              m_introduceData.size());
            offset += kIntroduceHeaderSize + length;
        } else {
            if (got < kBlockHeaderSize) {
                spdlog::warn("CKestinFwUnpack program block at {} cut short", offset);
                break;
            }
            auto record = std::make_unique<tagSFirmwarePack>();
            std::memcpy(static_cast<void*>(record.get()), header, kBlockHeaderSize);
            record->data = nullptr;
            const uint64_t length = record->programLength;
            if (left - kBlockHeaderSize < length) {
                spdlog::warn("CKestinFwUnpack program block at {} cut short", offset);
                break;
            }
            record->info();
            if (offer(*record, boards, results) != nullptr) {
                auto data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(length));
                lastRead = readAt(file.get(), offset + kBlockHeaderSize, data.get(), static_cast<size_t>(length));
                record->data = data.get();
                m_programs[{record->boardType, record->chipType, record->chipIndex}].push_back(record.get());
                m_ownedData.push_back(std::move(data));
                m_owned.push_back(std::move(record));
            } else {
                lastRead = got;
                refused.push_back(std::move(record));
            }
            offset += kBlockHeaderSize + length;
        }
        if (lastRead < kBlockHeaderSize) {
            break;
        }
    }
    file.reset();
    if (!reportBoardResults(results)) {
        return false;
    }
    refused.clear();
    if (send) {
        pushParamHost(e_reading, 60, 0, 0, 0, 0);
    }
    for (const auto& [key, list] : m_programs) {
        for (const tagSFirmwarePack* p : list) {
            spdlog::info("SFirmwarePack boardType = {}, boardIndex = {},chipType = {}, chipIndex = {}, PCBHVersion = {}",
                         p->boardType, p->boardIndex, p->chipType, p->chipIndex, p->PCBHVersion);
        }
    }
    return true;
}
