#include <filesystem>
#include <fstream>
#include <limits>

#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "upgrade/jobs/FrontPanelFlashUpgrade.h"

namespace {
// Larger files would not fit the erase length field.
constexpr uint64_t kMaxFontSize = std::numeric_limits<uint32_t>::max() - 65535ULL;
}  // namespace

CFrontPanelFontUpgrade::CFrontPanelFontUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator)
    : CFrontPanelFlashUpgrade(std::move(path), iface, creator)
{
}

CFrontPanelFontUpgrade::CFrontPanelFontUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                                               const tagSInterface& iface, CEventCreator* creator)
    : CFrontPanelFlashUpgrade(std::move(targets), block, iface, creator)
{
    m_type = AppEventType_FrontFont;
    spdlog::debug("CFrontPanelFontUpgrade constructed");
}

bool CFrontPanelFontUpgrade::getFontData(std::vector<uint8_t>& data) const
{
    data.clear();
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(m_filePath, ec);
    if (ec || size == 0 || size > kMaxFontSize) {
        return false;
    }
    std::ifstream in(m_filePath, std::ios::binary);
    if (!in) {
        return false;
    }
    data.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(in.gcount()) != size) {
        data.clear();
        return false;
    }
    return true;
}

void CFrontPanelFontUpgrade::upgrade()
{
    lockIO(true);
    std::error_code ec;
    std::vector<uint8_t> data;
    if (m_filePath.empty() || !std::filesystem::exists(m_filePath, ec)) {
        spdlog::error("Upgrade file not exists: {}", m_filePath);
        setUpgradeResult(2);
    } else if (!getFontData(data)) {
        spdlog::error("Upgrade file read failed: {}", m_filePath);
        setUpgradeResult(2);
    } else {
        const uint32_t length = static_cast<uint32_t>(data.size());
        CCrc32 crc32;
        const uint32_t crc = crc32.CrcCompute(data.data(), length, true);
        updateUpgradeTime(length);
        logoOrFontLibFlashClean(kAddress);
        logoOrFontLibFlashWrite(kAddress, data.data(), length);
        logoOrFontLibFlashCrcCheck(kAddress, length, crc);
    }
    lockIO(false);
}
