#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "device/CDynaGamut.h"
#include "device/CProcessorKestin.h"
#include "device/DeviceTestUtil.h"
#include "device/CProcessorNorvel.h"
#include "device/CProjectBakOptMethod1.h"
#include "device/CViewParam.h"

namespace {

const SUUID kProcessor("01020304-0506-0708-090A0B0C0D0E0F10");
const SUUID kProject("AAAAAAAA-0000-0000-0000000000000001");

void addPorts(CDeviceBase& d, int count)
{
    std::vector<SOutputPort> ports(count);
    for (int i = 0; i < count; ++i)
        ports[i].mask = TestPortMask(i);
    d.SetOutputPortInfos(ports);
}

// Changes a setting of every reset group the device owns.
void changeEverything(CDeviceBase& d)
{
    d.SetScalerOnOff(false);
    d.SetTestPatternOnOff(true);
    d.SetTestPatternType(3);
    d.SetLowLatency(true);
    d.SetFailOverRole(2);
    d.SetCanvasSize(SSize{100, 100});
    d.SetPresetName(1, "x");
    d.SetNetworkBanPortOutput(TestPortMask(0), true);
}

}  // namespace

TEST(DeviceProject, AddProjectListsAndResetsAndAppliesInfo)
{
    CProcessorKestin d(kProcessor, true);
    addPorts(d, 3);
    d.SetNetworkPortBackup(TestPortMask(2), true, TestPortMask(1));
    changeEverything(d);
    d.IsProjectModify(true);

    SNewProjectInfo info;
    info.project_id = kProject;
    info.project_name = "Show";
    info.resolution_index = 4;
    info.canvas_width = 3840;
    info.canvas_height = 2160;
    info.hdr_on = true;
    info.failover_role = 1;
    info.port_backups.push_back(SBackupEntry{1, true, 0});
    EXPECT_TRUE(d.AddProject(info));

    EXPECT_EQ(d.GetCurrentProjectID(), kProject);
    EXPECT_EQ(d.GetProjectBasicInfo(kProject).project_name, "Show");
    EXPECT_TRUE(d.GetScalerOnOff());
    // A new project keeps the test-pattern switch and the low latency flag.
    EXPECT_TRUE(d.GetTestPatternOnOff());
    EXPECT_EQ(d.GetTestPatternType(), 3);
    EXPECT_TRUE(d.GetLowLatency());
    EXPECT_FALSE(d.GetPresetValid(1));
    EXPECT_FALSE(d.GetNetworkBanPortOutput(TestPortMask(0)));
    EXPECT_EQ(d.GetCanvasSelectItem(), 4);
    EXPECT_EQ(d.GetCanvasSize(), (SSize{3840, 2160}));
    EXPECT_TRUE(d.GetHDREnable());
    EXPECT_EQ(d.GetFailOverRole(), 1);
    // Port 2's old backup is cleared, port 1 now backs up port 0.
    EXPECT_FALSE(d.GetNetworkPortBackup(TestPortMask(2)));
    EXPECT_TRUE(d.GetNetworkPortBackup(TestPortMask(1)));
    EXPECT_EQ(d.GetPortBackupPrimaryMask(TestPortMask(1)), TestPortMask(0));
    EXPECT_FALSE(d.IsProjectModify(false));
}

TEST(DeviceProject, AddProjectWithoutBackupEntriesClearsEveryPortBackup)
{
    CProcessorKestin d(kProcessor, true);
    addPorts(d, 3);
    d.SetNetworkPortBackup(TestPortMask(1), true, TestPortMask(0));
    d.SetNetworkPortBackup(TestPortMask(2), true, TestPortMask(0));
    SNewProjectInfo info;
    info.project_id = kProject;
    d.AddProject(info);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(d.GetNetworkPortBackup(TestPortMask(i))) << i;
}

