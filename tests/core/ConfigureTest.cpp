/*
 * Checks where CConfigure places its data and which outside settings it accepts. Most paths lie
 * below a data root made from the test home and the processor id, while board folders keep fixed
 * board paths that the platform layer maps to real folders. Asking for a path can also create its
 * folder, so several tests call a getter first and then look at the disk.
 */
#include <filesystem>
#include "core/TestRegex.h"
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TestHome.h"
#include "core/configure.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {
fs::path dataRoot()
{
    return TestHome::path() / "Documents/Vantrel/Miravo/SimulatorsPrcs" / CConfigure::getProcessorUuid();
}
} // namespace

TEST(Configure, ProcessorIdIsFixedAndLogged)
{
    TestHome::path();
    LogCapture log;
    std::string a = CConfigure::getProcessorUuid();
    std::string b = CConfigure::getProcessorUuid();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << a;
    // Each of the two calls writes its own log line, even though the id stays the same.
    EXPECT_EQ(log.count("ProcessorUuid " + a), 2u);
}

TEST(Configure, PathsBelowTheDataRoot)
{
    fs::path root = dataRoot();
    CConfigure conf;
    struct Case {
        std::string path;
        std::string expected;
    };
    // Building this table already calls the getters, and the folder checks further down rely on
    // that. For upgrade files ".hex" is added only when the name does not contain it: "fw" becomes
    // "fw.hex", "a.hex.bak" stays, and "hex", having no dot, becomes "hex.hex".
    const Case cases[] = {
        {conf.getLogDir(), "/logs"},
        {conf.getProjectParamDirPath(), "/Projects"},
        {conf.getProjectParamPath("ABC", true), "/Projects/ABC_temp.prjz"},
        {conf.getProjectParamPath("ABC", false), "/Projects/ABC.prjz"},
        {conf.GetAllBakProjectDirPath(), "/Projects/"},
        {conf.getBakProjectParamPath("P")[0], "/Projects/P.prjBak1_"},
        {conf.getBakProjectParamPath("P")[1], "/Projects/P.prjBak2_"},
        {conf.GetParamPacksPath("N"), "/ParamPacks/N.cbp"},
        {conf.GetParamPacksSubPath("N"), "/ParamPacks/N_sub.scbp"},
        {conf.GetCabParamFilePath("K", "f"), "/ParamPacks/K/CabinetPackage/f.rcvbp"},
        {conf.GetCabinetUpgradeFilePath("K", "fw"), "/ParamPacks/K/CabinetPackage/fw.hex"},
        {conf.GetCabinetUpgradeFilePath("K", "fw.hex"), "/ParamPacks/K/CabinetPackage/fw.hex"},
        {conf.GetCabinetUpgradeFilePath("K", "a.hex.bak"), "/ParamPacks/K/CabinetPackage/a.hex.bak"},
        {conf.GetCabinetUpgradeFilePath("K", "hex"), "/ParamPacks/K/CabinetPackage/hex.hex"},
        {conf.GetCabParamFirstPackFilePath(), "/ParamPacks/CabinetParamFirstPack.xml"},
        {conf.GetCabLxyListPath("K", "l"), "/ParamPacks/K/CabinetPackage/l.ctda"},
        {conf.GetCabinetGamutFilePath(), "/ParamGamuts/gamut"},
        {conf.getSaveParamPath(), "/SaveParams/param1"},
        {conf.getSaveParamPathBackup(), "/SaveParams/param2"},
        {conf.getSaveCoeffParamPath(), "/SaveParams/coeffParam1"},
        {conf.getSaveCoeffParamPathBackup(), "/SaveParams/coeffParam2"},
        {conf.GetProjectParamDirPathTmpfs(), "/tmp/Projects"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, root.string() + c.expected);
    }
    for (const char* folder : {"logs", "Projects", "ParamPacks", "ParamGamuts", "SaveParams", "tmp/Projects"}) {
        EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    }
    // Getters create the top folders but not a package's own folder or the gamut entry, although
    // they return paths to them.
    EXPECT_FALSE(fs::exists(root / "ParamPacks/K"));
    EXPECT_FALSE(fs::exists(root / "ParamGamuts/gamut"));
}

