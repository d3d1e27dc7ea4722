// The start-up push beyond the group's brightness and screen state: input
// clips and layer windows, layers, 3D, colour, dynamic colour space,
// device-wide processing, preset scenes and the section that only the
// groups in use 0 and 1 get.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/Packed.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "device/CProcessorKind.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoTrans.h"

namespace param_push_sections_test {

namespace {

const auto& g_paramPushSectionsHome = TestHome::path();

// Hands out the one device that every test shares, so a setting made in one test is still there in
// the next unless something resets it.
CDeviceBase* device() { return CMiravoBase::getInstance()->getHelper()->getDeviceBase(); }
CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
CBasicData* basic() { return helper().getBasicData(); }

// Fields not set here, such as sameBoardIndex, keep the defaults of SSignalMask; the log line
// checked in LayersByZValue shows 0 for that one.
SSignalMask inputMask(int slot, int type, int index)
{
    SSignalMask m;
    m.slotNum = slot;
    m.boardType = type;
    m.sourceIndex = index;
    m.eSignalType = 0;
    return m;
}

// A device model whose viewport of every signal is the test's map.
class CViewportDevice : public CProcessorKind<PROCESSOR::ProcType_Kestin> {
public:
    CViewportDevice() : CProcessorKind(SUUID(), true) {}
    // The mask is ignored, so each signal gets the same windows and a test chooses the input
    // through the mask alone.
    void GetViewportShowRect(SSignalMask, std::map<int, SCropLayerInfo>& result) override { result = m_viewport; }
    bool GetViewportCropEnable(SSignalMask) override { return m_crop; }
    std::map<int, SCropLayerInfo> m_viewport;
    bool m_crop = true;
};

SCropLayerInfo cropAndShow(SDRect crop, SDRect show)
{
    SCropLayerInfo info;
    info.cropRect = crop;
    info.showRect = show;
    return info;
}

// Runs each test against one fresh output group and one input board in slot 2. The simulator's own
// groups are set aside meanwhile, so group results start from defaults while device settings carry
// over.
class PushSections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        m_groups = helper().m_outputGroups;
        m_groupIdx = helper().m_curOutputGroupIdx;
        m_group = std::make_shared<COutputGroup>();
        helper().m_outputGroups = {m_group};
        helper().m_curOutputGroupIdx = 0;
        // Old boards go first, so that slot 2 holds just the board made next. Its two entries are
        // the inputs the tests address as source index 0 and 1; slot 3 stays empty.
        removeInputBoards();
        makeInputBoard(2, 17, {{0x10, 0, 17}, {0x10, 0, 17}});
    }
    void TearDown() override
    {
        removeInputBoards();
        // Layers and 3D settings live in the shared device, not in the group, so putting the saved
        // groups back would not undo them.
        device()->ClearAllSignalLayer();
        device()->Set3DInfo(S3DInfo{});
        helper().m_outputGroups = m_groups;
        helper().m_curOutputGroupIdx = m_groupIdx;
    }
    // Builds a new CMiravoTrans for each push, so no state held in that object passes from one
    // push to the next. Results are then read from m_group, basic() or the input's video source.
    void push()
    {
        CMiravoTrans trans(device());
        trans.SetParamInfoToProcessor();
    }
    // Gives null when the board has no such port. Callers dereference the result directly, so they
    // must pass 0 or 1, the inputs that SetUp creates.
    static CVideoSource* source(uint8_t index)
    {
        auto port = CDeviceSimulator::getInstance()->getInputPortSimulator(2, 17, index, 1);
        return port != nullptr ? port->getVideoSource() : nullptr;
    }

    // Shared with the simulator's list, so a test reads through this pointer what the push wrote
    // to the group in use.
    std::shared_ptr<COutputGroup> m_group;
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_groupIdx = 0;
};

// ---- Input clips and layer windows ----

