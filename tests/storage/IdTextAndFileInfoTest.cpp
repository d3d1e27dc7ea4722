/*
 * Checks which id texts are accepted, how a pack folder path is built from its parts, and what is
 * reported for a file's size and modification time. The file checks write their own folder below
 * the test home and remove it at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/TestHome.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {

TEST(IdText, OnlyTheFormTheServiceWrites)
{
    struct SCase {
        const char* text;
        bool ok;
    };
    const SCase cases[] = {
        {"E4F8FE5F-5188-4933-B6450699940B9F58", true},
        {"00000000-0000-0000-0000000000000000", true},
        {"e4f8fe5f-5188-4933-b6450699940b9f58", false},  // lower case
        {"E4F8FE5F-5188-4933-B6450699940B9F5", false},    // 34 characters
        {"E4F8FE5F-5188-4933-B6450699940B9F580", false},  // 36 characters
        {"E4F8FE5F-5188-4933-B645-0699940B9F58", false},  // the 8-4-4-4-12 form
        {"E4F8FE5F+5188-4933-B6450699940B9F58", false},
        {"E4F8FE5F-5188-4933-B645069994/B9F58", false},
        {"../../canary", false},
        {"..", false},
        {"", false},
        {"G4F8FE5F-5188-4933-B6450699940B9F58", false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CMiravoAuxiliary::IsIdText(c.text), c.ok) << c.text;
    }
    // The explicit length keeps the zero byte: 34 visible characters and the zero make 35, the
    // right length, so a check of length alone would accept it.
    EXPECT_FALSE(CMiravoAuxiliary::IsIdText(std::string("E4F8FE5F-5188-4933-B6450699940B9F5\0", 35)));
}

TEST(IdText, PackFolderPath)
{
    (void)TestHome::path();
    CMiravoAuxiliary aux;
    const std::string root = aux.GetSimulatorRootPath();
    EXPECT_EQ(aux.GetParamPacksRootPath("P", "K"), root + "P/ParamPacks/K/");
    // A refused part gives an empty string, so callers must test for it before adding to the path.
    EXPECT_EQ(aux.GetParamPacksRootPath("P", ".."), "");
    EXPECT_EQ(aux.GetParamPacksRootPath("P", "a/b"), "");
    EXPECT_EQ(aux.GetParamPacksRootPath("..", "K"), "");
}

TEST(FileInfo, SizeAndModificationTime)
{
    const std::filesystem::path dir = TestHome::path() / "fileinfo";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "a.bin").string();
    // The unnamed stream closes at the end of this statement, so all 3072 bytes are in the file
    // before its size is read.
    std::ofstream(file, std::ios::binary) << std::string(3072, 'x');
    EXPECT_EQ(CZipImplement::GetFileSize(file), 3072);
    EXPECT_EQ(CZipImplement::GetFileSize((dir / "missing").string()), 0);
    EXPECT_EQ(CZipImplement::GetFileSize(""), 0);

    std::tm when{};
    when.tm_year = 2022 - 1900;
    // Months count from 0, so 6 is July and matches the 7 expected below.
    when.tm_mon = 6;
    when.tm_mday = 16;
    when.tm_hour = 10;
    when.tm_min = 20;
    when.tm_sec = 20;
    // A negative value lets mktime work out summer time; 0 could move the hour in some time zones.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    EXPECT_EQ(CZipImplement::GetFileModifyLasttime(file), (SDDateTime{2022, 7, 16, 10, 20, 20}));

    // A file that cannot be examined gives the current time.
    const SDDateTime before = SDDateTime::Now();
    const SDDateTime missing = CZipImplement::GetFileModifyLasttime((dir / "missing").string());
    const SDDateTime after = SDDateTime::Now();
    // The clock may move on between the calls, so a match with either reading passes.
    EXPECT_TRUE(missing == before || missing == after);
    std::filesystem::remove_all(dir);
}

}  // namespace
