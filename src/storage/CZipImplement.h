#pragma once

#include <cstdint>
#include <string>

#include "core/ValueTypes.h"

// Archive and file layer of project storage. Packing and unpacking run on an
// object made for the one call; the other helpers need no object.
class CZipImplement {
public:
    // Packs every file and folder below folder into a new archive (entries
    // stored, names relative to folder); the archive replaces an existing
    // file only once it is complete. False when the folder is missing or the
    // archive cannot be written.
    bool Zip_PackFiles(const std::string& folder, const std::string& archive);
    // Extracts every entry of the archive below folder (created when
    // missing). False when the archive is missing or unreadable, or at the
    // first entry that cannot be extracted or whose name would leave folder;
    // entries extracted before it stay.
    bool Zip_UnPackFiles(const std::string& archive, const std::string& folder);

    // True when a file exists at the path.
    static bool FileExist(const std::string& path);
    // True when a folder exists at the path.
    static bool FolderExist(const std::string& path);
    // Creates the folder with its missing parents (mode 0700); with isFile
    // the last component is a file name and is not created. True.
    static bool CreatedFolder(std::string& path, bool isFile);
    // Copies source over target through a temporary file beside it.
    static bool DCopyFile(const std::string& source, const std::string& target);
    // Removes a folder with everything in it; true.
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