TEST_F(PushSections, EmptyViewportLogsOnlyItsSize)
{
    // The map is left empty: the port exists but has no window to show, which gives false and one
    // log line.
    CViewportDevice own;
    CMiravoTrans trans(&own);
    SUUID layer;
    LogCapture log;
    EXPECT_FALSE(trans.CalcInputClipAndLayerInfo(inputMask(2, 17, 0), layer));
    EXPECT_EQ(log.count("CalcInputClipAndLayerInfo list.size = 0,slotNum = 2,boardType = 17, eSignalType = 0, "
                        "sourceIndex = 0"),
              1u);
    // Counting the bare function name as well proves that the line with the size is the only one
    // written.
    EXPECT_EQ(log.count("CalcInputClipAndLayerInfo"), 1u);
    // No input port: nothing at all.
    EXPECT_FALSE(trans.CalcInputClipAndLayerInfo(inputMask(3, 17, 0), layer));
    EXPECT_EQ(log.count("CalcInputClipAndLayerInfo"), 1u);
}

TEST_F(PushSections, HigherLayerLeavesItsCropAsClipZero)
{
    CViewportDevice own;
    own.m_viewport[0] = cropAndShow({1, 2, 300, 400}, {10, 20, 30, 40});
    // Both windows belong to the same call, and the crop of the higher key ends up in clip 0. The
    // width 70000 is chosen to exceed 16 bits.
    own.m_viewport[1] = cropAndShow({5, 6, 70000, 80}, {50, 60, 70, 80});
    CMiravoTrans trans(&own);
    SUUID layer;
    EXPECT_TRUE(trans.CalcInputClipAndLayerInfo(inputMask(2, 17, 1), layer));
    const std::vector<tagSOGLayerInfoData> layers = m_group->GetOGLayersInfo();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].info.flag, 8);
    // The layer position comes from the show rectangle (10), not from the crop rectangle (1).
    EXPECT_EQ(layers[0].info.x, 10u);
    EXPECT_EQ(layers[1].info.width, 70u);
    EXPECT_EQ(layers[1].restore.height, 80u);
    const tagSVibVideoMultiClips clips = source(1)->GetVideoMultiClips();
    ASSERT_FALSE(clips.clips.empty());
    EXPECT_EQ(clips.clips[0].x, 5);
    // The clip width keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(clips.clips[0].width, 70000 % 65536);
    EXPECT_EQ(clips.clips[0].enable, 1);
    // One layer's windows and crop again change nothing.
    own.m_viewport.erase(0);
    // Only key 1 is left, with the crop and window already applied, so the result is false
    // although a window exists. False therefore covers "nothing changed" as well as "nothing to
    // show".
    EXPECT_FALSE(trans.CalcInputClipAndLayerInfo(inputMask(2, 17, 1), layer));
}

TEST_F(PushSections, FrameMultiplexingEntries)
{
    SFrameMultiplexing frames;
    // Frame type 5 arrives as content 0, while type 2 in the next entry arrives unchanged.
    frames.items[0].eFrameType = 5;
    frames.items[1].eFrameType = 2;
    frames.items[1].iOffsetX = 7;
    frames.items[1].iOffsetY = 9;
    frames.items[1].color = {255, 0, 16, 255};
    ASSERT_TRUE(device()->SetFrameMultiplexing(frames));
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_8Bit);
    push();
    const tagSFreqMultInfo info = basic()->GetFreqMultInfo();
    // Packed fields may be unaligned and the EXPECT macros take references, so the value is copied
    // out first.
    EXPECT_EQ(copyOf(info.content[0]), 0);
    EXPECT_EQ(copyOf(info.content[1]), 2);
    EXPECT_EQ(copyOf(info.coordinate[1].x), 7u);
    EXPECT_EQ(copyOf(info.coordinate[1].y), 9u);
    // Colour components are scaled by 16 on the way: 255 becomes 4080 and 16 becomes 256.
    EXPECT_EQ(copyOf(info.rgb[1].r), 255 * 16);
    EXPECT_EQ(copyOf(info.rgb[1].b), 16 * 16);
    // The device outlives the test, so the default entries are put back by hand.
    device()->SetFrameMultiplexing(SFrameMultiplexing{});
}

