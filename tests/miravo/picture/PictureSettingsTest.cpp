#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/MD5.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/SyncAnswer.h"
#include "vprotocal/protobuf/ProjectOperate.Blackout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Scaler.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace picture_settings_test {

namespace {

const auto& g_pictureSettingsHome = TestHome::path();

namespace tp = ProjectOperate::TestPattern;
namespace gc = ProjectOperate::GlobalColor;

constexpr int kNoAnswer = -1;
constexpr size_t kStore = 8388608;  // 8 MiB: one byte more than the largest picture kept

CMiravoBase* base()
{
    (void)g_pictureSettingsHome;
    return CMiravoBase::getInstance();
}

CDeviceBase& device() { return *base()->getHelper()->getDeviceBase(); }

// The op_result of the one sync answer, or kNoAnswer.
int send(uint8_t sub, uint8_t grand, const std::string& payload)
{
    (void)base();
    std::vector<FrameWrapperPtr> answers = syncanswer::dispatch(5, sub, grand, 0x21, payload);
    if (answers.empty()) {
        return kNoAnswer;
    }
    EXPECT_EQ(std::vector<uint8_t>(answers.front()->data + 9, answers.front()->data + 14),
              (std::vector<uint8_t>{5, sub, grand, 0x21, 0}));
    const ResponseFrame::CSyncResponse sync = syncanswer::onlySync(answers, sub);
    // The ids travel as signed bytes.
    EXPECT_EQ(sync.original_op_grandframe(), static_cast<int8_t>(grand));
    return sync.op_result();
}

using syncanswer::encoded;

std::string pictures(const std::vector<std::string>& elements)
{
    return encoded<tp::CImportPicture>([&](tp::CImportPicture& m) {
        for (const std::string& e : elements) {
            m.add_file_datas(e);
        }
    });
}

std::string picture(size_t size, char fill) { return pictures({std::string(size, fill)}); }

std::string md5(const std::string& bytes) { return MD5(bytes).toStr(); }

const std::string kReserve = encoded<tp::CClearCustomPicture>([](auto& m) { m.add_reserve(1); });
const std::string kSmall(1000, 's');
const std::string kLargest(kStore - 1, 'L');

using syncanswer::SRow;

// In order: each row starts from what the rows before it left.
std::vector<SRow> rows()
{
    return {
        {"fade 25", 8, 1, encoded<ProjectOperate::Blackout::CSetBlackoutFadeTime>([](auto& m) { m.set_fade_time(25); }),
         1, [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetBlackoutFadeTime(), 2.5); }, true},
        {"fade -3", 8, 1, encoded<ProjectOperate::Blackout::CSetBlackoutFadeTime>([](auto& m) { m.set_fade_time(-3); }),
         1, [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetBlackoutFadeTime(), -0.3); }, true},
        {"fade empty payload", 8, 1, "", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetBlackoutFadeTime(), 0.0); }, true},
        {"fade under grand 2", 8, 2,
         encoded<ProjectOperate::Blackout::CSetBlackoutFadeTime>([](auto& m) { m.set_fade_time(5); }), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetBlackoutFadeTime(), 0.0); }, false},
        {"gamma 220", 9, 3, encoded<gc::CSetGamma>([](auto& m) { m.set_gamma(220); }), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGamma(), 2.2); }, true},
        // Parsing stops at the broken second field; the gamma before it is used.
        {"gamma cut short", 9, 3, std::string("\x08\x96\x01\x10", 4), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGamma(), 1.5); }, true},
        {"gains", 9, 5,
         encoded<gc::CSetColorGain>([](auto& m) {
             m.set_intensity_gain(10000);
             m.set_red_gain(10000);
             m.set_green_gain(5000);
             m.set_blue_gain(10000);
         }),
         1,
         [](CDeviceBase& d) {
             const SColorGain g = d.GetGain();
             EXPECT_DOUBLE_EQ(g.iIntensityGain, 100.0);
             EXPECT_DOUBLE_EQ(g.iRedGain, 100.0);
             EXPECT_DOUBLE_EQ(g.iGreenGain, 50.0);
             EXPECT_DOUBLE_EQ(g.iBlueGain, 100.0);
         },
         true},
        {"thermal removal", 9, 8,
         encoded<gc::CSetThermalEffectRemoval>([](auto& m) {
             m.set_is_thermal_removal(true);
             m.set_temperature_source(1);
             m.set_custom_temperature(4550);
         }),
         1,
         [](CDeviceBase& d) {
             const SThermalRemoval t = d.GetThermalEffectRemoval();
             EXPECT_TRUE(t.bThermalRemoval);
             EXPECT_EQ(t.iSource, 1);
             EXPECT_DOUBLE_EQ(t.dCustomTemperature, 45.5);
         },
         true},
        {"colour temperature, support true", 9, 2,
         encoded<gc::CSetGlobalColorTemperature>([](auto& m) {
             m.set_color_temperature(5000);
             m.set_color_temperature_enable(true);
             m.set_is_support_enable(true);
         }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetColorTemperature(), 5000);
             EXPECT_TRUE(d.GetColorTemperatureOnOff());
         },
         true},
        {"colour temperature, support false", 9, 2,
         encoded<gc::CSetGlobalColorTemperature>([](auto& m) {
             m.set_color_temperature(5000);
             m.set_color_temperature_enable(true);
         }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetColorTemperature(), 5000);
             EXPECT_TRUE(d.GetColorTemperatureOnOff());
         },
         false},
        {"only support enable", 9, 2, encoded<gc::CSetGlobalColorTemperature>([](auto& m) { m.set_is_support_enable(true); }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetColorTemperature(), 0);
             EXPECT_FALSE(d.GetColorTemperatureOnOff());
         },
         true},
        {"brightness 0 overdrive", 9, 1,
         encoded<gc::CSetGlobalBrightness>([](auto& m) { m.set_is_brightness_overdrive(true); }), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetBrightness(), 0);
             EXPECT_TRUE(d.GetBrightnessOverride());
         },
         true},
        {"glowmetry", 9, 4, encoded<gc::CSetGlowmetry>([](auto& m) { m.set_is_grayscale_refinement(true); }), 1,
         [](CDeviceBase& d) {
             EXPECT_FALSE(d.GetGlowmetry().bPEMRA_Bit);
             EXPECT_TRUE(d.GetGlowmetry().bGrayscaleRefinement);
         },
         true},
        {"adjust type", 9, 6,
         encoded<gc::CSetBrightnessAdjustType>([](auto& m) {
             m.set_brightnessadjusttype(2);
             m.set_override_percent(50);
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetBrightnessAdjustType(), (SBrightAdjustType{2, 50})); }, true},
        {"grayscale optimisation", 9, 7,
         encoded<gc::CSetGrayscaleOptimization>([](auto& m) { m.set_is_grayscale_optimization(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetGrayscaleOptimization()); }, true},
        {"peak brightness", 9, 9,
         encoded<gc::CSetPeakBrightness>([](auto& m) {
             m.set_is_peakbrightness_enable(true);
             m.set_peak_brightness(-12);
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetPeakBrightness(), (SPeakBrightness{true, -12})); }, true},
        {"global colour grand 10", 9, 10, encoded<gc::CSetGamma>([](auto& m) { m.set_gamma(300); }), 0,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGamma(), 1.5); }, false},
        {"global colour grand 0", 9, 0, encoded<gc::CSetGamma>([](auto& m) { m.set_gamma(300); }), 0, nullptr, false},
        {"format", 7, 1,
         encoded<tp::CSetTestpatternFormat>([](auto& m) {
             m.set_format(3);
             m.set_is_restrict_to(true);
         }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetPictureInfo().iPictureFormat, 3);
             EXPECT_TRUE(d.GetPictureInfo().bPictureRestriction);
         },
         true},
        {"adjustment", 7, 2,
         encoded<tp::CSetAdjustment>([](auto& m) {
             m.set_speed(50);
             m.set_spacing(8);
             m.set_gradient_stretch(2);
         }),
         1,
         [](CDeviceBase& d) {
             const STestAdjustment a = d.GetTestAdjustment();
             EXPECT_EQ(a.iSpeed, 50);
             EXPECT_EQ(a.iSpacing, 8);
             EXPECT_EQ(a.iGradientStretch, 2);
         },
         true},
        {"custom colour", 7, 3, encoded<tp::CSetCustomColor>([](auto& m) { m.set_red(1023); }), kNoAnswer,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomColor(), (SColor{1023, 0, 0, 255})); }, true},
        {"clear without picture", 7, 6, kReserve, 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetTestPatternPictureLength(), 0u);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), "");
         },
         false},
        {"picture 1000 bytes", 7, 4, pictures({kSmall}), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetCustomPicture(), kSmall);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), md5(kSmall));
         },
         true},
        {"two pictures", 7, 4, pictures({"ab", "cd"}), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), kSmall); }, false},
        {"no picture element", 7, 4, std::string("\x10\x01", 2), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), kSmall); }, false},
        {"picture message empty", 7, 4, "", 0, [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), kSmall); },
         false},
        {"largest picture", 7, 4, pictures({kLargest}), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetTestPatternPictureLength(), kStore - 1);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), md5(kLargest));
         },
         true},
        {"picture of 8 MiB", 7, 4, picture(kStore, 'x'), 0,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetTestPatternPictureLength(), kStore - 1);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), md5(kLargest));
         },
         false},
        {"picture over 8 MiB", 7, 4, picture(kStore + 4096, 'y'), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetTestPatternPictureMd5(), md5(kLargest)); }, false},
        {"empty picture element", 7, 4, pictures({""}), 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetTestPatternPictureLength(), 0u);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), "d41d8cd98f00b204e9800998ecf8427e");
         },
         true},
        {"picture again", 7, 4, pictures({kSmall}), 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetTestPatternPictureMd5(), md5(kSmall)); }, true},
        {"clear, empty payload", 7, 6, "", 1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetTestPatternPictureLength(), 0u);
             EXPECT_EQ(d.GetTestPatternPictureMd5(), "d41d8cd98f00b204e9800998ecf8427e");
         },
         true},
        {"capture", 7, 5, kReserve, kNoAnswer, nullptr, false},
        {"capture, empty payload", 7, 5, "", kNoAnswer, nullptr, false},
        {"test pattern grand 7", 7, 7, pictures({kSmall}), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetTestPatternPictureLength(), 0u); }, false},
        {"scaler enable false", 6, 1, encoded<ProjectOperate::Scaler::CSetScalerEnable>([](auto&) {}), 0,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetScalerOnOff()); }, false},
        {"scaler rect", 6, 2,
         encoded<ProjectOperate::Scaler::CSetViewportRect>([](auto& m) { m.set_width(7); }), 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetViewportRect(), (SDRect{0, 0, 1920, 1080})); }, false},
        {"scaler grand 200, no message", 6, 200, std::string("\xFF\xFF\xFF", 3), 0, nullptr, false},
    };
}

}  // namespace

