// Zip archives of the archive layer, over minizip.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <unzip.h>
#include <zip.h>

#include <spdlog/spdlog.h>

#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

namespace {
const char* const kName = "CZipImplement";
constexpr size_t kChunk = 64 * 1024;
// Folder links that lead back up would nest without end.
constexpr int kMaxDepth = 64;

// An entry name that stays below the target folder: relative, no "..", no
// backslash or NUL.
bool safeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return false;
    }
    for (const fs::path& part : fs::path(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

bool addFile(zipFile zip, const std::string& entry, const fs::path& source)
{
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open()) {
        spdlog::error("{}/{}: cannot read \"{}\"", kName, "Zip_PackFiles", source.string());
        return false;
    }
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK) {
        return false;
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize n = in.gcount();
        if (n > 0 && zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool addFolder(zipFile zip, const std::string& entry)
{
    zip_fileinfo info{};
    const std::string name = entry + "/";
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK) {
        return false;
    }
    return zipCloseFileInZip(zip) == ZIP_OK;
}

// Adds the content of folder below the entry prefix; false at the first
// entry that could not be written.
bool addTree(zipFile zip, const fs::path& folder, const std::string& prefix, int depth = 0)
{
    if (depth > kMaxDepth) {
        spdlog::error("{}/{}: \"{}\" nests too deep", kName, "Zip_PackFiles", folder.string());
        return false;
    }
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(folder, ec)) {
        const std::string entry = prefix + item.path().filename().string();
        if (item.is_directory(ec)) {
            if (!addFolder(zip, entry) || !addTree(zip, item.path(), entry + "/", depth + 1)) {
                return false;
            }
        } else if (item.is_regular_file(ec)) {
            if (!addFile(zip, entry, item.path())) {
                return false;
            }
        }
    }
    return !ec;
}

bool extractCurrent(unzFile unz, const fs::path& target)
{
    if (unzOpenCurrentFile(unz) != UNZ_OK) {
        return false;
    }
    const fs::path temp = target.string() + ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    bool ok = out.is_open();
    std::vector<char> buffer(kChunk);
    while (ok) {
        const int n = unzReadCurrentFile(unz, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            out.write(buffer.data(), n);
            ok = static_cast<bool>(out);
        }
    }
    out.close();
    // The CRC is checked when the entry is closed.
    ok = unzCloseCurrentFile(unz) == UNZ_OK && ok && static_cast<bool>(out);
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
    }
    return ok;
}
}  // namespace

bool CZipImplement::Zip_PackFiles(const std::string& folder, const std::string& archive)
{
    if (folder.empty() || archive.empty() || !FolderExist(folder)) {
        return false;
    }
    std::string archiveFolder = fs::path(archive).parent_path().string();
    CreatedFolder(archiveFolder, false);
    m_packedFolder = folder;
    if (m_packedFolder.size() > 1 && m_packedFolder.back() == '/') {
        m_packedFolder.pop_back();
    }
    const std::string temp = archive + ".tmp";
    zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        spdlog::error("{}/{}: cannot create \"{}\"", kName, "Zip_PackFiles", archive);
        return false;
    }
    const bool added = addTree(zip, m_packedFolder, "");
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    std::error_code ec;
    if (added && closed) {
        fs::rename(temp, archive, ec);
        if (!ec) {
            return true;
        }
    }
    spdlog::error("{}/{}: \"{}\" not written", kName, "Zip_PackFiles", archive);
    fs::remove(temp, ec);
    return false;
}

bool CZipImplement::Zip_UnPackFiles(const std::string& archive, const std::string& folder)
{
    if (archive.empty() || folder.empty() || !FileExist(archive)) {
        return false;
    }
    std::string target = folder;
    CreatedFolder(target, false);
    unzFile unz = unzOpen64(archive.c_str());
    if (unz == nullptr) {
        spdlog::error("{}/{}: \"{}\" is not a readable archive", kName, "Zip_UnPackFiles", archive);
        return false;
    }
    bool ok = true;
    for (int rc = unzGoToFirstFile(unz); rc == UNZ_OK && ok; rc = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(unz, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name)) {
            ok = false;
            break;
        }
        const std::string entry(name, info.size_filename);
        if (!safeEntryName(entry)) {
            spdlog::error("{}/{}: \"{}\": entry \"{}\" refused", kName, "Zip_UnPackFiles", archive, entry);
            ok = false;
            break;
        }
        const fs::path path = fs::path(folder) / entry;
        std::string parent = path.parent_path().string();
        CreatedFolder(parent, false);
        if (entry.back() == '/') {
            continue;
        }
        if (!extractCurrent(unz, path)) {
            spdlog::error("{}/{}: \"{}\": entry \"{}\" not extracted", kName, "Zip_UnPackFiles", archive, entry);
            ok = false;
        }
    }
    unzClose(unz);
    return ok;
}
