#pragma once

#include <string>

// Archive and file layer of project storage.
class CZipImplement {
public:
    // True when a file exists at the path.
    static bool FileExist(const std::string& path);
    // True when a folder exists at the path.
    static bool FolderExist(const std::string& path);
    // Creates the folder with its missing parents (mode 0700); true.
    static bool CreatedFolder(std::string& path, bool flag);
    // Copies source over target through a temporary file beside it.
    static bool DCopyFile(const std::string& source, const std::string& target);
    // Removes a folder with everything in it; true.
    static bool RemoveFolder(const std::string& path);
};