// ---- Section 1 and 2 ----

TEST_F(PushSections, InputSignalRecords)
{
    std::vector<SInputSignal> inputs(1);
    inputs[0].mask = inputMask(2, 17, 1);
    // The rate travels in hundredths: 59.94 becomes 5994.
    inputs[0].edid.frameRate = 59.94;
    inputs[0].edid.width = 3840;
    inputs[0].edid.bitDepth = 3;
    // In this order the values come out as black level, contrast, hue and saturation. Hue is
    // scaled by 1024 and the other three by 100, so -2 gives -2048 and 120 gives 12000.
    inputs[0].colorAdjust = {50, 120, -2, 80};
    inputs[0].colorFormat = {2, 1};
    inputs[0].balance.iBalance = 6;
    // 65537 is one more than 16 bits can hold as a multiple of 65536, so the clip width read back
    // below is 1.
    inputs[0].viewportRect = {1, 2, 65537, 4};
    ASSERT_TRUE(device()->SetInputSignalInfos(inputs));
    push();
    CVideoSource* s = source(1);
    const tagSVibVideoEDID edid = s->getVideoEDID();
    EXPECT_EQ(edid.rate, 5994);
    EXPECT_EQ(edid.width, 3840);
    EXPECT_EQ(edid.mode, 0x102);
    const tagSVibVideoColorAdjust adjust = s->getVideoColorAdjust();
    EXPECT_EQ(adjust.hue, -2 * 1024);
    EXPECT_EQ(adjust.saturation, 8000);
    EXPECT_EQ(adjust.contrast, 12000);
    EXPECT_EQ(adjust.blackLevel, 5000);
    EXPECT_EQ(s->GetVideoMultiClips().clips.at(0).width, 1);
    // Only the low byte is compared, as that is where the balance value sits.
    EXPECT_EQ(s->getVideoBlance() & 0xFF, 6u);
}

TEST_F(PushSections, LayersByZValue)
{
    struct Case {
        std::vector<int> z;  // in list order
        std::vector<uint8_t> sources;  // layer i shows input source...
    };
    // z 1 and 0: layer 0 from the second; 0 and 2: the group refuses index 2;
    // 0 and 0: the later one only.
    const std::vector<Case> cases = {{{1, 0}, {1, 0}}, {{0, 2}, {0}}, {{0, 0}, {1}}};
    // Both inputs are registered once, before the loop; the cases differ only in the layers placed
    // on top of them.
    std::vector<SInputSignal> inputs(2);
    inputs[0].mask = inputMask(2, 17, 0);
    inputs[1].mask = inputMask(2, 17, 1);
    ASSERT_TRUE(device()->SetInputSignalInfos(inputs));
    for (const Case& c : cases) {
        // Layer ids repeat from case to case (0x10, then 0x20), so the layers of the previous case
        // have to go before new ones are added.
        device()->ClearAllSignalLayer();
        for (size_t i = 0; i < c.z.size(); ++i) {
            SSignalLayer layer;
            layer.id.data1 = static_cast<uint32_t>(0x10 * (i + 1));
            layer.mask = inputMask(2, 17, static_cast<int>(i));
            layer.zValue = c.z[i];
            ASSERT_TRUE(device()->AddSignalLayer(layer.id, layer));
        }
        LogCapture log;
        push();
        const std::vector<tagSOGLayerInfoData> layers = m_group->GetOGLayersInfo();
        // All cases use the same group. The first leaves two layers and the second expects one, so
        // a push must replace the list and not add to it.
        ASSERT_EQ(layers.size(), c.sources.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(layers[i].video.videoIdx, c.sources[i]) << i;
            EXPECT_EQ(layers[i].video.slot, 2);
        }
        // Index 0 in the log is the first layer in list order with its raw z value: the first case
        // logs zValue = 1 here, although that layer ends up second in the group.
        EXPECT_EQ(log.count("layerVects idx = 0,slotNum = 2,boardType = 17,signalIndex = 0,signalType = 0,"
                            "sameBoardIndex = 0,zValue = " + std::to_string(c.z[0])),
                  1u);
    }
}

