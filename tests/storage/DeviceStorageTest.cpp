/*
 * Drives a device processor over real files in a temporary folder. A one-byte file and a missing
 * path are refused first. A packed archive then takes their place, is renamed inside and is loaded
 * back through the same processor. A second case asks for preset slots that have nothing to load.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/CProcessorKestin.h"
#include "storage/CZipImplement.h"

namespace device_storage_test {

namespace {

const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000001");

TEST(DeviceStorage, RenameProjectArchive)
{
    // The process id in the name keeps runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bexon_d2_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string archive = (dir / "a.prjz").string();
    std::ofstream(archive) << "x";
    CProcessorKestin d(kProcessor, true);
    // Not an archive: nothing is rewritten, no file is made or renamed.
    EXPECT_FALSE(d.RenameProjectToFile(archive, "b.prjz"));
    EXPECT_FALSE(d.RenameProjectToFile((dir / "missing.prjz").string(), "name"));
    EXPECT_FALSE(d.LoadProjectBasicInfo(archive, "E4F8FE5F-5188-4933-B6450699940B9F58"));
    EXPECT_FALSE(d.LoadCabinetPackBasicInfo(archive));
    std::ifstream in(archive);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
    in.close();

    // The second argument is the project's new name inside the archive, not
    // a file: the archive keeps its path.
    const std::filesystem::path members = dir / "members";
    std::filesystem::create_directories(members);
    // The project must be known and current before its basic information is written out as the
    // archive's single member.
    ASSERT_TRUE(d.SetProjectBasicInfo(kProject, SProjectBasicInfo{kProject, "old"}));
    ASSERT_TRUE(d.SetCurrentProjectID(kProject));
    ASSERT_TRUE(d.WriteBasicInformation((members / "BasicInformation").string(), kProject));
    CZipImplement zip;
    ASSERT_TRUE(zip.Zip_PackFiles(members.string(), archive));
    // This folder has to go before the listing below, which expects the archive alone.
    std::filesystem::remove_all(members);
    EXPECT_TRUE(d.RenameProjectToFile(archive, "b.prjz"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.prjz"});
    EXPECT_TRUE(d.LoadProjectBasicInfo(archive, ""));
    EXPECT_EQ(d.GetProjectBasicInfo(kProject).project_name, "b.prjz");
    EXPECT_TRUE(d.IsProjectValid("anything"));
    std::filesystem::remove_all(dir);
}

TEST(DeviceStorage, InvalidPresetSlotLoadsNothing)
{
    CProcessorKestin d(kProcessor, true);
    EXPECT_EQ(d.GetPresetCount(), 128);
    EXPECT_EQ(d.LoadPresetConfig(7), 0);
    // Slot 7 lies within the 128 slots but was never filled, while -1 lies outside them; both give
    // 0.
    EXPECT_EQ(d.LoadPresetConfig(-1), 0);
}

}  // namespace

}  // namespace device_storage_test
