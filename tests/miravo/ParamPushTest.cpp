/*
 * Sets values on the shared device, runs a complete push and compares what reached the simulator.
 * Values that belong to a screen are read from the output group in use, while bit depth and
 * genlock are read from the device-wide basic data. The fixture swaps in a fresh group for each
 * test and puts the old list back afterwards, but device settings persist, so several tests end by
 * resetting what they changed. The last test takes the group away to show that the device-wide
 * part does not depend on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoTrans.h"

namespace param_push_test {

namespace {

const auto& g_paramPushHome = TestHome::path();

CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }

CBasicData* basic()
{
    // m_helper is static and can be reached without an instance, so the singleton is requested
    // first to have the simulator set up before its data is used.
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

// A fresh output group in use for each test.
class ParamPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        // List and index are saved together, since the index only has meaning for that list.
        m_groups = CDeviceSimulator::m_helper.m_outputGroups;
        m_groupIdx = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
        m_group = std::make_shared<COutputGroup>();
        CDeviceSimulator::m_helper.m_outputGroups = {m_group};
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    }
    void TearDown() override
    {
        CDeviceSimulator::m_helper.m_outputGroups = m_groups;
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = m_groupIdx;
    }
    void push()
    {
        CMiravoTrans trans(device());
        trans.SetParamInfoToProcessor();
    }

    // The simulator's list holds the same object, so results of a push are visible here without
    // fetching the group again.
    std::shared_ptr<COutputGroup> m_group;
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_groupIdx = 0;
};

TEST_F(ParamPushTest, TestPatternReachesGroupInUse)
{
    struct Case {
        bool on;
        EPatternType type;
        uint8_t mode;
    };
    // The mode is looked up rather than computed: types 18 and 22 give 0 even when the pattern is
    // on, and type 3 gives 22 when on but 0 when off. The colour is expected in every case,
    // including the last with the pattern off.
    const std::vector<Case> cases = {{true, 0, 1}, {true, 3, 22}, {true, 13, 35}, {true, 18, 0},
                                     {true, 21, 26}, {true, 22, 0}, {false, 3, 0}};
    SColor color;
    color.red = 0x1234;
    color.green = 0x10FFFF;  // low 16 bits travel
    color.blue = 7;
    device()->SetCustomColor(color);
    for (const auto& c : cases) {
        device()->SetTestPatternType(c.type);
        device()->SetTestPatternOnOff(c.on);
        push();
        tagSOGRealTimeParam param = m_group->GetOGRealTimeParam();
        EXPECT_EQ(param.mode, c.mode) << c.type << " " << c.on;
        EXPECT_EQ(param.measuringColorSpace, 0);
        // Packed fields are copied before comparing.
        EXPECT_EQ(uint16_t{param.r}, 0x1234);
        EXPECT_EQ(uint16_t{param.g}, 0xFFFF);
        EXPECT_EQ(uint16_t{param.b}, 7);
    }
    device()->SetTestPatternOnOff(false);
}

TEST_F(ParamPushTest, BrightnessRatioNitsAndMaximum)
{
    struct Case {
        int nits;
        SBrightAdjustType adjust;
        uint16_t ratio;
    };
    // No cabinet parameter in use: the maximum is 0 and counts as 4000 nits.
    const std::vector<Case> cases = {
        {2000, {0, 100}, 5000},
        {6000, {0, 100}, 10000},
        {6000, {1, 100}, 15000},
        {20000, {1, 100}, 39999},
        {2000, {2, 50}, 2500},
        {8000, {2, 50}, 5000},
    };
    for (const auto& c : cases) {
        device()->SetBrightness(c.nits);
        device()->SetBrightnessAdjustType(c.adjust);
        // Confirms that the device kept the brightness as given, so a wrong ratio below points to
        // the push and not to the setter.
        ASSERT_EQ(device()->GetBrightness(), c.nits);
        push();
        EXPECT_EQ(m_group->GetOGBright() & 0xFFFF, c.ratio) << c.nits << " type " << c.adjust.eType;
        EXPECT_EQ(m_group->GetOGBright() >> 16, 0u);
        EXPECT_EQ(m_group->GetOGBrightNits(), static_cast<uint16_t>(c.nits));
    }
    CMiravoTrans trans(device());
    // The function itself reports 0; the 4000 nits are substituted only where the ratio is worked
    // out.
    EXPECT_EQ(trans.CalcUsedCabinetMaxBrightness(), 0u);
}

TEST_F(ParamPushTest, HdrFreezeAndBlackout)
{
    struct Case {
        int32_t format;
        uint8_t mode;
        bool freeze;
        bool blackout;
    };
    // Only formats 2 and 3 lead to a mode other than 0. Freeze and blackout go through all four
    // combinations, so neither flag can be mistaken for the other.
    const std::vector<Case> cases = {{2, 2, true, false}, {3, 5, false, true}, {1, 0, true, true}, {0, 0, false, false}};
    for (const auto& c : cases) {
        // Starts from the current HDR settings so that only the format changes.
        SGlobalHDRInfo hdr = device()->GetGlobalHDRInfo();
        hdr.eHDRFormat = c.format;
        device()->SetGlobalHDRInfo(hdr);
        device()->SetFreezeOnOff(c.freeze);
        device()->SetBlackoutOnOff(c.blackout);
        push();
        EXPECT_EQ(m_group->GetOGHdr() & 0xFF, c.mode) << c.format;
        tagSOGRealTimeParam param = m_group->GetOGRealTimeParam();
        EXPECT_EQ(param.freeze, c.freeze ? 1 : 0);
        // Despite its name, the field is 1 while blackout is on.
        EXPECT_EQ(param.screenEnable, c.blackout ? 1 : 0);
    }
    device()->SetFreezeOnOff(false);
    device()->SetBlackoutOnOff(false);
}

TEST_F(ParamPushTest, OutputBitWidthAndGenlock)
{
    // The code sits above the low byte. 8 bit comes last, which also leaves the device at that
    // depth.
    for (auto [depth, code] : std::vector<std::pair<ENetworkBitDepth, int>>{
             {ENetworkBitDepth_10Bit, 1}, {ENetworkBitDepth_12Bit, 2}, {ENetworkBitDepth_8Bit, 0}}) {
        device()->SetVideoNetworkBitDepth(depth);
        push();
        EXPECT_EQ(basic()->GetVpMiscellaneous() >> 8, code);
    }

    struct Case {
        int32_t source;
        int slot;
        int boardType;
        int signalType;
        int index;
        uint8_t mode;
        uint8_t videoType;
    };
    // The mode is 2 minus the source. The video type depends on board and signal type together:
    // board 17 gives 32 for signal type 0 but 17 for signal type 4.
    const std::vector<Case> cases = {
        {0, 5, 45, 3, 2, 2, 36},  {1, 6, 96, 1, 0, 1, 35}, {2, 7, 16, 0, 1, 0, 17},
        {2, 8, 17, 0, 3, 0, 32},  {0, 9, 17, 4, 0, 2, 17}, {2, 10, 22, 0, 0, 0, 18},
        {1, 11, 21, 2, 0, 1, 33}, {1, 12, 19, 1, 0, 1, 17},
    };
    for (const auto& c : cases) {
        SGenlockSource genlock;
        genlock.source = c.source;
        genlock.signal.slotNum = c.slot;
        genlock.signal.boardType = c.boardType;
        genlock.signal.sameBoardIndex = 4;  // not carried
        genlock.signal.sourceIndex = c.index;
        genlock.signal.eSignalType = c.signalType;
        genlock.frameRate = 60.0;
        device()->SetGenlockSource(genlock);
        push();
        tagSVsyncInfo vsync = basic()->GetVsyncInfo();
        EXPECT_EQ(vsync.mode, c.mode) << c.slot;
        EXPECT_EQ(int{vsync.source.slot}, c.slot);
        EXPECT_EQ(vsync.source.boardType, c.boardType);
        EXPECT_EQ(vsync.source.reserved, 0);
        EXPECT_EQ(vsync.source.signalType, c.videoType) << c.slot;
        EXPECT_EQ(vsync.source.portIdx, c.index);
        // Although it is called an interval, the field carries the frame rate with a tiny offset,
        // not 1 / 60.
        EXPECT_FLOAT_EQ(float{vsync.frameInterval}, static_cast<float>(60.0 + static_cast<double>(0.000009f)));
    }
}

TEST_F(ParamPushTest, DeviceWidePushWithoutGroupInUse)
{
    // The list has one group, so index 1 finds none; the null entry below covers the other way to
    // have no group.
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 1;  // past the list
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit);
    push();
    EXPECT_EQ(basic()->GetVpMiscellaneous() >> 8, 2);
    CDeviceSimulator::m_helper.m_outputGroups = {nullptr};
    CDeviceSimulator::m_helper.m_curOutputGroupIdx = 0;
    // A different depth from the first push, so the value 1 cannot be left over from before.
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_10Bit);
    push();
    EXPECT_EQ(basic()->GetVpMiscellaneous() >> 8, 1);
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_8Bit);
}

}  // namespace

}  // namespace param_push_test