TEST_F(PushSections, ThreeDOrderDelayAndInputs)
{
    struct Case {
        int ms;
        int us;
        int ns;
        bool leftPriority;
        uint32_t delay;
        uint8_t left;
    };
    // The delay is the sum in nanoseconds divided by 8, with the fraction dropped: 1 ms and 4 ns
    // give 1000004 / 8 = 125000. For -9 ns the result is -1, so it truncates towards zero. 3000 ms
    // is 3000000000 ns, already beyond 32 bits before the division, and 20000 ms would give
    // 2500000000, which is held at the int32 limit; negative delays are held at the lower limit
    // and compared as their unsigned bit pattern.
    const std::vector<Case> cases = {
        {1, 0, 4, true, 125000, 0},
        {3000, 0, 0, false, 375000000, 1},
        {20000, 0, 0, false, static_cast<uint32_t>(std::numeric_limits<int32_t>::max()), 1},
        {-20000, 0, 0, false, static_cast<uint32_t>(std::numeric_limits<int32_t>::min()), 1},
        {0, 0, -9, false, static_cast<uint32_t>(-1), 1},
    };
    for (const Case& c : cases) {
        S3DInfo info;
        info.eType = 1;
        info.Single.bLeftPriority = c.leftPriority;
        info.Single.iMsDelay = c.ms;
        info.Single.iUsDelay = c.us;
        info.Single.iNsDelay = c.ns;
        // Single and double 3D receive the same delay, so one expected value checks both
        // conversions.
        info.Double.iMsDelay = c.ms;
        info.Double.iUsDelay = c.us;
        info.Double.iNsDelay = c.ns;
        ASSERT_TRUE(device()->Set3DInfo(info));
        push();
        const tagSOG3DInfo got = m_group->GetOG3DInfo();
        EXPECT_EQ(copyOf(got.enable), 1);
        EXPECT_EQ(copyOf(got.single.order.delayTime), c.delay) << c.ms << " ms " << c.ns << " ns";
        // The field is 0 when the left eye has priority and 1 when it has not.
        EXPECT_EQ(copyOf(got.single.order.left), c.left);
        EXPECT_EQ(copyOf(got.doubleOrder.delayTime), c.delay);
        // No double 3D set: one entry, its right eye of the zero mask has the fallback video type.
        ASSERT_EQ(got.doubleInputs.size(), 1u);
        EXPECT_EQ(got.doubleInputs[0].bytes[sizeof(tagSOG3DMode) + 4], 17);
    }
}

TEST_F(PushSections, GammaBrightnessAndGains)
{
    device()->SetBrightness(2000);  // 5000 of 4000 nits without a parameter in use
    device()->SetBrightnessAdjustType({0, 100});
    // With the optimisation off the value is 1.0; with it on it is the brightness ratio, 2000 /
    // 4000 = 0.5.
    for (auto [on, gamma] : std::vector<std::pair<bool, float>>{{false, 1.0F}, {true, 0.5F}}) {
        device()->SetGrayscaleOptimization(on);
        push();
        EXPECT_FLOAT_EQ(basic()->GetGammaBirght(), gamma) << on;
    }
    device()->SetGrayscaleOptimization(false);
    SColorGain gain;
    // Gains are sent in hundredths and cut, not rounded: 0.995 gives 99.5 and arrives as 99.
    gain.iRedGain = 0.995;
    gain.iGreenGain = 50.5;
    gain.iIntensityGain = 100;
    device()->SetGain(gain);
    push();
    EXPECT_EQ(copyOf(m_group->GetOGColorTemperature().r), 99);
    EXPECT_EQ(copyOf(m_group->GetOGColorTemperature().g), 5050);
    EXPECT_EQ(m_group->GetOGBrightGain(), 10000);
    device()->SetGain(SColorGain{});
}

