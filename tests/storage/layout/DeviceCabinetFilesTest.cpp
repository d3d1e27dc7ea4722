#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "device/layout/LayoutTestUtil.h"
#include "device/CProcessorKestin.h"
#include "storage/CMiravoAuxiliary.h"

using namespace layout_test;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DeviceCabinetFiles : ::testing::Test {
    const SUUID processor{"0A0B0C0D-0E0F-1011-1213141516171819"};
    CProcessorKestin device{processor, true};
    const SUUID pack = Id(0x55, 1);
    fs::path folder;
    fs::path source;

    void SetUp() override
    {
        ASSERT_NE(std::string(std::getenv("HOME")).find("bexon-layout-"), std::string::npos);
        device.AddCabinetParam(Param(0x1A2B, pack));
        CMiravoAuxiliary aux;
        folder = aux.GetRunParamTempPath(processor.ToString());
        source = aux.GetCabParamFilePath(processor.ToString(), pack.ToString(), "00001a2b");
        fs::remove_all(folder);
        fs::create_directories(source.parent_path());
        std::ofstream(source) << "first";
        device.IsProjectModify(true);
    }
    void TearDown() override { fs::remove_all(fs::path(CMiravoAuxiliary().GetSimulatorRootPath())); }
};

TEST_F(DeviceCabinetFiles, TypeFileFollowsTheCabinetsOfTheType)
{
    const fs::path target = folder / "00001a2b.rcvbp";
    const SCabinetInfo a = Cabinet(1, 0, 0, 0x1A2B), b = Cabinet(2, 0, 1, 0x1A2B);

    ASSERT_TRUE(device.AddNewCabinet(a));
    EXPECT_TRUE(device.IsProjectModify(true));
    EXPECT_EQ(readAll(target), "first");
    std::ofstream(source) << "second";
    ASSERT_TRUE(device.AddNewCabinet(b));
    EXPECT_EQ(readAll(target), "second");

    // Neither cabinet has a receiving card: the file stays while one is left.
    ASSERT_TRUE(device.DeleteCabinet(a.id));
    EXPECT_TRUE(fs::exists(target));
    ASSERT_TRUE(device.DeleteCabinet(b.id));
    EXPECT_FALSE(fs::exists(target));

    device.IsProjectModify(true);
    EXPECT_FALSE(device.DeleteCabinet(a.id));
    EXPECT_FALSE(device.IsProjectModify(false));
}

// A cabinet of a type whose file already holds the pack's bytes leaves the
// file alone (the copy would replace it: a new file); other bytes are
// replaced by the pack's.
TEST_F(DeviceCabinetFiles, TypeFileIsCopiedOnlyWhenItsBytesDiffer)
{
    const fs::path target = folder / "00001a2b.rcvbp";
    auto bytes = [&] { return fs::is_regular_file(target) ? readAll(target) : std::string(); };
    auto inode = [&] {
        struct stat st {};
        return ::stat(target.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    ASSERT_TRUE(device.AddNewCabinet(Cabinet(1, 0, 0, 0x1A2B)));
    ASSERT_EQ(bytes(), "first");
    const ino_t copied = inode();
    ASSERT_NE(copied, 0u);

    ASSERT_TRUE(device.AddNewCabinet(Cabinet(2, 0, 1, 0x1A2B)));
    EXPECT_EQ(inode(), copied) << "the same bytes were copied again";

    // Changed in place: the next cabinet of the type brings the pack's bytes back.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "tampered";
    ASSERT_EQ(inode(), copied);
    ASSERT_TRUE(device.AddNewCabinet(Cabinet(3, 0, 2, 0x1A2B)));
    EXPECT_EQ(bytes(), "first");
    EXPECT_NE(inode(), copied);
}

TEST_F(DeviceCabinetFiles, MissingSourceCopiesNothing)
{
    fs::remove(source);
    ASSERT_TRUE(device.AddNewCabinet(Cabinet(1, 0, 0, 0x1A2B)));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder / "00001a2b.rcvbp"));
}

}  // namespace
