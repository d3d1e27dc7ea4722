#include <filesystem>

#include <spdlog/spdlog.h>

#include "core/Crc32.h"
#include "upgrade/Bitmap.h"
#include "upgrade/jobs/FrontPanelFlashUpgrade.h"

CFrontPanelLogoUpgrade::CFrontPanelLogoUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator)
    : CFrontPanelFlashUpgrade(std::move(path), iface, creator)
{
}

CFrontPanelLogoUpgrade::CFrontPanelLogoUpgrade(std::vector<SRkUpgradeProcessor> targets, tagSFirmwarePack* block,
                                               const tagSInterface& iface, CEventCreator* creator)
    : CFrontPanelFlashUpgrade(std::move(targets), block, iface, creator)
{
    m_type = AppEventType_FrontLogo;
    spdlog::debug("CFrontPanelLogoUpgrade constructed");
}

bool CFrontPanelLogoUpgrade::isLogoValid() const
{
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(m_filePath, ec);
    if (ec) {
        spdlog::error("CFrontPanelLogoUpgrade: upgrade file size unknown: {}", m_filePath);
        return false;
    }
    if (size > kMaxFileSize) {
        spdlog::error("CFrontPanelLogoUpgrade: upgrade file too large");
        return false;
    }
    return true;
}

bool CFrontPanelLogoUpgrade::getFrontPanelLogoData(uint8_t* out, uint32_t outLength, uint16_t& width,
                                                   uint16_t& height) const
{
    if (out == nullptr) {
        return false;
    }
    CBitmap bitmap;
    if (!bitmap.Load(m_filePath.c_str())) {
        return false;
    }
    width = static_cast<uint16_t>(bitmap.absWidth());
    height = static_cast<uint16_t>(bitmap.absHeight());
    return bitmap.toRgb565(out, outLength);
}

void CFrontPanelLogoUpgrade::upgrade()
{
    lockIO(true);
    std::error_code ec;
    if (m_filePath.empty() || !std::filesystem::exists(m_filePath, ec)) {
        spdlog::error("Upgrade file not exists: {}", m_filePath);
        setUpgradeResult(2);
    } else if (isLogoValid()) {
        uint32_t width = 0;
        uint32_t height = 0;
        {
            CBitmap bitmap;
            if (bitmap.Load(m_filePath.c_str())) {
                width = bitmap.absWidth();
                height = bitmap.absHeight();
            }
        }
        const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * 2;
        std::vector<uint8_t> image(kImageHeader + pixelBytes, 0);
        uint16_t w = 0;
        uint16_t h = 0;
        // A picture the reader refuses (or that changed between the reads)
        // blanks nothing: the job ends before the erase.
        if (width == 0 || !getFrontPanelLogoData(image.data() + kImageHeader, static_cast<uint32_t>(pixelBytes), w,
                                                 h) ||
            w != width || h != height) {
            spdlog::error("CFrontPanelLogoUpgrade: upgrade file is not a picture it can show: {}", m_filePath);
            setUpgradeResult(2);
        } else {
            image[4] = static_cast<uint8_t>(w & 0xFF);
            image[5] = static_cast<uint8_t>(w >> 8);
            image[6] = static_cast<uint8_t>(h & 0xFF);
            image[7] = static_cast<uint8_t>(h >> 8);
            const uint32_t size = static_cast<uint32_t>(image.size());
            CCrc32 crc32;
            const uint32_t crc = crc32.CrcCompute(image.data(), size, true);
            updateUpgradeTime(size);
            logoOrFontLibFlashClean(kAddress);
            logoOrFontLibFlashWrite(kAddress, image.data(), size);
            logoOrFontLibFlashCrcCheck(kAddress, size, crc);
        }
    } else {
        setUpgradeResult(2);
    }
    sendStatusMiravo();
    lockIO(false);
}