TEST(PictureSettings, RequestsStoreScaledValuesAndMarkOnlyChanges)
{
    syncanswer::runRows(device(), rows(), send);
}

TEST(PictureSettings, OperationsWriteTheirLineOnTheOperationLog)
{
    CMiravoHelper* helper = base()->getHelper();
    EXPECT_TRUE(helper->SetBlackoutFadeTime(7));
    EXPECT_TRUE(helper->SetPeakBrightness(false, 8));
    int length = 3;
    EXPECT_TRUE(helper->CaptureSignalAsPic(nullptr, length));
    EXPECT_EQ(length, 3);
    std::ifstream in(helper->GetMiravoLog()->filePath());
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"CMiravoHelper/SetBlackoutFadeTime\n", "CMiravoHelper/SetPeakBrightness\n",
                             "CMiravoHelper/CaptureSignalAsPic\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST(PictureSettings, ScalerOperationsStoreInTheDeviceModel)
{
    CMiravoHelper* helper = base()->getHelper();
    CDeviceBase& d = device();
    d.IsProjectModify(true);
    EXPECT_TRUE(helper->SetScalerEnable(false));
    EXPECT_TRUE(helper->SetViewportRect(1, 2, 30, 40));
    EXPECT_TRUE(helper->SetViewportScalerMode(3));
    EXPECT_TRUE(helper->SetActiveAreaAspectRatio(4));
    EXPECT_TRUE(helper->SetActiveAreaRect(5, 6, 70, 80));
    EXPECT_FALSE(d.GetScalerOnOff());
    EXPECT_EQ(d.GetViewportRect(), (SDRect{1, 2, 30, 40}));
    EXPECT_EQ(d.GetViewportScalerMode(), 3);
    EXPECT_EQ(d.GetActiveAreaAspectRatio(), 4);
    EXPECT_EQ(d.GetActiveAreaRect(), (SDRect{5, 6, 70, 80}));
    EXPECT_TRUE(d.IsProjectModify(true));
    EXPECT_TRUE(helper->SetScalerEnable(false));
    EXPECT_FALSE(d.IsProjectModify(true));
    EXPECT_TRUE(helper->SetScalerEnable(true));
}

TEST(PictureSettings, RefusedPictureKeepsTheStoredOne)
{
    CMiravoHelper* helper = base()->getHelper();
    CDeviceBase& d = device();
    ASSERT_TRUE(helper->ImportPicture("abc", 3));
    EXPECT_FALSE(helper->ImportPicture("x", -1));
    EXPECT_FALSE(helper->ImportPicture(nullptr, 5));
    EXPECT_EQ(d.GetCustomPicture(), "abc");
    EXPECT_EQ(d.GetTestPatternPictureMd5(), md5("abc"));
}

}  // namespace picture_settings_test
