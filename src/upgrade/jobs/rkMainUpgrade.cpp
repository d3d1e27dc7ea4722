#include <array>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"
#include "storage/CZipImplement.h"
#include "upgrade/jobs/RKMainFwUpgrade.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kReportPercents[] = {3000, 6000, 9000, 9800};

bool boardPathExists(const std::string& boardPath)
{
    std::error_code ec;
    const std::string host = platform::MapBoardPath(boardPath);
    return !host.empty() && fs::exists(fs::symlink_status(host, ec));
}

}  // namespace

CRKMainFwUpgrade::CRKMainFwUpgrade(const std::vector<SRkUpgradeProcessor>& targets, tagSFirmwarePack* block,
                                   const tagSInterface& iface, CEventCreator* creator)
    : CFwUpgradeBase(targets, block, iface, creator)
{
    spdlog::debug("CRKMainFwUpgrade constructed");
}

void CRKMainFwUpgrade::lockIO(bool lock) { spdlog::info("CRKMainFwUpgrade lockIO: {}", lock); }

void CRKMainFwUpgrade::upgrade()
{
    if (m_pFwPack == nullptr || m_pFwPack->boardType != kMainBoardType || m_ups.size() != 1) {
        spdlog::error("CRKMainFwUpgrade refused: a block of board type {} for {} targets, not one main board",
                      m_pFwPack != nullptr ? static_cast<int>(m_pFwPack->boardType) : -1, m_ups.size());
        setUpgradeResult(2);
        finalReport();
        return;
    }
    upgradeGzip(createGzip());
}

std::string CRKMainFwUpgrade::createGzip()
{
    const std::string archive = getUpgradeFilePath();
    if (const std::error_code ec = platform::CreateBoardFolder(getTempDirectory())) {
        spdlog::error("CRKMainFwUpgrade cannot create {}: {}", getTempDirectory(), ec.message());
    }
    bool written = false;
    const int fd = platform::OpenBoardFile(archive, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        written = true;
        const uint8_t* data = m_pFwPack->data;
        size_t left = data != nullptr ? m_pFwPack->programLength : 0;
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                written = false;
                break;
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
        written = ::close(fd) == 0 && written;
    }
    if (!written || !boardPathExists(archive)) {
        spdlog::error("CRKMainFwUpgrade error : create upgrade file failed");
    }
    return archive;
}

bool CRKMainFwUpgrade::upgradeGzip(const std::string& path)
{
    spdlog::info("upgradeGzip : {}", path);
    std::thread reporter;
    try {
        reporter = std::thread([this] {
            bool first = true;
            for (unsigned percent : kReportPercents) {
                if (!first) {
                    sleepFor(std::chrono::seconds(1));
                }
                first = false;
                setUpgradePercent(percent);
                sendStatusMiravo();
            }
        });
    } catch (const std::system_error& e) {
        spdlog::error("CRKMainFwUpgrade progress reporter not started: {}", e.what());
        setUpgradeResult(2);
    }
    if (reporter.joinable()) {
        try {
            unpackAndCheck();
        } catch (const std::exception& e) {
            spdlog::error("CRKMainFwUpgrade upgrade failed: {}", e.what());
            setUpgradeResult(2);
            removeStaged();
        }
        reporter.join();
    } else {
        removeStaged();
    }
    platform::RunShellCommand("sync");
    finalReport();
    if (getUpgradeResult() == 0) {
        spdlog::info("CRKMainFwUpgrade upgrade succeed");
    }
    return true;
}

void CRKMainFwUpgrade::unpackAndCheck()
{
    const std::string folder = getTempDirectory();
    // Nothing an earlier upgrade left may pass for this archive's contents.
    const std::error_code removed = platform::RemoveBoardPath(folder);
    const std::error_code created = removed ? removed : platform::CreateBoardFolder(folder);
    if (created) {
        spdlog::error("CRKMainFwUpgrade cannot empty {}: {}", folder, created.message());
        setUpgradeResult(2);
        removeStaged();
        return;
    }
    const platform::SCommandResult unpacked =
        platform::UnpackBoardArchive(getUpgradeFilePath(), folder, CZipImplement::UnpackMaxBytes(),
                                     static_cast<uint32_t>(CZipImplement::kMaxUnpackEntries));
    // A refused member or an unpack cut short leaves no archive to trust.
    if (!unpacked.started || !unpacked.exitedNormally || unpacked.exitStatus != 0) {
        spdlog::error("CRKMainFwUpgrade archive {} did not unpack whole", getUpgradeFilePath());
        setUpgradeResult(2);
        removeStaged();
        return;
    }
    if (!boardPathExists(folder + "/upgrade.sh") && !boardPathExists(folder + "/update.sh")) {
        spdlog::error("upgradeGzip : upgrade script not exists");
        setUpgradeResult(2);
        removeStaged();
        return;
    }
    if (isBinValid()) {
        setUpgradeResult(0);
        return;
    }
    spdlog::error("upgradeGzip : upgrade file not valid");
    removeStaged();
}

