/*
 * Drives a whole CProcessorKestin to see which settings outlive which kind of reset. Each test
 * starts from a device with one project and a cleared modified mark, changes settings, then resets
 * the device or reads it back. Blackout and freeze stay through a new project and a project reset
 * and fall back on a factory reset, while strength, gamma and other colour settings return to
 * their defaults sooner. The last test makes its changes through queried interfaces.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/CProcessorKestin.h"

namespace {

struct SDevice {
    CProcessorKestin device{SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true};

    SDevice()
    {
        SNewProjectInfo info;
        info.project_id = SUUID("AAAAAAAA-0000-0000-0000000000000001");
        device.AddProject(info);
        // Passing true also clears the mark, so a true seen later in a test comes from that test's
        // own changes.
        device.IsProjectModify(true);
    }

    void NewProject()
    {
        SNewProjectInfo info;
        info.project_id = SUUID("AAAAAAAA-0000-0000-0000000000000002");
        device.AddProject(info);
    }
};

}  // namespace

TEST(DeviceColour, BlackoutAndFreezeSurviveNewProjectNotFactoryReset)
{
    SDevice d;
    EXPECT_TRUE(d.device.SetBlackoutOnOff(true));
    // Blackout marks the project as modified although its value outlives the project.
    EXPECT_TRUE(d.device.IsProjectModify(true));
    EXPECT_FALSE(d.device.SetBlackoutOnOff(true));
    EXPECT_TRUE(d.device.SetBlackoutFadeTime(1.5));
    EXPECT_TRUE(d.device.SetFreezeOnOff(true));
    EXPECT_FALSE(d.device.SetFreezeOnOff(true));
    // Strength and gamma serve as the contrast: they must drop to 100.0 and 2.4 when the new
    // project arrives.
    d.device.SetStrength(50.0);
    d.device.SetGamma(2.2);

    d.NewProject();
    EXPECT_TRUE(d.device.GetBlackoutOnOff());
    EXPECT_EQ(d.device.GetBlackoutFadeTime(), 1.5);
    EXPECT_TRUE(d.device.GetFreezeOnOff());
    EXPECT_EQ(d.device.GetStrength(), 100.0);
    EXPECT_EQ(d.device.GetGamma(), 2.4);

    d.device.SetProjectDefault();
    EXPECT_TRUE(d.device.GetBlackoutOnOff());
    EXPECT_TRUE(d.device.GetFreezeOnOff());

    d.device.SetRecoverFactory(SRecoverFactory());
    EXPECT_FALSE(d.device.GetBlackoutOnOff());
    EXPECT_EQ(d.device.GetBlackoutFadeTime(), 0.2);
    EXPECT_FALSE(d.device.GetFreezeOnOff());
}

TEST(DeviceColour, ResetsClearProjectColourSettings)
{
    SDevice d;
    std::vector<S3DLUTPoint> points(C3DLUT::kPointCount, S3DLUTPoint{1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(d.device.Set3DLUTData(points.data()));
    EXPECT_TRUE(d.device.IsProjectModify(true));
    EXPECT_EQ(d.device.Get3DLUTData()[100].green, 1.0f);
    d.device.SetColorReplaceOnOff(true);
    d.device.SetColorHSV(0, SColorMagicHSV{1, 2, 3});
    // Three points are set, so the two found after the reset show that this curve was replaced.
    d.device.SetCurvesPosition(ECurvesType_0, {SPointF{0, 1}, SPointF{0.5f, 0.1f}, SPointF{1, 0}});
    d.device.SetReferencePosition({SPointF{5, 243}, SPointF{243, 5}});

    d.device.SetProjectDefault();
    EXPECT_EQ(d.device.Get3DLUTData()[100].green, 0.0f);
    EXPECT_FALSE(d.device.IsColorReplaceOnOff());
    EXPECT_EQ(d.device.GetColorHSV(0).hue, 0.0);
    EXPECT_EQ(d.device.GetCurvesPosition(ECurvesType_0).size(), 2u);
    // The identity curve against the kept reference line.
    EXPECT_EQ(d.device.CalcCurveTable(ECurvesType_0, ENetworkBitDepth_8Bit), std::vector<uint32_t>(256, 0));
}

TEST(DeviceColour, InterfacesReachTheSameObjects)
{
    SDevice d;
    void* itf = nullptr;
    // The void pointer is cast without any check, so it must point to the very interface whose id
    // was asked for.
    ASSERT_TRUE(d.device.QueryInterface(CDeviceBase::IID_IGlobalColor, &itf));
    auto* global = static_cast<IGlobalColor*>(itf);
    EXPECT_TRUE(global->SetBrightness(3000));
    EXPECT_EQ(d.device.GetBrightness(), 3000);
    EXPECT_TRUE(d.device.IsProjectModify(true));

    ASSERT_TRUE(d.device.QueryInterface(CDeviceBase::IID_IBlackout, &itf));
    EXPECT_TRUE(static_cast<IBlackout*>(itf)->SetBlackoutOnOff(true));
    EXPECT_TRUE(d.device.GetBlackoutOnOff());

    ASSERT_TRUE(d.device.QueryInterface(CDeviceBase::IID_IColorCurves, &itf));
    auto* curves = static_cast<IColorCurves*>(itf);
    curves->SetReferencePosition({SPointF{5, 243}, SPointF{243, 5}});
    // Clears the mark left by the setters, so the false at the end shows that calculating a table,
    // here of 2^12 entries, does not set it.
    EXPECT_TRUE(d.device.IsProjectModify(true));
    EXPECT_EQ(curves->CalcCurveTable(ECurvesType_1, ENetworkBitDepth_12Bit).size(), 4096u);
    EXPECT_FALSE(d.device.IsProjectModify(false));
}
