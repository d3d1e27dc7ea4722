#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>
#include <zip.h>

#include "storage/CZipImplement.h"
#include "storage/StorageTestSupport.h"

namespace fs = std::filesystem;

TEST(CZipImplement, FileExist)
{
    const fs::path dir = fs::temp_directory_path() / ("bexon-zip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "f.txt") << "x";
    EXPECT_TRUE(CZipImplement::FileExist((dir / "f.txt").string()));
    EXPECT_FALSE(CZipImplement::FileExist((dir / "missing.txt").string()));
    EXPECT_TRUE(CZipImplement::FileExist(dir.string()));
    EXPECT_FALSE(CZipImplement::FileExist(""));
    fs::remove_all(dir);
}

namespace {

using storage_test::readAll;

fs::path scratch(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("bexon-zip-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(CZipImplement, PackAndUnpackKeepNamesAndBytes)
{
    const fs::path dir = scratch("round");
    fs::create_directories(dir / "in/a/b");
    fs::create_directories(dir / "in/empty");
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    std::ofstream(dir / "in/a/b/c.txt", std::ios::binary) << big;
    std::ofstream(dir / "in/top") << "top";
    for (const std::string& folder : {(dir / "in").string(), (dir / "in/").string()}) {
        CZipImplement pack;
        ASSERT_TRUE(pack.Zip_PackFiles(folder, (dir / "out/x.zip").string())) << folder;
        EXPECT_FALSE(fs::exists(dir / "out/x.zip.tmp"));
        fs::remove_all(dir / "back");
        CZipImplement unpack;
        ASSERT_TRUE(unpack.Zip_UnPackFiles((dir / "out/x.zip").string(), (dir / "back").string()));
        EXPECT_EQ(readAll(dir / "back/a/b/c.txt"), big);
        EXPECT_EQ(readAll(dir / "back/top"), "top");
        EXPECT_TRUE(fs::is_directory(dir / "back/empty"));
        EXPECT_FALSE(fs::exists(dir / "back/in"));
    }
    CZipImplement zip;
    EXPECT_FALSE(zip.Zip_PackFiles((dir / "missing").string(), (dir / "y.zip").string()));
    EXPECT_FALSE(zip.Zip_PackFiles("", (dir / "y.zip").string()));
    EXPECT_FALSE(zip.Zip_UnPackFiles((dir / "missing.zip").string(), (dir / "z").string()));
    std::ofstream(dir / "bad.zip") << "not an archive";
    EXPECT_FALSE(zip.Zip_UnPackFiles((dir / "bad.zip").string(), (dir / "z").string()));
    fs::remove_all(dir);
}

TEST(CZipImplement, UnpackKeepsEntriesThatWouldLeaveTheFolderInsideIt)
{
    const fs::path dir = scratch("slip");
    for (const std::string& name : {std::string("../evil.txt"), std::string("/abs.txt"), std::string("a/../../evil.txt"),
                                    std::string("a\\..\\evil.txt")}) {
        const std::string archive = (dir / "slip.zip").string();
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, "x", 1), ZIP_OK);
        zipCloseFileInZip(zip);
        zipClose(zip, nullptr);
        CZipImplement unpack;
        EXPECT_TRUE(unpack.Zip_UnPackFiles(archive, (dir / "target").string())) << name;
        EXPECT_FALSE(fs::exists(dir / "evil.txt")) << name;
        EXPECT_FALSE(fs::exists("/abs.txt")) << name;
        const std::string kept = name == "/abs.txt" ? "abs.txt" : "evil.txt";
        EXPECT_EQ(readAll(dir / "target" / kept), "x") << name;
        fs::remove_all(dir / "target");
        fs::remove(archive);
    }
    fs::remove_all(dir);
}

TEST(CZipImplement, CreatedFolderLeavesTheFileNameAlone)
{
    const fs::path dir = scratch("mk");
    std::string file = (dir / "x/y/z.txt").string();
    EXPECT_TRUE(CZipImplement::CreatedFolder(file, true));
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
    EXPECT_FALSE(fs::exists(dir / "x/y/z.txt"));
    std::string folder = (dir / "p/q").string();
    EXPECT_TRUE(CZipImplement::CreatedFolder(folder, false));
    EXPECT_TRUE(fs::is_directory(dir / "p/q"));
    fs::remove_all(dir);
}

TEST(CZipImplement, PackStopsAtAFolderLinkLoop)
{
    const fs::path dir = scratch("loop");
    fs::create_directories(dir / "in");
    std::ofstream(dir / "in/f.txt") << "f";
    fs::create_directory_symlink(dir / "in", dir / "in/back");
    CZipImplement pack;
    EXPECT_FALSE(pack.Zip_PackFiles((dir / "in").string(), (dir / "out.zip").string()));
    EXPECT_FALSE(fs::exists(dir / "out.zip"));
    EXPECT_FALSE(fs::exists(dir / "out.zip.tmp"));
    fs::remove_all(dir);
}
