#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/ValueTypes.h"
#include "storage/ZipArchive.h"

// Archive and file layer of project storage. Packing and unpacking run on an
// object made for the one call; the other helpers need no object.
class CZipImplement {
public:
    CZipImplement();
    ~CZipImplement();
    CZipImplement(const CZipImplement&) = delete;
    CZipImplement& operator=(const CZipImplement&) = delete;

    // Packs every file and folder below folder into a new archive (entries
    // stored, names relative to folder); the archive replaces an existing
    // file only once it is complete, written to disk with sync (without, for
    // an archive that is read back and removed). False when the folder is
    // missing, an entry cannot be added or the archive cannot be written.
    bool Zip_PackFiles(const std::string& folder, const std::string& archive, bool sync = true);
    // Packs the named byte blocks, each of one byte or more, into an archive
    // in memory (entries stored, in the given order). False, archive empty,
    // when one cannot be added.
    static bool Zip_PackMembers(const std::vector<std::pair<std::string, std::string>>& members,
                                std::vector<char>& archive);
    // Extracts every entry of the archive below folder (created when
    // missing). Entry names are cleaned so that they stay below folder. False
    // when the archive is missing or unreadable, or at the first entry that
    // cannot be extracted (a data or CRC error, a name holding NUL, a path
    // through a symbolic link); entries extracted before it stay.
    // Refused before anything is written, with one error line: more than
    // kMaxUnpackEntries entries, declared sizes past UnpackMaxBytes() in
    // all, or entries whose local header and data overlap another's. An
    // entry whose data outgrow its declared size or the limit fails the
    // unpack, and what the call added below folder is removed again.
    bool Zip_UnPackFiles(const std::string& archive, const std::string& folder);

    static constexpr uint64_t kMaxUnpackEntries = 65535;
    static constexpr uint64_t kDefaultUnpackMaxBytes = 512ull << 20;
    static constexpr uint64_t kLeastUnpackMaxBytes = 1ull << 20;
    static constexpr uint64_t kMostUnpackMaxBytes = 1ull << 40;
    // The most bytes one unpack may write: BEXON_UNZIP_MAX_BYTES, else
    // kDefaultUnpackMaxBytes.
    static uint64_t UnpackMaxBytes();

    // Adds the content of a folder to the archive being packed.
    void BrowseAddZipFile(const std::string& folder);
    void BrowseAddZipFile(const std::filesystem::path& folder, int depth = 0);
    // The full path less the packed folder and the "/" after it.
    void GetRelativePath(const std::wstring& fullPath, std::wstring& relative) const;
    void GetRelativePath(const std::string& fullPath, std::string& relative) const;

    // The file's last access time, local; the current time when the file
    // cannot be examined.
    static SDDateTime GetOpenFileLasttime(const std::string& path);
    // Conversions under the environment's locale; empty when the text
    // cannot be converted.
    static std::string WString2String(const std::wstring& text);
    static std::wstring String2WString(const std::string& text);
    // Removes a folder with everything in it: links are removed as links,
    // entries that are neither files, links nor folders stay.
    static bool RemoveFolder(const std::filesystem::path& path);
    static bool RemoveFolder(const char* path);

private:
    // The checks made before an unpack writes anything; false with an error
    // line.
    bool WithinUnpackBounds(const std::string& archive, int count, uint64_t maxBytes);

    HZIP m_hz = nullptr;
    ZRESULT m_result = ZR_OK;
    ZIPENTRY m_entry{};
    // Some addition to the archive being packed failed.
    bool m_addFailed = false;
    // The file being written, never packed into itself.
    uint64_t m_outputDevice = 0;
    uint64_t m_outputInode = 0;

public:
    // True when a file or folder exists at the path.
    static bool FileExist(const std::string& path);
    // True when a folder exists at the path.
    static bool FolderExist(const std::string& path);
    // Creates the folder with its missing parents (mode 0700); with isFile
    // the last component is a file name and is not created. True.
    static bool CreatedFolder(std::string& path, bool isFile);
    // Copies source over target through a temporary file beside it, written
    // to disk before it replaces the target with sync (without, for a copy
    // that is packed or read back and then removed). A failed copy leaves
    // the target as it was; a source naming the target itself leaves it and
    // gives true.
    static bool DCopyFile(const std::string& source, const std::string& target, bool sync = true);
    // Removes a folder with everything in it; refuses "" and "/". True.
    static bool RemoveFolder(const std::string& path);

    // ---- file size and time ----
    // Size in bytes; 0 when there is no file at the path.
    static int64_t GetFileSize(const std::string& path);
    // Last modification time in local time; the current time when the file
    // cannot be examined.
    static SDDateTime GetFileModifyLasttime(const std::string& path);
    // ---- end of file size and time ----

private:
    // The folder being packed, without a trailing "/".
    std::string m_packedFolder;
};