TEST_F(PushSections, WhiteOfTheDynamicColourSpace)
{
    struct Case {
        double temperature;
        float x;
        float y;
        size_t warnings;
    };
    // Kept whole, because each case alters a copy and the shared device needs the original back at
    // the end.
    const SInputColorSpace saved = device()->GetDynaColorSpace();
    // One temperature lies above the accepted range and one below; both fall back to the D65 point
    // with one warning each.
    for (const Case& c : std::vector<Case>{{30000, 0.3127F, 0.3290F, 1}, {500, 0.3127F, 0.3290F, 1}}) {
        SInputColorSpace dyna = saved;
        dyna.enWhitePointType = 2;
        dyna.colorTemperature = c.temperature;
        device()->SetDynaColorSpace(dyna);
        // A new capture for each case makes the count belong to a single push.
        LogCapture log;
        push();
        const tagSOGCustomOutputColorSpace white = m_group->GetOGpreciseColorManagement().customOutputColorSpace;
        EXPECT_FLOAT_EQ(white.whiteX, c.x) << c.temperature;
        EXPECT_FLOAT_EQ(white.whiteY, c.y);
        EXPECT_EQ(log.count("is outside 1000 to 25000 K, white D65"), c.warnings);
    }
    // In range the point comes from the temperature.
    SInputColorSpace dyna = saved;
    dyna.enWhitePointType = 2;
    dyna.colorTemperature = 3000;
    // A decoy: if the push took this target instead of the temperature, x would be 0.1 and the
    // check for more than 0.4 would fail.
    dyna.whiteTargetX = 0.1;
    device()->SetDynaColorSpace(dyna);
    push();
    EXPECT_GT(copyOf(m_group->GetOGpreciseColorManagement().customOutputColorSpace.whiteX), 0.4F);
    device()->SetDynaColorSpace(saved);
}

// ---- Sections 3 and 4 ----

TEST_F(PushSections, FrameRateMultiplication)
{
    struct Case {
        SFrameMultiInfo info;
        uint8_t enable;
        uint8_t mode;
        uint8_t multiple;
        uint8_t remapping;
    };
    // The multiple sent is the second number less one, so 3 arrives as 2. Mode 2 with a factor of
    // 1 leaves the enable at 0, and mode 3 switches on remapping in place of the enable.
    const std::vector<Case> cases = {
        {{2, 1, 2}, 0, 1, 0, 0}, {{2, 3, 2}, 1, 1, 2, 0}, {{1, 2, 3}, 1, 0, 1, 0}, {{3, 2, 3}, 0, 0, 1, 1}};
    // From the default on, every case differs from the one before it.
    device()->SetFramerateMultiplication(SFrameMultiInfo{});
    for (const Case& c : cases) {
        ASSERT_TRUE(device()->SetFramerateMultiplication(c.info)) << c.info.FramerateMultiMode;
        push();
        const tagSFreqMultInfo got = basic()->GetFreqMultInfo();
        EXPECT_EQ(copyOf(got.enable), c.enable) << c.info.FramerateMultiMode;
        EXPECT_EQ(copyOf(got.mode), c.mode) << c.info.FramerateMultiMode;
        EXPECT_EQ(copyOf(got.multiple), c.multiple) << c.info.FramerateMultiMode;
        EXPECT_EQ(copyOf(got.frameRemappingEnable), c.remapping) << c.info.FramerateMultiMode;
        EXPECT_EQ(copyOf(got.frameRemappingMultiple), c.info.FramerateMultiplication - 1);
    }
    // Mode 5 keeps the enables and still sets the multiples.
    device()->SetFramerateMultiplication({5, 4, 4});
    push();
    EXPECT_EQ(copyOf(basic()->GetFreqMultInfo().frameRemappingEnable), 1);
    EXPECT_EQ(copyOf(basic()->GetFreqMultInfo().multiple), 3);
    device()->SetFramerateMultiplication(SFrameMultiInfo{});
}

