// Upload of upgrade files, the program list of the uploaded package and the
// start of an upgrade.
#include <chrono>
#include <cstdio>
#include <limits>

#include <spdlog/spdlog.h>

#include "core/CurrentInstance.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CSubBoardSimulator.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/miravoToHost.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "upgrade/UpgradeRequests.h"

namespace {

// Marks each progress report sent by pushParams, so that all reports of one upload carry the same
// task type.
constexpr int kTaskUpgrade = 1;
// The wait before an upload touches the disk. StopPrcUpgrades can cut it short, and an upload
// stopped in it writes nothing.
constexpr auto kUploadPause = std::chrono::seconds(2);

// Upload statuses of this helper.
constexpr int kInProgress = 0;
// The statuses from here on are failures and are pushed with 100 percent, which ends the report;
// kInProgress goes with the rising steps 0, 5, 10 and 15.
constexpr int kNotCreated = 5;
constexpr int kShortWrite = 6;
constexpr int kWrongProcessor = 7;

// Writes the bytes to an open file and closes it; the count written, less
// than length when the close fails.
size_t writeAndClose(std::FILE* file, const char* data, size_t length)
{
    // The close is checked too because buffered bytes may reach the disk only then. Of 100 bytes,
    // 60 written gives 60 however the close ends, while 100 written and a failed close gives 0, so
    // the caller sees a mismatch in both cases.
    const size_t written = length > 0 ? std::fwrite(data, 1, length, file) : 0;
    if (std::fclose(file) != 0) {
        return written < length ? written : 0;
    }
    return written;
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

}  // namespace

void CMiravoHelper::pushParams(int status, int percent)
{
    SPrcProgressInfo progress;
    progress.iTaskType = kTaskUpgrade;
    progress.iStatus = status;
    progress.iProgress = percent;
    pushToHost(miravoToHost::getTaskProgress(progress));
}

// Returns at once and leaves the work to a thread. The data is moved into that thread, so the
// caller's buffer need not live on, but the helper must: the thread uses it through this until
// StopPrcUpgrades or a later start joins it.
void CMiravoHelper::StartPrcUpgrade(int kind, std::vector<char> data)
{
    std::lock_guard<std::mutex> lock(m_uploadMutex);
    // Finished uploads are joined here, so the list stays short.
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        // The flag is the thread's last action, so this join hardly waits. Joining an upload still
        // at work would hold up the caller for its whole run.
        if (it->done->load()) {
            it->thread.join();
            it = m_uploads.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread and the list share the flag through the shared_ptr, so it stays valid whichever
    // lets go of it first. The new thread needs m_uploadMutex for its pause and therefore waits
    // until its entry is in the list.
    std::thread thread([this, kind, bytes = std::move(data), done]() {
        SetPrcUpgrade(kind, bytes.data(), static_cast<int>(bytes.size()));
        done->store(true);
    });
    m_uploads.push_back({std::move(thread), std::move(done)});
}

void CMiravoHelper::StopPrcUpgrades()
{
    std::list<SUploadThread> uploads;
    {
        std::lock_guard<std::mutex> lock(m_uploadMutex);
        m_uploadStop = true;
        // The list is taken out under the lock and joined without it. A thread waking from its
        // pause must lock m_uploadMutex again, so joining with the lock held would never end. An
        // upload past its pause is not broken off; the join waits until it is done.
        uploads.swap(m_uploads);
    }
    m_uploadWake.notify_all();
    for (SUploadThread& upload : uploads) {
        upload.thread.join();
    }
    std::lock_guard<std::mutex> lock(m_uploadMutex);
    // Cleared after the joins, so that each of the joined threads could see the stop and later
    // uploads can run.
    m_uploadStop = false;
}

void CMiravoHelper::SetPrcUpgrade(int kind, const char* data, int length)
{
    m_optLog->operation(m_className, "SetPrcUpgrade");
    {
        std::unique_lock<std::mutex> lock(m_uploadMutex);
        // True means that the stop was set, false that the full pause has passed. The wait gives
        // up m_uploadMutex meanwhile, so other uploads can be started or stopped.
        if (m_uploadWake.wait_for(lock, kUploadPause, [this] { return m_uploadStop; })) {
            spdlog::info("{}/{} stopped before it began: nothing written", m_className, "SetPrcUpgrade");
            return;
        }
    }
    // Held through writing and parsing, so uploads take turns, and the program list, the upgrade
    // start and piecewise imports wait until the file is complete.
    std::lock_guard<std::mutex> upgrade(m_upgradeMutex);
    spdlog::info("void CMiravoHelper::SetPrcUpgrade = {}", length);
    pushParams(kInProgress, 0);
    if (IUpgradeRequests* manager = currentinstance::get<IUpgradeRequests>()) {
        manager->setUpgradeType(kind);
    }
    std::string path = m_auxiliary->GetUpgradeFilePath(GetPrcUUID(), kind);
    if (!path.empty()) {
        CZipImplement::CreatedFolder(path, true);
        if (CZipImplement::FileExist(path)) {
            removeFile(path);
        }
    }
    pushParams(kInProgress, 5);
    // An empty path takes the same way out as a file that cannot be opened: status kNotCreated at
    // 100 percent.
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        spdlog::error("{}/{} cannot create the upgrade file of kind {}", m_className, "SetPrcUpgrade", kind);
        pushParams(kNotCreated, 100);
        return;
    }
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    const size_t written = writeAndClose(file, data, size);
    if (written == size) {
        pushParams(kInProgress, 10);
        ParseUpgradeFile(path, kind);
    } else {
        // A partly written file is removed, so that a later upgrade cannot pick it up.
        removeFile(path);
        spdlog::error("SetPrcUpgrade fileLen {} != writeLen {}", length, written);
        pushParams(kShortWrite, 100);
    }
}

// Runs inside SetPrcUpgrade, with m_upgradeMutex already held; taking that mutex here again would
// block. The processor type is checked only now, so on another type the uploaded file stays stored
// but is not unpacked.
void CMiravoHelper::ParseUpgradeFile(const std::string& path, int /*kind*/)
{
    if (m_pDeviceBase->GetProcessorType() != PROCESSOR::ProcType_Kestin) {
        pushParams(kWrongProcessor, 100);
        return;
    }
    pushParams(kInProgress, 15);
    if (m_fwUnpack != nullptr) {
        m_fwUnpack->unpackFw(path, true);
    }
}

// Appends to the list without clearing it. On another processor type, or without an unpacker, the
// result is true and the list stays as it was.
bool CMiravoHelper::GetPrcUpgradePrograms(std::vector<SRkUpgradeProgram>& programs)
{
    m_optLog->operation(m_className, "GetPrcUpgradePrograms");
    std::lock_guard<std::mutex> upgrade(m_upgradeMutex);
    if (m_pDeviceBase->GetProcessorType() != PROCESSOR::ProcType_Kestin || m_fwUnpack == nullptr) {
        return true;
    }
    std::map<tagSChipType, std::vector<tagSFirmwarePack*>> blocks;
    m_fwUnpack->getProgramInfos(blocks);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& [key, list] : blocks) {
        for (const tagSFirmwarePack* block : list) {
            if (block == nullptr || block->programLength == 0) {
                continue;
            }
            auto board = std::dynamic_pointer_cast<CSubBoardSimulator>(model->getSubBoardSimulator(0xFFFF, block->boardType, 1));
            // Null when the board is absent and also when it is of another class; its program is
            // left out and the rest still go in.
            if (board == nullptr) {
                spdlog::info("{} pSbs == NULL boardType = {}", "GetPrcUpgradePrograms", block->boardType);
                continue;
            }
            const uint8_t kind = CKestinFwUnpack::programTypeParse(block->chipType);
            // One block in the package can serve several chips of the same type on a board and
            // gives one entry for each. With two indexes returned there are two entries, whose
            // programType follows the chip at that index while programIndex stays the block's own.
            for (const uint8_t index : board->getSameChipTypeIdxs(kind, block->chipIndex)) {
                SRkUpgradeProgram program;
                program.boardType = block->boardType;
                program.programType =
                    CTrans2Miravo::TransFirmwareType(board->getActualChipType(tagEBoardChipType{kind}, index));
                program.programIndex = block->chipIndex;
                program.mainVersion = block->mainVersion;
                program.subVersion = block->subVersion;
                program.svnVersion = block->svnVersion;
                program.pcbVersion = m_trans2Miravo->TransPcbVersion(block->PCBHVersion);
                programs.push_back(std::move(program));
            }
        }
    }
    return true;
}

