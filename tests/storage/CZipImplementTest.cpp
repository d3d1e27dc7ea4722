#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/CZipImplement.h"

namespace fs = std::filesystem;

TEST(CZipImplement, FileExist)
{
    const fs::path dir = fs::temp_directory_path() / ("bexon-zip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "f.txt") << "x";
    EXPECT_TRUE(CZipImplement::FileExist((dir / "f.txt").string()));
    EXPECT_FALSE(CZipImplement::FileExist((dir / "missing.txt").string()));
    EXPECT_FALSE(CZipImplement::FileExist(dir.string()));
    EXPECT_FALSE(CZipImplement::FileExist(""));
    fs::remove_all(dir);
}