TEST(DeviceProject, FactoryRestoreResetsAllAndAlwaysMarks)
{
    CProcessorKestin d(kProcessor, true);
    // Already at defaults: it still marks.
    EXPECT_TRUE(d.SetRecoverFactory(SRecoverFactory()));
    EXPECT_TRUE(d.IsProjectModify(true));

    addPorts(d, 1);
    changeEverything(d);
    d.IsProjectModify(true);
    EXPECT_TRUE(d.SetRecoverFactory(SRecoverFactory{true, true, true}));
    EXPECT_TRUE(d.IsProjectModify(false));
    EXPECT_TRUE(d.GetScalerOnOff());
    EXPECT_FALSE(d.GetTestPatternOnOff());
    EXPECT_EQ(d.GetTestPatternType(), 7);
    EXPECT_EQ(d.GetFailOverRole(), 0);
    EXPECT_EQ(d.GetCanvasSize(), (SSize{8192, 2160}));
}

TEST(DeviceProject, ProjectDefaultKeepsTestPatternSwitchAndMarksNothing)
{
    CProcessorKestin d(kProcessor, true);
    addPorts(d, 1);
    changeEverything(d);
    d.IsProjectModify(true);
    EXPECT_TRUE(d.SetProjectDefault());
    EXPECT_FALSE(d.IsProjectModify(false));
    EXPECT_TRUE(d.GetScalerOnOff());
    EXPECT_TRUE(d.GetTestPatternOnOff());  // kept without a full reset
    EXPECT_EQ(d.GetTestPatternType(), 3);
    EXPECT_EQ(d.GetCanvasSize(), (SSize{8192, 2160}));
    EXPECT_EQ(d.GetFailOverRole(), 0);
    EXPECT_FALSE(d.GetPresetValid(1));
}

TEST(DeviceProject, SetOutputPortInfosAdjustsReceiverStoreEvenWhenUnchanged)
{
    CProcessorKestin d(kProcessor, true);
    std::vector<SOutputPort> ports(1);
    ports[0].mask = TestPortMask(0);
    EXPECT_TRUE(d.SetOutputPortInfos(ports));
    EXPECT_FALSE(d.SetOutputPortInfos(ports));
    EXPECT_FALSE(d.IsProjectModify(false));
    EXPECT_EQ(d.GetAccessPortCount(), 1);
    EXPECT_EQ(d.GetAccessPortMask(1), SOutputMask());
    EXPECT_EQ(d.GetOutputPortMask(9), SOutputMask());
}

TEST(DeviceCopyCompare, SelfNullAndForeignDevices)
{
    CProcessorKestin a(kProcessor, true);
    EXPECT_TRUE(a.CompareWithOther(&a));
    EXPECT_FALSE(a.CompareWithOther(nullptr));
    EXPECT_TRUE(a.GetDiffData(nullptr).empty());
    a.CopyToOther(nullptr);  // nothing happens
}

TEST(DeviceCopyCompare, FourObjectsCopiedComparedAndDiffed)
{
    CProcessorKestin a(kProcessor, true);
    CProcessorNorvel b(kProcessor, true);
    EXPECT_TRUE(a.CompareWithOther(&b));
    EXPECT_TRUE(a.GetDiffData(&b).empty());

    // The view parameters differ: compare fails and the diff lists them.
    b.SetHDREnable(true);
    EXPECT_FALSE(a.CompareWithOther(&b));
    std::vector<SStepInfo> steps = a.GetDiffData(&b);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].item, CViewParam::Diff_HDR);
    ASSERT_NE(steps[0].Get<uint8_t>(), nullptr);
    EXPECT_EQ(*steps[0].Get<uint8_t>(), 1);

    // Copy makes them equal and marks nothing.
    b.CopyToOther(&a);
    EXPECT_TRUE(a.CompareWithOther(&b));
    EXPECT_TRUE(a.GetHDREnable());
    EXPECT_FALSE(a.IsProjectModify(false));
}

