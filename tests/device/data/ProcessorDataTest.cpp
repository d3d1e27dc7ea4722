#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"

namespace {

TEST(PrcBasicDataTest, SupportListFollowsTheLimits)
{
    struct Case {
        int width, height, pixels;
        std::vector<int> list;
    };
    const Case cases[] = {
        {16384, 16384, 33554432, {0, 1, 2, 4, 5, 6, 3, 7}},
        {4000, 16384, 33554432, {2, 4, 5, 6, 3, 7}},
        {16384, 1500, 33554432, {6, 3, 7}},
        {16384, 16384, 3840 * 2160, {2, 4, 5, 6, 3, 7}},
        {1919, 16384, 33554432, {7}},
        {1920, 1080, 1920 * 1080, {3, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrcBasicData::GetSupportList(c.width, c.height, c.pixels), c.list) << c.width << "x" << c.height;
}

TEST(PrcBasicDataTest, SetSupportInfosComputesTheList)
{
    CPrcBasicData b;
    SProcessorSupportInfo info;
    info.vecCanvasSupportList = {42, 43};
    info.iMaxCanvasWidth = 4000;
    b.SetSupportInfos(info);
    const std::vector<int> expected{2, 4, 5, 6, 3, 7};
    EXPECT_EQ(b.GetSupportInfos().vecCanvasSupportList, expected);
    auto canvas = b.GetCanvasSupportInfo();
    EXPECT_EQ(canvas.iMaxWidth, 4000);
    EXPECT_EQ(canvas.vecSupportList, expected);
}

TEST(PrcBasicDataTest, ItemTransValue)
{
    struct Case {
        int code, width, height;
    };
    for (const Case& c : {Case{0, 8192, 2160}, Case{1, 4096, 2160}, Case{2, 3840, 2160}, Case{3, 1920, 1080},
                          Case{4, 3072, 1728}, Case{5, 2800, 1575}, Case{6, 2560, 1440}, Case{7, 1920, 1080},
                          Case{-1, 1920, 1080}}) {
        int w = 0, h = 0;
        EXPECT_TRUE(CPrcBasicData::ItemTransValue(c.code, w, h));
        EXPECT_EQ(w, c.width) << c.code;
        EXPECT_EQ(h, c.height) << c.code;
    }
}

TEST(PrcBasicDataTest, VsyncFrameRateTolerance)
{
    CPrcBasicData b;
    EXPECT_FALSE(b.SetProcessorVsyncFrameRate(60.0000005));
    EXPECT_EQ(b.GetProcessorVsyncFrameRate(), 60.0);
    EXPECT_TRUE(b.SetProcessorVsyncFrameRate(59.94));
    EXPECT_TRUE(b.SetProcessorVsyncFrameRate(std::nan("")));
    EXPECT_TRUE(b.SetProcessorVsyncFrameRate(std::nan("")));
}

SFirmwareInfo Chip(int slot, int type, int index, int chip)
{
    SFirmwareInfo f;
    f.slot_number = slot;
    f.board_type = type;
    f.board_index = index;
    f.chip_index = chip;
    f.pcb_version = "A";
    return f;
}

TEST(PrcBasicDataTest, SubboardsAddAndRemove)
{
    CPrcBasicData b;
    EXPECT_TRUE(b.AddNewSubboard({Chip(1, 2, 0, 0), Chip(1, 2, 0, 0), Chip(1, 2, 0, 1), Chip(1, 2, 0, 2)}));
    EXPECT_EQ(b.GetFirmwareCount(), 3);
    EXPECT_TRUE(b.AddNewSubboard({Chip(1, 2, 0, 1)}));
    EXPECT_EQ(b.GetFirmwareCount(), 3);
    b.AddNewSubboard({Chip(3, 2, 0, 0)});
    EXPECT_EQ(b.GetFirmwareInfo(3).slot_number, 3);
    for (int bad : {-1, 4}) {
        SFirmwareInfo f = b.GetFirmwareInfo(bad);
        EXPECT_TRUE(f == SFirmwareInfo()) << bad;
    }
    EXPECT_TRUE(b.RemoveSubboard(SBoardMask{1, 2, 0}));
    EXPECT_EQ(b.GetFirmwareCount(), 1);
    EXPECT_FALSE(b.RemoveSubboard(SBoardMask{1, 2, 0}));
}

SUUID Id(uint32_t n)
{
    SUUID id;
    id.data1 = n;
    return id;
}

SProjectBasicInfo Project(uint32_t n, const std::string& name)
{
    SProjectBasicInfo p;
    p.project_id = Id(n);
    p.project_name = name;
    return p;
}

TEST(PrcStatusDataTest, CurrentProjectMustBeListed)
{
    CPrcStatusData s;
    EXPECT_FALSE(s.SetCurrentProjectID(Id(1)));
    EXPECT_TRUE(s.GetCurrentProjectID().isEmpty());
    ASSERT_TRUE(s.AddProjectBasicInfo(Id(1), Project(1, "a")));
    EXPECT_TRUE(s.SetCurrentProjectID(Id(1)));
    EXPECT_FALSE(s.SetCurrentProjectID(Id(1)));
    EXPECT_TRUE(s.SetCurrentProjectID(SUUID()));
    EXPECT_FALSE(s.SetCurrentProjectID(SUUID()));
}

TEST(PrcStatusDataTest, ProjectListRules)
{
    CPrcStatusData s;
    EXPECT_FALSE(s.AddProjectBasicInfo(Id(1), Project(2, "a")));  // own id differs
    EXPECT_FALSE(s.AddProjectBasicInfo(SUUID(), Project(0, "a")));
    EXPECT_TRUE(s.AddProjectBasicInfo(Id(1), Project(1, "a")));
    EXPECT_FALSE(s.AddProjectBasicInfo(Id(1), Project(1, "b")));
    EXPECT_EQ(s.GetProjectBasicInfo(Id(1)).project_name, "a");
    EXPECT_FALSE(s.SetProjectBasicInfo(Id(1), Project(2, "b")));
    SProjectBasicInfo same = s.GetProjectBasicInfo(Id(1));
    EXPECT_FALSE(s.SetProjectBasicInfo(Id(1), same));
    EXPECT_TRUE(s.SetProjectBasicInfo(Id(1), Project(1, "b")));
    EXPECT_EQ(s.GetProjectBasicInfo(Id(1)).project_name, "b");
    EXPECT_TRUE(s.SetProjectBasicInfo(Id(3), Project(3, "c")));
    EXPECT_FALSE(s.SetProjectName(Id(3), "c"));
    EXPECT_TRUE(s.SetProjectName(Id(3), "d"));
    EXPECT_FALSE(s.SetProjectName(Id(9), "d"));
    EXPECT_TRUE(s.GetProjectBasicInfo(Id(9)).project_id.isEmpty());
    SNewProjectInfo np;
    np.project_id = Id(5);
    np.project_name = "new";
    np.file_size = 77;
    s.AddProject(np);
    EXPECT_EQ(s.GetProjectBasicInfo(Id(5)).file_size, 77);
    EXPECT_TRUE(s.RemoveProject(Id(5)));
    EXPECT_FALSE(s.RemoveProject(Id(5)));
}

TEST(PrcStatusDataTest, TemperatureReadingUpdatesMatchesOnly)
{
    CPrcStatusData s;
    SDeviceTemperature t;
    t.iSlotNum = 1;
    t.bValid = 1;
    t.dTemperature = 40.0;
    s.SetTemperatureInfo(std::vector<SDeviceTemperature>{t});
    SDeviceTemperature other = t;
    other.iChipIndex = 9;
    EXPECT_FALSE(s.SetTemperatureInfo(other));
    SDeviceTemperature near = t;
    near.dTemperature = 40.0000005;
    EXPECT_FALSE(s.SetTemperatureInfo(near));
    std::vector<SDeviceTemperature> list;
    s.GetTemperatureInfo(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].dTemperature, 40.0000005);  // overwritten anyway
    near.bValid = 0;
    EXPECT_TRUE(s.SetTemperatureInfo(near));
}

TEST(PrcStatusDataTest, GenlockSourceIgnoresIndexOnTheBoard)
{
    CPrcStatusData s;
    SGenlockSource g = s.GetCurGenlockSource();
    g.signal.sameBoardIndex = 4;
    EXPECT_FALSE(s.SetCurGenlockSource(g));
    EXPECT_EQ(s.GetCurGenlockSource().signal.sameBoardIndex, 0);
    g.frameRate = 60.0000005;
    EXPECT_FALSE(s.SetCurGenlockSource(g));
    g.frameRate = 50.0;
    EXPECT_TRUE(s.SetCurGenlockSource(g));
    EXPECT_EQ(s.GetCurGenlockSource().signal.sameBoardIndex, 4);
}

TEST(PrcStatusDataTest, ImportFlags)
{
    CPrcStatusData s;
    EXPECT_TRUE(s.SetPrcImportingProgress(100));
    EXPECT_TRUE(s.GetPrcImportingFinished());
    EXPECT_FALSE(s.SetPrcImportingProgress(100));
    SUpgradeErrorEx e;
    e.uiErrorKind = 2;
    s.SetUpgradeImportError(e);
    EXPECT_TRUE(s.GetPrcImportNeedAskInfo());
    EXPECT_FALSE(s.GetPrcImportNeedAskInfo());
    e.uiErrorKind = 1;
    s.SetUpgradeImportError(e);
    EXPECT_FALSE(s.GetPrcImportNeedAskInfo());
}

TEST(PrcStatusDataTest, UpgradeTargets)
{
    CPrcStatusData s;
    EXPECT_TRUE(s.GetAllTargetCurFinished());
    SPrcUpgradeTarget a, b;
    a.iSlotNum = 1;
    b.iSlotNum = 2;
    EXPECT_TRUE(s.SetUpgradeTargetInfo({a, b}));
    EXPECT_FALSE(s.SetUpgradeTargetInfo({a}));
    STargetStatus st;
    s.GetUpgradeTargetStatus(a, st);
    EXPECT_EQ(st.bEnabled, 1);
    EXPECT_EQ(st.bSelected, 0);
    STargetStatus running{1, 1, 50, 2};
    EXPECT_TRUE(s.SetUpgradeTargetStatus(a, running));
    EXPECT_FALSE(s.SetUpgradeTargetStatus(a, running));
    EXPECT_FALSE(s.GetAllTargetCurFinished());
    s.SetAllUpgradeTargetsSelect(false);  // selection changes: progress and status reset
    s.GetUpgradeTargetStatus(a, st);
    EXPECT_EQ(st.uiStatus, 0u);
    EXPECT_TRUE(s.GetAllTargetCurFinished());
    EXPECT_TRUE(s.SetUpgradeTargetStatus(b, running));  // added
    std::map<SPrcUpgradeTarget, STargetStatus> all;
    s.GetAllUpgradeTargetStatus(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST(PrcStatusDataTest, ProcessorLogKeepsTheMostRecentLines)
{
    CPrcStatusData s;
    const size_t total = CPrcStatusData::kMaxPrcLogLines + 5;
    for (size_t i = 0; i < total; ++i)
        EXPECT_TRUE(s.AddPrcLog("line " + std::to_string(i)));
    std::vector<std::string> lines;
    s.GetPrcLogs(lines);
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.front(), "line 5");
    EXPECT_EQ(lines.back(), "line " + std::to_string(total - 1));
    std::vector<std::string> init(total, "x");
    init.back() = "last";
    s.SetInitPrcLogs(init);
    s.GetPrcLogs(lines);
    EXPECT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.back(), "last");
}

TEST(PrcStatusDataTest, CabinetRealMaxBright)
{
    CPrcStatusData s;
    EXPECT_FALSE(s.SetCabinetRealMaxBright({}));
    EXPECT_TRUE(s.SetCabinetRealMaxBright({{1, 500}}));
    EXPECT_FALSE(s.SetCabinetRealMaxBright({{1, 500}}));
    EXPECT_TRUE(s.SetCabinetRealMaxBright({{1, 501}}));
}

}  // namespace
