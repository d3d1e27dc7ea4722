#include "upgrade/jobs/RKImgFwUpgrade.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryPath = "/mnt/sdcard/update.zip.part";

}  // namespace

CRKImgFwUpgrade::CRKImgFwUpgrade(std::string path, const tagSInterface& iface, CEventCreator* creator)
    : CFwUpgradeBase({}, nullptr, iface, creator), m_uploadPath(std::move(path))
{
    spdlog::info(" 2{} constructed", m_name);
}

void CRKImgFwUpgrade::lockIO(bool lock) { spdlog::info("{} lock:{}", "lockIO", lock); }

bool CRKImgFwUpgrade::stageImage() const
{
    std::error_code ec;
    if (m_uploadPath.empty() || !fs::is_regular_file(m_uploadPath, ec)) {
        spdlog::error("{} no uploaded image: {}", m_name, m_uploadPath);
        return false;
    }
    std::ifstream in(m_uploadPath, std::ios::binary);
    if (!in) {
        spdlog::error("{} the uploaded image {} cannot be read", m_name, m_uploadPath);
        return false;
    }
    if (const std::error_code made = platform::CreateBoardFolder(fs::path(kImagePath).parent_path().string())) {
        spdlog::error("{} cannot create the image's folder: {}", m_name, made.message());
        return false;
    }
    const int fd = platform::OpenBoardFile(kTemporaryPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        spdlog::error("{} cannot create {}", m_name, kTemporaryPath);
        return false;
    }
    bool copied = true;
    std::vector<char> buffer(1 << 16);
    while (copied && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        copied = got >= 0 && platform::WriteAll(fd, buffer.data(), static_cast<size_t>(got));
    }
    copied = copied && in.eof() && ::fsync(fd) == 0;
    copied = ::close(fd) == 0 && copied;
    const std::string temporary = platform::MapBoardPath(kTemporaryPath);
    if (copied) {
        fs::rename(temporary, platform::MapBoardPath(kImagePath), ec);
        copied = !ec;
    }
    if (!copied) {
        spdlog::error("{} the image could not be copied to {}", m_name, kImagePath);
        fs::remove(temporary, ec);
    }
    return copied;
}

void CRKImgFwUpgrade::upgrade()
{
    lockIO(true);
    if (!stageImage() || !CZipImplement::FileExist(platform::MapBoardPath(kImagePath))) {
        setUpgradeResult(2);
        return;
    }
    // Readable for the update service; nobody needs to write or run it.
    platform::ChangeBoardFileMode(kImagePath, 0644);
    platform::RunShellCommand("sync");
    platform::RunShellCommand("pm enable android.rockchip.update.service");
    platform::RunShellCommand(
        std::string("am start  -n  android.rockchip.update.service/.UpdateAndRebootActivity --es "
                    "android.rockchip.update.extra.IMAGE_PATH ") +
        kImagePath);
    setUpgradeResult(0);
    lockIO(false);
}