TEST(DeviceCopyCompare, DynaGamutDiffItems)
{
    CDynaGamut a;
    CDynaGamut b;
    b.SetDynaOnOff(true);
    std::vector<SStepInfo> steps = a.GetDiffData(&b);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].item, 115);
    ASSERT_NE(steps[0].Get<uint8_t>(), nullptr);
    EXPECT_EQ(*steps[0].Get<uint8_t>(), 1);

    CDynaGamut c;
    SInputColorSpace nearby = c.GetDynaColorSpace();
    nearby.redTargetX += 5e-7;
    EXPECT_FALSE(c.SetDynaColorSpace(nearby));
    SInputColorSpace other = c.GetDynaColorSpace();
    other.enQuickSet = 2;
    CDynaGamut d;
    d.SetDynaColorSpace(other);
    steps = c.GetDiffData(&d);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].item, 116);
    const SDynaColorSpaceDiff* value = steps[0].Get<SDynaColorSpaceDiff>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->colorTemperature, 650000000);
    EXPECT_EQ(value->redTargetX, 70800);
    EXPECT_EQ(value->enQuickSet, 2);

    // Values x 100000 past the 32-bit range saturate.
    SInputColorSpace far = other;
    far.colorTemperature = 1e9;
    far.redTargetX = -1e9;
    CDynaGamut e;
    e.SetDynaColorSpace(far);
    steps = c.GetDiffData(&e);
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_NE(steps[0].Get<SDynaColorSpaceDiff>(), nullptr);
    EXPECT_EQ(steps[0].Get<SDynaColorSpaceDiff>()->colorTemperature, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(steps[0].Get<SDynaColorSpaceDiff>()->redTargetX, std::numeric_limits<int32_t>::min());
    c.CopyToOther(&d);
    EXPECT_TRUE(c.CompareWithOther(&d));
}

TEST(ProcessorKinds, TypeIdentityAndCurrentProject)
{
    struct SKind {
        CDeviceBase* device;
        PROCESSOR::ProcType type;
    };
    const SUUID id("0A0B0C0D-0000-1111-2222333344445555");
    SKind kinds[] = {{new CProcessorKestin(id, true), PROCESSOR::ProcType_Kestin},
                     {new CProcessorNorvel(id, false), PROCESSOR::ProcType_Norvel}};
    for (SKind& kind : kinds) {
        CDeviceBase& d = *kind.device;
        EXPECT_EQ(d.GetProcessorType(), kind.type);
        EXPECT_EQ(d.GetProcessorID(), id);
        EXPECT_EQ(d.GetCurrentProjectID(), SUUID());
        EXPECT_FALSE(d.IsProjectModify(false));
    }
    EXPECT_TRUE(kinds[0].device->IsSimulator());
    EXPECT_FALSE(kinds[1].device->IsSimulator());
    for (SKind& kind : kinds)
        kind.device->Release();
}

TEST(ProcessorKinds, CurrentProjectChangedTakesOnlyListedIds)
{
    CProcessorKestin d(kProcessor, true);
    std::map<SUUID, SProjectBasicInfo> projects;
    SProjectBasicInfo listed;
    listed.project_id = kProject;
    projects[kProject] = listed;
    d.SetProjectBasicInfos(projects);

    d.currentProjectChanged(SUUID("BBBBBBBB-0000-0000-0000000000000002"));
    EXPECT_EQ(d.GetCurrentProjectID(), SUUID());
    d.currentProjectChanged(kProject);
    EXPECT_EQ(d.GetCurrentProjectID(), kProject);
    d.currentProjectChanged(SUUID());
    EXPECT_EQ(d.GetCurrentProjectID(), kProject);
    EXPECT_FALSE(d.IsProjectModify(false));
    EXPECT_EQ(d.loadLastProject(), SUUID());

    CProjectBakOptMethod1 bak(&d);
    EXPECT_FALSE(bak.UpdateProjectBakFile(kProject, EArm_BakPrjOptType_AutoSave));
}
