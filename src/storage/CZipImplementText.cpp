// Text conversions, access times and the removal of folder trees.

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>

#include "storage/CZipImplement.h"
#include "storage/LocaleText.h"

namespace fs = std::filesystem;

SDDateTime CZipImplement::GetOpenFileLasttime(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return SDDateTime::Now();
    std::tm tm{};
    const time_t t = st.st_atime;
    localtime_r(&t, &tm);
    return SDDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string CZipImplement::WString2String(const std::wstring& text)
{
    std::string out;
    CLocaleText::WideToLocal(text, out);
    return out;
}

std::wstring CZipImplement::String2WString(const std::string& text)
{
    std::wstring out;
    CLocaleText::LocalToWide(text, out);
    return out;
}

bool CZipImplement::RemoveFolder(const char* path)
{
    return RemoveFolder(std::string(path != nullptr ? path : ""));
}

bool CZipImplement::RemoveFolder(const fs::path& path)
{
    const fs::path normal = path.lexically_normal();
    if (normal.empty() || normal == "/" || normal == "." || normal == "..") {
        spdlog::error("{}/{}: refused to remove \"{}\"", "CZipImplement", "RemoveFolder", path.string());
        return true;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return true;
    if (fs::is_symlink(status)) {
        // A link named as the folder goes, not what it leads to.
        fs::remove(path, ec);
        return true;
    }
    if (!fs::is_directory(status))
        return true;
    for (fs::directory_iterator it(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::file_status entry = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(entry))
            RemoveFolder(it->path());
        else if (fs::is_regular_file(entry) || fs::is_symlink(entry))
            fs::remove(it->path(), ec);
        ec.clear();
    }
    fs::remove(path, ec);
    return true;
}