TEST_F(PushSections, CurvesGoToTheirHardwareChannel)
{
    // The middle point lies off the straight line, so the 0.25 read back can only come from this
    // curve.
    SCurvePoints points{{0.0F, 0.0F}, {0.5F, 0.25F}, {1.0F, 1.0F}};
    ASSERT_TRUE(device()->SetCurvesPosition(static_cast<ECurvesType>(0), points));
    push();
    const tagSDeviceColorCurve curve = helper().GetDeviceColorCurve();
    // Curve type 0 lands in channel 3, not in channel 0. The size is asserted first because the
    // next line indexes the points.
    ASSERT_EQ(curve.channels[3].points.size(), 3u);
    EXPECT_DOUBLE_EQ(curve.channels[3].points[1].y, 0.25);
    EXPECT_NE(curve.channels[0].points.size(), 3u);
    device()->SetCurvesPosition(static_cast<ECurvesType>(0), {{0.0F, 0.0F}, {1.0F, 1.0F}});
}

TEST_F(PushSections, PresetScenesGenlockMultipleAndDelay)
{
    SPresetConfig three;
    three.bValid = true;
    // Longer than the 64 bytes that are compared below, to show that the name is cut.
    three.sName = std::string(70, 'n');
    SPresetConfig seven;
    seven.bValid = true;
    seven.sName = "ab";
    ASSERT_TRUE(device()->SetPresetConfig(3, three));
    ASSERT_TRUE(device()->SetPresetConfig(7, seven));
    // The multiple is sent less one in 8 bits, so 0 wraps to 255.
    device()->SetGenLockFrameMulti(0);
    push();
    const tagSPresetSceneCnt count = m_group->GetPresetSceneCnt();
    EXPECT_EQ(copyOf(count.lastId), 0);
    ASSERT_EQ(count.list.size(), 2u);
    // The list holds just the valid presets, packed together, so the preset number is in id and
    // not in the list position.
    EXPECT_EQ(copyOf(count.list[0].id), 3);
    EXPECT_EQ(copyOf(count.list[0].valid), 1);
    EXPECT_EQ(copyOf(count.list[1].id), 7);
    SPresetSceneName name;
    m_group->getPresetSceneInfoByPresetIdx(3).GetPresetSceneName(name);
    // A full name leaves no room for a terminator in those 64 bytes, so the length is given
    // explicitly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.name), 64), std::string(64, 'n'));
    m_group->getPresetSceneInfoByPresetIdx(7).GetPresetSceneName(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.name), 3), std::string("ab\0", 3));
    EXPECT_EQ(basic()->getGenLockFrameMulti(), 255);
    device()->SetPresetConfig(3, SPresetConfig{});
    device()->SetPresetConfig(7, SPresetConfig{});
    device()->SetGenLockFrameMulti(1);
}

TEST_F(PushSections, GroupInUseTwoSkipsTheLastSection)
{
    helper().m_outputGroups = {m_group, std::make_shared<COutputGroup>(), std::make_shared<COutputGroup>()};
    helper().m_curOutputGroupIdx = 2;
    device()->SetGenLockFrameMulti(6);
    // A marker value: had the last section run, the device's 6 would have replaced it with 5.
    basic()->setGenLockFrameMulti(9);
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit);
    push();
    EXPECT_EQ(basic()->getGenLockFrameMulti(), 9);
    EXPECT_EQ(basic()->GetVpMiscellaneous() >> 8, 2);  // section 3 still ran
    helper().m_curOutputGroupIdx = 1;
    push();
    // With group 1 in use the section runs and 6 arrives as 5, which shows that the group index
    // alone made the difference.
    EXPECT_EQ(basic()->getGenLockFrameMulti(), 5);
    device()->SetVideoNetworkBitDepth(ENetworkBitDepth_8Bit);
    device()->SetGenLockFrameMulti(1);
}

}  // namespace

}  // namespace param_push_sections_test