TEST(Configure, BoardFoldersKeepTheirBoardPaths)
{
    fs::path board = TestHome::path() / "board";
    platform::desktop::SetBoardRoot(board.string());
    // Callers get the board path unchanged even with a board root set; only MapBoardPath leads to
    // the folder on this machine.
    EXPECT_EQ(CConfigure::GetUpgradeDIR(), "/data/local/videoProcessor/update");
    EXPECT_EQ(CConfigure::getTestModeImagePath(), "/data/local/videoProcess/logo/testMode/");
    EXPECT_EQ(CConfigure::getFramePictureDir(), "/data/local/videoProcess/logo/framePicture/");
    EXPECT_TRUE(fs::is_directory(platform::MapBoardPath("/data/local/videoProcessor/update")));
    EXPECT_TRUE(fs::is_directory(platform::MapBoardPath("/data/local/videoProcess/logo/framePicture")));
    // Puts the platform settings back for tests that run later in the same process.
    platform::desktop::Reset();
}

TEST(Configure, ClearLocalDataRemovesTheRun)
{
    fs::path root = dataRoot();
    // Called for its side effect: it creates SaveParams, so there is something to remove.
    CConfigure().getSaveParamPath();
    ASSERT_TRUE(fs::exists(root / "SaveParams"));
    // A folder beside this run's, under the same parent, shows that clearing stops at the run's
    // own id.
    fs::path other = root.parent_path() / "OTHER-RUN";
    fs::create_directories(other);
    CConfigure::ClearLocalData();
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(other));
}

TEST(Configure, PreviewHostSetting)
{
    struct Case {
        const char* text;
        std::string host;
    };
    // Unset and empty text give the default host silently. Text with a slash, semicolon, space,
    // only dots or a leading dash falls back to the same default.
    const Case cases[] = {
        {nullptr, "127.0.0.1"},
        {"", "127.0.0.1"},
        {"192.168.1.20", "192.168.1.20"},
        {"board-1.local", "board-1.local"},
        {"127.0.0.1/../x", "127.0.0.1"},
        {"host;reboot", "127.0.0.1"},
        {"a b", "127.0.0.1"},
        {"..", "127.0.0.1"},
        {"-x", "127.0.0.1"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(CConfigure::previewHostSetting(c.text), c.host) << (c.text ? c.text : "(unset)");
    }
    // Five of the nine cases are refused and logged; the unset and empty ones are not counted as
    // mistakes.
    EXPECT_EQ(log.count("BEXON_PREVIEW_HOST is not a host name"), 5u);
}

TEST(Configure, ProcessorIdSettingTakesTheIdTextFormOnly)
{
    struct Case {
        const char* text;
        bool taken;
    };
    // The accepted form is groups of 8, 4, 4 and 16 upper-case hex digits, 35 characters with the
    // three dashes. Unset and empty also return true. The last entry has 35 characters too, so
    // checking the length alone would let a path with parent folders through.
    const Case cases[] = {
        {nullptr, true},
        {"", true},
        {"E4F8FE5F-5188-4933-B6450699940B9F58", true},
        {"e4f8fe5f-5188-4933-b6450699940b9f58", false},
        {"E4F8FE5F-5188-4933-B645-0699940B9F58", false},
        {"E4F8FE5F-5188-4933-B6450699940B9F5", false},
        {"E4F8FE5F-5188-4933-B6450699940B9F588", false},
        {"E4F8FE5F+5188-4933-B6450699940B9F58", false},
        {"E4F8FE5F-5188-4933-B6450699940B9F5G", false},
        {"00000000-0000-0000-0000000000000000", false},
        {"../../../../5188-4933-B6450699940B9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CConfigure::processorIdSetting(c.text), c.taken) << (c.text ? c.text : "(unset)");
    }
}
