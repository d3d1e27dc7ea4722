// Fuzz target: random firmware packages through the package reader over a
// fixture chassis (a back board and an input board of two chips in slot 3).
// Input: a mode byte, then the package. Mode bit 0 makes the package pass
// the checks (product type 0x0C and a CRC-32 trailer appended) so that the
// block scan sees it; bit 1 asks for progress reports. Every block kept
// must be whole inside the file and filed under its own chip.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>
#include <zlib.h>

#include "../hardware/RecordBuilder.h"
#include "FuzzTarget.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/InstallUpgradeLinks.h"
#include "upgrade/CKestinFwUnpack.h"
#include "upgrade/UpgradeLinks.h"

namespace {

// The installed links' boards; notices and records go nowhere.
class CQuietLinks : public IUpgradeLinks {
public:
    explicit CQuietLinks(IUpgradeLinks* boards) : m_boards(boards) {}
    std::vector<std::shared_ptr<IFwBoard>> presentBoards() override { return m_boards->presentBoards(); }
    std::shared_ptr<IFwBoard> presentBoard(uint16_t slot, uint8_t boardType) override
    {
        return m_boards->presentBoard(slot, boardType);
    }
    void pushTaskProgress(const SFwTaskProgress& progress) override
    {
        if (progress.taskType != 1 || progress.percent < 0 || progress.percent > 100) {
            std::abort();
        }
    }
    void setUpgradeStatus(int, const SFwUpgradeRecord&) override {}
    std::vector<uint8_t> upgradeProgressFrame(const std::string&) override { return {}; }

private:
    IUpgradeLinks* m_boards;
};

void applyRecord(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    CDeviceSimulator::getInstance()->updateSubBoardSimulator(&info, plug);
}

struct SHarness {
    SHarness()
    {
        char pattern[] = "/tmp/bexon-fuzz-fw-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("HOME", folder.c_str(), 1);
        spdlog::set_level(spdlog::level::off);
        installUpgradeLinks();
        quiet = std::make_unique<CQuietLinks>(upgradelinks::installed());
        upgradelinks::install(quiet.get());
        RecordBuilder back(622, 241, 241);
        back.u16(32, 6).u16(34, 1).u16(36, 6).u16(38, 2).u16(40, 7).u16(42, 8).u16(44, 4);
        applyRecord(back);
        for (uint8_t chip = 0; chip < 2; ++chip) {
            RecordBuilder input(622, 3, 16, true, chip);
            input.u16(6, 1).u8(20, 4);
            applyRecord(input);
        }
        path = folder + "/package.fw";
    }
    ~SHarness()
    {
        upgradelinks::install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::string path;
    std::unique_ptr<CQuietLinks> quiet;
    CKestinFwUnpack reader;
};

SHarness& harness()
{
    static SHarness instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    SHarness& h = harness();
    const uint8_t mode = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    if (mode & 1) {
        if (file.size() < CKestinFwUnpack::kFileHeaderSize) {
            file.resize(CKestinFwUnpack::kFileHeaderSize, 0);
        }
        file[0x15] = CKestinFwUnpack::kProductType;
        const uint32_t crc = static_cast<uint32_t>(::crc32(0, file.data(), static_cast<uInt>(file.size())));
        for (int i = 0; i < 4; ++i) {
            file.push_back(static_cast<uint8_t>((crc >> (8 * i)) & 0xFF));
        }
    }
    {
        std::FILE* out = std::fopen(h.path.c_str(), "wb");
        if (out == nullptr) {
            std::abort();
        }
        if (!file.empty() && std::fwrite(file.data(), 1, file.size(), out) != file.size()) {
            std::abort();
        }
        std::fclose(out);
    }
    h.reader.unpackFw(h.path, (mode & 2) != 0);
    std::map<tagSChipType, std::vector<tagSFirmwarePack*>> programs;
    h.reader.getProgramInfos(programs);
    for (const auto& [key, list] : programs) {
        for (const tagSFirmwarePack* p : list) {
            const uint64_t length = p->programLength;
            if (p->data == nullptr || key.boardType != p->boardType || key.chipType != p->chipType ||
                key.chipIndex != p->chipIndex ||
                CKestinFwUnpack::kFileHeaderSize + CKestinFwUnpack::kBlockHeaderSize + length > file.size()) {
                std::abort();
            }
            // The data is the file's own bytes: its last one is readable and
            // somewhere in the file.
            if (length > 0) {
                volatile uint8_t last = p->data[length - 1];
                (void)last;
            }
        }
    }
    return 0;
}
