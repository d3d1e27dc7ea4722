// Packing a folder into a zip archive and unpacking one below a folder.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "storage/CZipImplement.h"
#include "storage/FileReplace.h"
#include "storage/LocaleText.h"
#include "storage/StorageLogNames.h"

namespace fs = std::filesystem;

namespace {
using storagelog::kZipImplement;
// Folder links that lead back up would nest without end.
constexpr int kMaxDepth = 64;

// Adds to added each path of the entry below base that is not there yet,
// outermost first.
void noteAdded(const std::string& base, const char* name, std::vector<fs::path>& added)
{
    std::string relative = CleanZipEntryName(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    fs::path path(base);
    std::error_code ec;
    for (const fs::path& part : fs::path(relative)) {
        if (part.empty() || part == ".")
            continue;
        path /= part;
        if (!fs::exists(fs::symlink_status(path, ec)))
            added.push_back(path);
    }
}

void removeAdded(const std::vector<fs::path>& added)
{
    std::error_code ec;
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        fs::remove_all(*it, ec);
}
}  // namespace

bool CZipImplement::Zip_PackFiles(const std::string& folder, const std::string& archive, bool sync)
{
    if (folder.empty() || archive.empty() || !FolderExist(folder))
        return false;
    const size_t slash = archive.rfind('/');
    if (slash != std::string::npos) {
        std::string archiveFolder = archive.substr(0, slash + 1);
        if (!FolderExist(archiveFolder))
            CreatedFolder(archiveFolder, false);
    }
    m_packedFolder = folder;
    if (m_packedFolder.size() > 1 && m_packedFolder.back() == '/')
        m_packedFolder.pop_back();
    std::string localArchive;
    if (!CLocaleText::Utf8ToLocal(archive, localArchive)) {
        spdlog::error("{}/{}: \"{}\" cannot be named in the locale's encoding", kZipImplement, "Zip_PackFiles", archive);
        return false;
    }
    m_addFailed = false;
    const bool written = CFileReplace::Write(localArchive, [this](std::FILE* out) {
        struct stat st {};
        if (::fstat(fileno(out), &st) == 0) {
            m_outputDevice = st.st_dev;
            m_outputInode = st.st_ino;
        }
        m_hz = CreateZipHandle(out, nullptr);
        if (m_hz == nullptr)
            return false;
        BrowseAddZipFile(m_packedFolder);
        m_result = CloseZipZ(m_hz);
        m_hz = nullptr;
        return m_result == ZR_OK && !m_addFailed;
    }, sync);
    if (!written) {
        spdlog::error("{}/{}: \"{}\" not written", kZipImplement, "Zip_PackFiles", archive);
        return false;
    }
    return FileExist(archive);
}

bool CZipImplement::Zip_PackMembers(const std::vector<std::pair<std::string, std::string>>& members,
                                    std::vector<char>& archive)
{
    // Room for the data and, per entry, its local and central headers with
    // their extra fields and the name twice; then the end record.
    uint64_t room = 64;
    for (const auto& [name, bytes] : members)
        room += bytes.size() + 2 * name.size() + 128;
    archive.assign(room, '\0');
    HZIP zip = room <= UINT32_MAX ? CreateZip(archive.data(), static_cast<unsigned>(room), nullptr) : nullptr;
    ZRESULT result = zip == nullptr ? ZR_ARGS : ZR_OK;
    for (size_t i = 0; result == ZR_OK && i < members.size(); ++i) {
        const std::string& bytes = members[i].second;
        result = bytes.size() > UINT32_MAX
                     ? ZR_ARGS
                     : ZipAdd(zip, members[i].first.c_str(), bytes.data(), static_cast<unsigned>(bytes.size()));
        if (result != ZR_OK)
            spdlog::error("{}/{}: \"{}\" not added: {}", kZipImplement, "Zip_PackMembers", members[i].first,
                          ZipResultText(result));
    }
    unsigned long length = 0;
    if (result == ZR_OK)
        result = ZipGetMemory(zip, nullptr, &length);
    if (zip != nullptr && CloseZipZ(zip) != ZR_OK && result == ZR_OK)
        result = ZR_WRITE;
    if (result != ZR_OK) {
        archive.clear();
        return false;
    }
    archive.resize(length);
    return true;
}

void CZipImplement::BrowseAddZipFile(const std::string& folder)
{
    BrowseAddZipFile(fs::path(folder));
}

void CZipImplement::BrowseAddZipFile(const fs::path& folder, int depth)
{
    if (depth > kMaxDepth) {
        spdlog::error("{}/{}: \"{}\" nests too deep", kZipImplement, "Zip_PackFiles", folder.string());
        m_addFailed = true;
        return;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        spdlog::error("{}/{}: \"{}\" cannot be listed: {}", kZipImplement, "Zip_PackFiles", folder.string(), ec.message());
        m_addFailed = true;
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string full = it->path().string();
        std::string relative;
        GetRelativePath(full, relative);
        const fs::file_status status = it->status(ec);
        if (ec) {
            // A link that leads nowhere is skipped; one that cannot be
            // followed (a loop) loses what lies behind it.
            if (ec != std::errc::no_such_file_or_directory) {
                spdlog::error("{}/{}: \"{}\": {}", kZipImplement, "Zip_PackFiles", full, ec.message());
                m_addFailed = true;
            }
            ec.clear();
            continue;
        }
        if (fs::is_directory(status)) {
            m_result = ZipAddFolder(m_hz, relative.c_str());
            if (m_result != ZR_OK) {
                spdlog::error("{}/{}: folder \"{}\" not added: {}", kZipImplement, "Zip_PackFiles", relative,
                              ZipResultText(m_result));
                m_addFailed = true;
            }
            BrowseAddZipFile(it->path(), depth + 1);
        } else if (fs::is_regular_file(status)) {
            struct stat st {};
            if (::stat(full.c_str(), &st) == 0 && st.st_dev == m_outputDevice && st.st_ino == m_outputInode)
                continue;
            const std::wstring wideName = String2WString(relative);
            const std::wstring widePath = String2WString(full);
            m_result = wideName.empty() || widePath.empty() ? ZR_ARGS
                                                             : ZipAdd(m_hz, wideName.c_str(), widePath.c_str());
            if (m_result != ZR_OK) {
                spdlog::error("{}/{}: \"{}\" not added: {}", kZipImplement, "Zip_PackFiles", relative,
                              ZipResultText(m_result));
                m_addFailed = true;
            }
        }
    }
    if (ec) {
        spdlog::error("{}/{}: \"{}\" cannot be listed: {}", kZipImplement, "Zip_PackFiles", folder.string(), ec.message());
        m_addFailed = true;
    }
}

void CZipImplement::GetRelativePath(const std::wstring& fullPath, std::wstring& relative) const
{
    const size_t folder = String2WString(m_packedFolder).size() + 1;
    relative = fullPath.size() > folder ? fullPath.substr(folder) : std::wstring();
}

void CZipImplement::GetRelativePath(const std::string& fullPath, std::string& relative) const
{
    const size_t folder = m_packedFolder.size() + 1;
    relative = fullPath.size() > folder ? fullPath.substr(folder) : std::string();
}

uint64_t CZipImplement::UnpackMaxBytes()
{
    return CConfigure::byteCountSetting("BEXON_UNZIP_MAX_BYTES", std::getenv("BEXON_UNZIP_MAX_BYTES"),
                                        kDefaultUnpackMaxBytes, kLeastUnpackMaxBytes, kMostUnpackMaxBytes);
}

bool CZipImplement::WithinUnpackBounds(const std::string& archive, int count, uint64_t maxBytes)
{
    if (static_cast<uint64_t>(count) > kMaxUnpackEntries) {
        spdlog::error("{}/{}: \"{}\" refused: {} entries, more than {}", kZipImplement, "Zip_UnPackFiles", archive, count,
                      kMaxUnpackEntries);
        return false;
    }
    // The declared sizes of the central directory; extraction holds each
    // entry to its own and all of them to the limit.
    struct SRange {
        uint64_t from, to;
        int index;
    };
    std::vector<SRange> ranges;
    ranges.reserve(static_cast<size_t>(count));
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        m_result = GetZipItem(m_hz, i, &m_entry);
        if (m_result != ZR_OK) {
            spdlog::error("{}/{}: \"{}\": entry {} refused: {}", kZipImplement, "Zip_UnPackFiles", archive, i,
                          ZipResultText(m_result));
            return false;
        }
        const auto size = static_cast<uint64_t>(std::max<int64_t>(m_entry.unc_size, 0));
        total = size > maxBytes - std::min(total, maxBytes) ? maxBytes + 1 : total + size;
        const auto stored = static_cast<uint64_t>(std::max<int64_t>(m_entry.comp_size, 0));
        ranges.push_back({m_entry.header_offset, m_entry.data_offset + stored, i});
    }
    if (total > maxBytes) {
        spdlog::error("{}/{}: \"{}\" refused: its entries expand past the limit of {} bytes", kZipImplement,
                      "Zip_UnPackFiles", archive, maxBytes);
        return false;
    }
    // Each entry's local header and data must lie apart from every other's.
    std::sort(ranges.begin(), ranges.end(), [](const SRange& a, const SRange& b) {
        return a.from != b.from ? a.from < b.from : a.index < b.index;
    });
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].from < ranges[i - 1].to) {
            spdlog::error("{}/{}: \"{}\" refused: entries {} and {} overlap in the archive", kZipImplement,
                          "Zip_UnPackFiles", archive, ranges[i - 1].index, ranges[i].index);
            return false;
        }
    }
    return true;
}