bool CMiravoHelper::UpgradeProcessor(std::vector<SRkUpgradeProcessor>& targets,
                                     std::shared_ptr<_stFrameWrapper> request)
{
    m_optLog->operation(m_className, "UpgradeProcessor");
    std::lock_guard<std::mutex> upgrade(m_upgradeMutex);
    const std::string path = m_auxiliary->GetUpgradeFilePath(GetPrcUUID(), -1);
    if (IUpgradeRequests* manager = currentinstance::get<IUpgradeRequests>()) {
        manager->upgrade(path, targets, std::move(request));
    }
    return true;
}

// Piece 0 drops the former file and each piece is appended, so the pieces must arrive in order
// from 0. A refused piece leaves the file as it was; a short write removes the whole file, and the
// import has to begin again.
bool CMiravoHelper::PartImportUpgradeFile(int /*packSum*/, int packIndex, int kind, const char* data, int length)
{
    m_optLog->operation(m_className, "PartImportUpgradeFile");
    std::lock_guard<std::mutex> upgrade(m_upgradeMutex);
    std::string path = m_auxiliary->GetUpgradeFilePath(GetPrcUUID(), kind);
    if (path.empty() || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    CZipImplement::CreatedFolder(path, true);
    if (packIndex == 0 && CZipImplement::FileExist(path)) {
        removeFile(path);
    }
    // File lengths travel as 32-bit signed numbers: the file stays below 2 GiB.
    const int64_t before = CZipImplement::FileExist(path) ? CZipImplement::GetFileSize(path) : 0;
    // The sum is made in 64 bits and cannot overflow. With 2147483000 bytes stored, a piece of 647
    // reaches 2147483647 and is accepted, while one of 648 is refused.
    if (before + length > std::numeric_limits<int32_t>::max()) {
        spdlog::error("{}/{} a piece of {} bytes would grow the file of {} bytes to 2 GiB: refused", m_className,
                      "PartImportUpgradeFile", length, before);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "ab+");
    if (file == nullptr) {
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    if (writeAndClose(file, data, size) != size) {
        removeFile(path);
        return false;
    }
    return true;
}