void CRKMainFwUpgrade::removeStaged()
{
    platform::RemoveBoardPath(getUpgradeFilePath());
    platform::RemoveBoardPath(getTempDirectory());
}

void CRKMainFwUpgrade::finalReport()
{
    setUpgradePercent(10000);
    sendStatusMiravo();
}

bool CRKMainFwUpgrade::isBinValid()
{
    const std::string folder = getTempDirectory() + "/program";
    spdlog::info("file dir {}", folder);
    const fs::path host = platform::MapBoardPath(folder);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(host, ec);
    if (st.type() == fs::file_type::not_found) {
        spdlog::info("file dir {} not in the archive: no program to check", folder);
        spdlog::info("MainBoardProgram valid");
        return true;
    }
    if (st.type() != fs::file_type::directory) {
        spdlog::error("CRKMainFwUpgrade::isBinValid {} is not a folder", folder);
        setUpgradeResult(2);
        return false;
    }
    fs::directory_iterator it(host, ec);
    if (ec) {
        spdlog::error("CRKMainFwUpgrade::isBinValid {} cannot be read: {}", folder, ec.message());
        setUpgradeResult(2);
        return false;
    }
    int count = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (++count == 2) {
            spdlog::error("CRKMainFwUpgrade::isBinValid more than one file in {}", folder);
            setUpgradeResult(2);
            return false;
        }
        const std::string file = folder + "/" + it->path().filename().string();
        spdlog::info("first file name:{}", file);
        if (!it->is_regular_file(ec)) {
            spdlog::error("CRKMainFwUpgrade::isBinValid {} is not a file", file);
            setUpgradeResult(2);
            return false;
        }
        const uintmax_t size = fs::file_size(it->path(), ec);
        if (ec) {
            spdlog::error("CRKMainFwUpgrade::isBinValid {} has no size: {}", file, ec.message());
            setUpgradeResult(2);
            return false;
        }
        if (size == 0) {
            spdlog::error("CRKMainFwUpgrade::isBinValid file {} fileLen = {}", file, size);
            setUpgradeResult(3);
            return false;
        }
        // Only the version block at the end is checked.
        std::array<uint8_t, kVersionBlock> block{};
        bool read = false;
        if (size >= kVersionBlock) {
            std::ifstream in(it->path(), std::ios::binary);
            in.seekg(static_cast<std::streamoff>(size - kVersionBlock));
            in.read(reinterpret_cast<char*>(block.data()), kVersionBlock);
            read = in.gcount() == kVersionBlock;
        }
        if (!read) {
            spdlog::error("CRKMainFwUpgrade::isBinValid file {} fileLen = {} holds no version block", file, size);
            setUpgradeResult(3);
            return false;
        }
        if (!CheckMainBoardProgramValidity(block.data(), kVersionBlock)) {
            setUpgradeResult(3);
            return false;
        }
    }
    if (ec) {
        spdlog::error("CRKMainFwUpgrade::isBinValid {} cannot be read: {}", folder, ec.message());
        setUpgradeResult(2);
        return false;
    }
    spdlog::info("MainBoardProgram valid");
    return true;
}

bool CRKMainFwUpgrade::CheckMainBoardProgramValidity(const uint8_t* block, uint8_t length)
{
    if (block == nullptr || length < kVersionBlock) {
        return false;
    }
    if (block[0] != 'A' || block[1] != 'R' || block[2] != 'M' || block[3] != ':') {
        spdlog::error("CheckMainBoardProgramValidity Failed pVerInfo->ArmHead error");
        return false;
    }
    uint8_t sum = 0;
    for (int i = 0; i < 63; ++i) {
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    if (sum != block[63]) {
        spdlog::error("CheckMainBoardProgramValidity Failed checkSum = {},pVerInfo->checkSum = {}", sum, block[63]);
        return false;
    }
    const struct {
        size_t at;
        uint8_t required;
        const char* line;
    } fields[] = {
        {5, VIDEO_PROCESSOR_TYPE, "CheckMainBoardProgramValidity Failed VIDEO_PROCESSOR_TYPE = {},pVerInfo->senderType = {}"},
        {9, PRODUCT_TYPE, "CheckMainBoardProgramValidity Failed PRODUCT_TYPE = {},pVerInfo->deviceType= {}"},
        {8, CHIP_IDX, "CheckMainBoardProgramValidity Failed CHIP_IDX = {},pVerInfo->chipSerialNumber= {}"},
        {7, PROGRAM_TYPE, "CheckMainBoardProgramValidity Failed PROGRAM_TYPE = {},pVerInfo->armProgramType= {}"},
        {6, PCB_COMPATIBLE_SET_NUM,
         "CheckMainBoardProgramValidity Failed PCB_COMPATIBLE_SET_NUM = {},pVerInfo->pcbCompatibleSetNum = {}"},
    };
    for (const auto& f : fields) {
        if (block[f.at] != f.required) {
            spdlog::error(fmt::runtime(f.line), f.required, block[f.at]);
            return false;
        }
    }
    return true;
}
