#pragma once

#include <string>

// Archive and file layer of project storage.
class CZipImplement {
public:
    // True when a file exists at the path.
    static bool FileExist(const std::string& path);
};