bool CZipImplement::Zip_UnPackFiles(const std::string& archive, const std::string& folder)
{
    if (archive.empty() || folder.empty() || !FileExist(archive))
        return false;
    std::string localArchive;
    std::string localFolder;
    if (!CLocaleText::Utf8ToLocal(archive, localArchive) || !CLocaleText::Utf8ToLocal(folder, localFolder)) {
        spdlog::error("{}/{}: \"{}\" cannot be named in the locale's encoding", kZipImplement, "Zip_UnPackFiles", archive);
        return false;
    }
    m_hz = OpenZip(localArchive.c_str(), nullptr);
    if (m_hz == nullptr) {
        spdlog::error("{}/{}: \"{}\" is not a readable archive", kZipImplement, "Zip_UnPackFiles", archive);
        return false;
    }
    const auto close = [this] {
        CloseZipU(m_hz);
        m_hz = nullptr;
    };
    const uint64_t maxBytes = UnpackMaxBytes();
    m_result = GetZipItem(m_hz, -1, &m_entry);
    if (m_result != ZR_OK) {
        spdlog::error("{}/{}: \"{}\": {}", kZipImplement, "Zip_UnPackFiles", archive, ZipResultText(m_result));
        close();
        return false;
    }
    const int count = m_entry.index;
    if (!WithinUnpackBounds(archive, count, maxBytes)) {
        close();
        return false;
    }
    // What this call adds below the folder, taken away again when an entry
    // proves larger than it declared.
    std::vector<fs::path> added;
    std::string target = folder;
    if (!FolderExist(target)) {
        added.push_back(localFolder);
        CreatedFolder(target, false);
    }
    m_result = SetUnzipBaseDir(m_hz, localFolder.c_str());
    if (m_result == ZR_OK)
        m_result = SetUnzipLimit(m_hz, maxBytes);
    if (m_result != ZR_OK) {
        spdlog::error("{}/{}: \"{}\": {}", kZipImplement, "Zip_UnPackFiles", archive, ZipResultText(m_result));
        close();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_entry.name[0] = '\0';
        m_result = GetZipItem(m_hz, i, &m_entry);
        if (m_result == ZR_OK) {
            noteAdded(localFolder, m_entry.name, added);
            m_result = UnzipItem(m_hz, i, m_entry.name);
        }
        if (m_result != ZR_OK) {
            spdlog::error("{}/{}: \"{}\": entry {} \"{}\" refused: {}", kZipImplement, "Zip_UnPackFiles", archive, i,
                          std::string(m_entry.name), ZipResultText(m_result));
            if (m_result == ZR_TOOLARGE)
                removeAdded(added);
            close();
            return false;
        }
    }
    close();
    return true;
}
