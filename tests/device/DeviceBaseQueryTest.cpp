#include <gtest/gtest.h>

#include <string>

#include "device/CProcessorKestin.h"

namespace {

SUUID makeId(uint8_t last)
{
    SUUID id;
    id.data1 = 0x11223344;
    id.data4[7] = last;
    return id;
}

// Makes a listed project current.
void openProject(CDeviceBase& device, const SUUID& id)
{
    SNewProjectInfo info;
    info.project_id = id;
    info.project_name = "P";
    ASSERT_TRUE(device.AddProject(info));
    ASSERT_EQ(device.GetCurrentProjectID(), id);
}

struct SQueryRow {
    const char* iid;
    bool needsProject;
    void* (*expected)(CDeviceBase*);
};

template <typename I>
void* as(CDeviceBase* d)
{
    return static_cast<I*>(d);
}

void* asUnknown(CDeviceBase* d)
{
    return static_cast<IDUnknown*>(static_cast<IDeviceBase*>(d));
}

const SQueryRow kRows[] = {
    {"12559EEB-2F16-4431-9370-3CBA5A21344C", false, asUnknown},
    {"D8667845-5291-431E-AC77-DFADDD76B512", false, as<IDeviceBase>},
    {"01DC769E-C7CE-401E-92D5-12345588132C", false, as<IPrcBasicData>},
    {"CE8B5E26-D5BA-466A-8129-76A3907F38E1", false, as<IPrcStatusData>},
    {"C2FA1493-E102-4FED-B37F-0DAB2EBC3B32", false, as<IRcvStatusData>},
    {"0447F96E-6278-4F3B-909D-DB9F345C0E8D", false, as<ICabinetLibrary>},
    {"51B39597-6C1B-4A01-AC5C-C36AA18DC5EA", false, as<IInputSignal>},
    {"B38EFFDE-9888-4E50-B55F-6259EAA6E679", false, as<IOutputPort>},
    {"D31F113D-AECD-4B6F-914A-E631D4A99CF3", true, as<IColorReplace>},
    {"D60699B0-4DDA-4259-9CB8-A1B7B9A9EFC6", true, as<IColorMagic>},
    {"CC52ACE5-8FFF-4510-AB17-C1B6B915F68A", true, as<IColorCurves>},
    {"7CDBA994-6D03-4FF3-834B-D7B311870659", true, as<I3DLUT>},
    {"F7125388-46C7-491F-AF59-7916F7888FE6", true, as<IScaler>},
    {"8C9CF217-6298-4D83-8274-8FA5E40FD617", false, as<ITestPattern>},
    {"E2B9FDF0-C8ED-40AC-85D4-50BCE88376CC", false, as<IFreeze>},
    {"5D75728E-0F7A-42D3-AACF-14F2DEED0AE2", false, as<IBlackout>},
    {"6D3ADEEB-D073-477C-9913-B33DE49C1A64", true, as<IGlobalColor>},
    {"E8B776E7-AB9E-478B-9A19-C56FB7FD95AB", false, as<INetwork>},
    {"2A823D18-C441-41BA-93C5-B64BFB40F110", true, as<IFailover>},
    {"6E270213-34C1-4E3A-B879-74B7B4A9ACE9", true, as<IViewParam>},
    {"803790AD-AF1C-4769-8501-3EC09EEB0783", true, as<IPresetsParam>},
    {"3AA1E483-1049-45E7-9725-B7837E3299B4", true, as<ICabinetLayout>},
    {"3ACE6239-FCAB-443C-910D-70A7A1BFA98D", true, as<IHealthSetting>},
    {"B8164D1A-64B6-4730-BC37-6C4A168D56A3", true, as<IOSCM>},
    {"E6BFAC88-08A5-4FB0-A227-8554C90BA591", false, as<IDynaGamut>},
};

}  // namespace

TEST(DeviceQueryInterface, AnswersEveryIdWithAndWithoutProject)
{
    CProcessorKestin device(makeId(1), true);
    void* const untouched = reinterpret_cast<void*>(0x1234);
    for (const SQueryRow& row : kRows) {
        SCOPED_TRACE(row.iid);
        void* out = untouched;
        EXPECT_EQ(device.QueryInterface(row.iid, &out), !row.needsProject);
        EXPECT_EQ(out, row.needsProject ? untouched : row.expected(&device));
    }
    openProject(device, makeId(9));
    for (const SQueryRow& row : kRows) {
        SCOPED_TRACE(row.iid);
        void* out = untouched;
        EXPECT_TRUE(device.QueryInterface(row.iid, &out));
        EXPECT_EQ(out, row.expected(&device));
    }
}

TEST(DeviceQueryInterface, RejectsIdsThatDifferInAnyWay)
{
    CProcessorKestin device(makeId(1), true);
    openProject(device, makeId(9));
    const std::string good = "8C9CF217-6298-4D83-8274-8FA5E40FD617";
    std::string lower = good;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string bad[] = {
        "", lower, good.substr(0, 35), good + " ", " " + good, "8C9CF217-6298-4D83-8274-8FA5E40FD618",
        "8C9CF21762984D8382748FA5E40FD617",
    };
    for (const std::string& iid : bad) {
        SCOPED_TRACE(iid);
        void* out = &device;
        EXPECT_FALSE(device.QueryInterface(iid, &out));
        EXPECT_EQ(out, &device);
    }
}

TEST(DeviceQueryInterface, ScalerNeedsProjectTestPatternDoesNot)
{
    CProcessorKestin device(makeId(1), true);
    void* out = nullptr;
    EXPECT_FALSE(device.QueryInterface("F7125388-46C7-491F-AF59-7916F7888FE6", &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(device.QueryInterface("8C9CF217-6298-4D83-8274-8FA5E40FD617", &out));
    openProject(device, makeId(2));
    EXPECT_TRUE(device.QueryInterface("F7125388-46C7-491F-AF59-7916F7888FE6", &out));
    EXPECT_EQ(out, static_cast<IScaler*>(&device));
    // The interface reaches the same data.
    EXPECT_TRUE(static_cast<IScaler*>(out)->SetScalerOnOff(false));
    EXPECT_FALSE(device.GetScalerOnOff());
}
