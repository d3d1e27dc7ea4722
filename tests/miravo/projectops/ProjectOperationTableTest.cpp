// Every row of the input-signal, scaler, test-pattern, blackout and colour
// processing requests of main frame 5: the message parsed, the operation
// called and the answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "device/CDeviceBase.h"
#include "miravo/inputcolor/InputColorFixture.h"
#include "vprotocal/protobuf/ProjectOperate.Blackout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorMagic.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorReplace.pb.h"
#include "vprotocal/protobuf/ProjectOperate.DynamicGamut.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ProjectOperate.InputSignal.pb.h"
#include "vprotocal/protobuf/ProjectOperate.Scaler.pb.h"
#include "vprotocal/protobuf/ProjectOperate.TestPattern.pb.h"

namespace project_operation_table_test {

namespace {

using namespace inputcolortest;
using syncanswer::encoded;

namespace is = ProjectOperate::InputSignal;
namespace cr = ProjectOperate::ColorReplace;
namespace cm = ProjectOperate::ColorMagic;
namespace cc = ProjectOperate::ColorCurves;
namespace lut = ProjectOperate::C3DLUT;
namespace tp = ProjectOperate::TestPattern;
namespace gc = ProjectOperate::GlobalColor;
namespace dg = ProjectOperate::DynamicGamut;

// One request together with what must come of it. Rows are not independent: they run in table
// order against one device and leave their values behind. The two-part picture of (7,4) is refused
// and its check still finds "pic" from the row before it, and (7,6) then clears that picture.
// Moving, removing or inserting rows can therefore change what later checks see.
struct SOperationRow {
    // Selects the group of requests below main frame 5. The rows use 1 to 5, 7 to 9 and 20 for
    // real operations, while 6 appears only among the refused ones.
    uint8_t sub;
    // Selects the request within the sub frame. It is unsigned here, so the refused rows can also
    // carry 0x80 and 0xFF.
    uint8_t grand;
    // The serialized message as raw bytes. A payload written as a plain literal must not contain a
    // zero byte, because the string would end there.
    std::string payload;
    // The one operation-log line; empty when no operation runs.
    std::string operation;
    // What send has to return: 1, 0 or kNoAnswer. This is independent of the operation field. An
    // answer of 0 can still go with a call, as in (1,9) and (5,5), where the operation runs and
    // reports failure.
    int answer;
    // Shows that the row's own message was parsed.
    std::function<void(CDeviceBase&)> check;
};

// Fills the four fields that address an input. It is a template because the message types share
// only the setter names, not a base with those setters. The sub frame 1 rows call it before
// setting their own field, except (1,4), whose values are global and carry no input address.
template <class M>
void keys(M& m)
{
    // These four values and the mask from held() have to name the same input, since the message
    // writes through one and the check reads through the other. Change them together.
    m.set_slot_number(16);
    m.set_board_type(27);
    m.set_signal_index(0);
    m.set_signal_type(1);
}

// The checks call this inside their lambdas, so the mask is fetched when the row is checked and
// not while the table is being built.
SSignalMask held() { return heldMask(); }

// Builds the table in two parts: first the rows that run an operation, with the one refused
// picture import among them, then the generated rows for unknown grand frames. Payloads are
// encoded here, before the first request is sent.
std::vector<SOperationRow> rows()
{
    // Many messages carry scaled integers and the checks expect the real value, with a factor that
    // differs by field: frame rate 2997 becomes 29.97, hue 1800 becomes 180.0, white x 3000
    // becomes 0.3 and red x 64000 becomes 0.64. Where the check is nullptr, the operation's name
    // and the answer are the whole proof.
    std::vector<SOperationRow> table = {
        {1, 2, encoded<is::CSetSignalEDID>([](auto& m) { keys(m), m.set_framerate(2997); }), "SetSignalEDID", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetEDID(held()).frameRate, 29.97); }},
        {1, 3, encoded<is::CSetSignalFormat>([](auto& m) { keys(m), m.set_quanti_range(2); }), "SetSignalFormat", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetColorFormat(held()).eQuanRange, 2); }},
        {1, 4, encoded<is::CSetGlobalHDRInfo>([](auto& m) { m.set_pq_gain(250); }), "SetGlobalHDRInfo", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGlobalHDRInfo().dPQGain, 2.5); }},
        {1, 5, encoded<is::CSetSignalColorAdjust>([](auto& m) { keys(m), m.set_saturation(33); }),
         "SetSignalColorAdjust", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetColorAdjust(held()).iSaturation, 33); }},
        {1, 6, encoded<is::CSetSignalHightlight>([](auto& m) { keys(m), m.set_blue_hightlight(44); }),
         "SetSignalHightlight", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetColorHighlight(held()).blue, 44.0); }},
        {1, 7, encoded<is::CSetSignalShadow>([](auto& m) { keys(m), m.set_green_shadow(55); }), "SetSignalShadow", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetColorShadow(held()).green, 55.0); }},
        {1, 8, encoded<is::CSetSignalColorspace>([](auto& m) { keys(m), m.set_white_space_x(3000); }),
         "SetSignalColorspace", kNoAnswer,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorSpace(held()).whiteTargetX, 0.3); }},
        // The hardware model has no input boards here.
        {1, 9, encoded<is::CSetSignalBalance>([](auto& m) { keys(m), m.set_balance_value(9); }), "SetSignalBalance",
         0, [](CDeviceBase& d) { EXPECT_EQ(d.GetBalance(held()).iBalance, SBalance{}.iBalance); }},
        {1, 10, encoded<is::CSetSignalLowLatency>([](auto& m) { keys(m), m.set_benable(true); }),
         "SetSignalLowLatency", 1, [](CDeviceBase& d) { EXPECT_TRUE(d.GetSignalLowLatency(held())); }},
        {2, 1, encoded<cr::CSetColorRepalceEnable>([](auto& m) { m.set_is_enable(true); }), "SetColorRepalceEnable",
         1, [](CDeviceBase& d) { EXPECT_TRUE(d.IsColorReplaceOnOff()); }},
        {2, 2, encoded<cr::CSetOriTargetColor>([](auto& m) { m.set_target_blue(7); }), "SetOriTargetColor", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetOriTargetColor().target[2], 7); }},
        {2, 3, encoded<cr::CSetReplaceRule>([](auto& m) { m.set_brightness_tolerance(150); }), "SetReplaceRule", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorReplaceRule().dBrightnessTolerance, 1.5); }},
        {2, 4, encoded<cr::CSetColorReplaceShow>([](auto& m) { m.set_strength(25); }), "SetColorReplaceShow", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorReplaceShow().dStrength, 2.5); }},
        {3, 1, encoded<cm::CSetColorMagicEnable>([](auto& m) { m.set_is_enable(true); }), "SetColorMagicEnable", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetColorMagicOnOff()); }},
        {3, 2, encoded<cm::CSetColorHSV>([](auto& m) { m.set_color_type(11), m.set_hue(1800); }), "SetColorHSV", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorHSV(11).hue, 180.0); }},
        {3, 3, encoded<cm::CSetColorRGB>([](auto& m) { m.set_color_type(1), m.set_green(-20); }), "SetColorRGB", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorRGB(1).green, -2.0); }},
        {4, 1, encoded<cc::CSetColorCurvesEnable>([](auto& m) { m.set_is_enable(true); }), "SetColorCurvesEnable", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetColorCurvesOnOff()); }},
        {4, 2, encoded<cc::CSetCurCurvesType>([](auto& m) { m.set_curve_type(3); }), "SetCurCurvesType", kNoAnswer,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCurCurvesType(), 3); }},
        {4, 3, encoded<cc::CSetCurCurvesLock>([](auto& m) { m.set_is_locked(true); }), "SetCurCurvesLock", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetCurvesIsLock()); }},
        {4, 4,
         encoded<cc::CSetCurvesPosition>([](auto& m) {
             // The check reads the points back under ECurvesType_1, so this type decides where
             // they must arrive.
             m.set_curve_type(1);
             // The message owns the point that add_curve_points returns. 0.25 has an exact binary
             // form, which lets the check compare floats for equality.
             m.add_curve_points()->set_x(0.25);
         }),
         "SetCurvesPosition", kNoAnswer,
         [](CDeviceBase& d) {
             // A fatal assertion leaves only this lambda. It keeps the index below from running
             // past an empty list, and the loop goes on with the next row.
             ASSERT_EQ(d.GetCurvesPosition(ECurvesType_1).size(), 1u);
             EXPECT_EQ(d.GetCurvesPosition(ECurvesType_1)[0].x, 0.25f);
         }},
        {4, 5, encoded<cc::CSetCurvesTable>([](auto& m) { m.add_gray_scale(1); }), "SetCurvesTable", kNoAnswer,
         nullptr},
        {4, 6,
         encoded<cc::CSetReferencePosition>([](auto& m) {
             // The two points set different coordinates, so the check can tell both their order
             // and that x and y are not exchanged.
             m.add_curve_points()->set_x(2);
             m.add_curve_points()->set_y(3);
         }),
         "SetReferencesPosition", kNoAnswer,
         [](CDeviceBase& d) {
             // Held in a local so that the size check and both element reads look at one and the
             // same result.
             const SCurvePoints r = d.GetReferencePosition();
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].x, 2.0f);
             EXPECT_EQ(r[1].y, 3.0f);
         }},
        {5, 1, encoded<lut::CSet3DLUTEnable>([](auto& m) { m.set_is_enable(true); }), "Set3DLUTEnable", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.Get3DLUTOnOff()); }},
        {5, 2, encoded<lut::CClear3DLUTData>([](auto& m) { m.add_reserve(3); }), "Clear3DLUTData", 1, nullptr},
        {5, 3, encoded<lut::CSet3DLUTStrength>([](auto& m) { m.set_strength(-10); }), "Set3DLUTStrength", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetStrength(), -1.0); }},
        {5, 4, encoded<lut::CSet3DLUTFileInfo>([](auto& m) { m.set_title("t"); }), "Set3DLUTFileInfo", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.Get3DLUTTitle(), "t"); }},
        {5, 5, encoded<lut::CSet3DLUTTable>([](auto& m) { m.add_cube_pos_infos(); }), "Set3DLUTTable", 0, nullptr},
        {7, 1, encoded<tp::CSetTestpatternFormat>([](auto& m) { m.set_format(4); }), "SetTestpatternFormat", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetPictureInfo().iPictureFormat, 4); }},
        {7, 2, encoded<tp::CSetAdjustment>([](auto& m) { m.set_spacing(6); }), "SetAdjustment", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetTestAdjustment().iSpacing, 6); }},
        {7, 3, encoded<tp::CSetCustomColor>([](auto& m) { m.set_blue(9); }), "SetCustomColor", kNoAnswer,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomColor(), (SColor{0, 0, 9, 255})); }},
        {7, 4, encoded<tp::CImportPicture>([](auto& m) { m.add_file_datas("pic"); }), "ImportPicture", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), "pic"); }},
        {7, 4, encoded<tp::CImportPicture>([](auto& m) { m.add_file_datas("a"), m.add_file_datas("b"); }), "", 0,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), "pic"); }},
        {7, 5, "\x08\x01", "CaptureSignalAsPic", kNoAnswer, nullptr},
        {7, 6, "\x08\x01", "ClearCustomPicture", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetCustomPicture(), ""); }},
        {8, 1, encoded<ProjectOperate::Blackout::CSetBlackoutFadeTime>([](auto& m) { m.set_fade_time(15); }),
         "SetBlackoutFadeTime", 1, [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetBlackoutFadeTime(), 1.5); }},
        {9, 1, encoded<gc::CSetGlobalBrightness>([](auto& m) { m.set_brightness(77); }), "SetGlobalBrightness", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetBrightness(), 77); }},
        {9, 2, encoded<gc::CSetGlobalColorTemperature>([](auto& m) { m.set_color_temperature(5600); }),
         "SetGlobalColorTemperature", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetColorTemperature(), 5600); }},
        {9, 3, encoded<gc::CSetGamma>([](auto& m) { m.set_gamma(240); }), "SetGamma", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGamma(), 2.4); }},
        {9, 4, encoded<gc::CSetGlowmetry>([](auto& m) { m.set_is_pemra_bit(true); }), "SetGlowmetry", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetGlowmetry().bPEMRA_Bit); }},
        {9, 5, encoded<gc::CSetColorGain>([](auto& m) { m.set_blue_gain(250); }), "SetColorGain", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetGain().iBlueGain, 2.5); }},
        {9, 6, encoded<gc::CSetBrightnessAdjustType>([](auto& m) { m.set_override_percent(40); }),
         "SetBrightnessAdjustType", 1, [](CDeviceBase& d) { EXPECT_EQ(d.GetBrightnessAdjustType(), (SBrightAdjustType{0, 40})); }},
        {9, 7, encoded<gc::CSetGrayscaleOptimization>([](auto& m) { m.set_is_grayscale_optimization(true); }),
         "SetGrayscaleOptimization", 1, [](CDeviceBase& d) { EXPECT_TRUE(d.GetGrayscaleOptimization()); }},
        {9, 8, encoded<gc::CSetThermalEffectRemoval>([](auto& m) { m.set_custom_temperature(3050); }),
         "SetThermalEffectRemoval", 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetThermalEffectRemoval().dCustomTemperature, 30.5); }},
        {9, 9, encoded<gc::CSetPeakBrightness>([](auto& m) { m.set_peak_brightness(600); }), "SetPeakBrightness", 1,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetPeakBrightness(), (SPeakBrightness{false, 600})); }},
        {20, 1, encoded<dg::CSetDynamicEnable>([](auto& m) { m.set_is_enable(true); }), "SetDynaOnOff", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetDynaOnOff()); }},
        {20, 2, encoded<dg::CSetDynaColorSpace>([](auto& m) { m.set_red_space_x(64000); }), "SetDynaColorspace",
         kNoAnswer, [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetDynaColorSpace().redTargetX, 0.64); }},
        {20, 3, encoded<dg::CSetCustomColorGamut>([](auto& m) { m.set_rx(68000); }), "SetCustomColorGamut", kNoAnswer,
         [](CDeviceBase& d) { EXPECT_NEAR(d.GetCustomColorGamut().rx, 0.68, 1e-6); }},
        {20, 4, encoded<dg::CSetDynamicColorTemp>([](auto& m) { m.set_is_enable(true); }), "SetDynaColorTemp", 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.IsDynaColorTempAdjust()); }},
    };
    // Grand frames outside each sub frame's rows, and the scaler, whatever
    // its grand frame: op_result 0 and nothing parsed or called.
    const std::string valid = encoded<ProjectOperate::Scaler::CSetScalerEnable>([](auto& m) { m.set_is_enable(true); });
    // The values sit on the borders of the known ranges. Sub frame 1 has rows for 2 to 10, so 1
    // and 11 are its nearest misses, and 0x7F, 0x80 and 0xFF cover the point where a signed byte
    // turns negative (127, -128, -1). Adding an operation row means moving the matching border
    // here.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> outside = {
        {1, {0, 1, 11, 0x7F, 0x80, 0xFF}}, {2, {0, 5}}, {3, {0, 4}},      {4, {0, 7}},
        {5, {0, 6, 0xFF}},                 {6, {0, 1, 2, 3, 4, 5, 6}},     {7, {0, 7}},
        {8, {0, 2}},                       {9, {0, 10}},                   {20, {0, 5}},
    };
    for (const auto& [sub, grands] : outside) {
        for (uint8_t grand : grands) {
            // The payload is a well-formed message, so an answer of 0 cannot be put down to bytes
            // that fail to parse. The empty name demands that no operation is logged.
            table.push_back({sub, grand, valid, "", 0, nullptr});
        }
    }
    return table;
}

}  // namespace

// Sends the rows one after another and compares answer, operation log, 3D LUT log and device
// state. The comparisons in the loop do not abort, so one failing row still lets the others run,
// though rows that build on its state may then fail too.
TEST(ProjectOperationTable, EachRowParsesItsMessageCallsItsOperationAndAnswersItsWay)
{
    // Has to come before the first row, whose message and check both address the held input.
    holdInput();
    CDeviceBase& d = device();
    // Lives across the whole loop and keeps collecting, so its counts are meaningful only as
    // differences between two readings.
    LogCapture capture;
    for (const SOperationRow& row : rows()) {
        // The casts matter: a uint8_t streamed as it is would appear as a character and not as a
        // number.
        SCOPED_TRACE(testing::Message() << "(5," << int(row.sub) << "," << int(row.grand) << ")");
        // Marks the end of the log before the request, so that only names added by this row are
        // compared.
        const size_t before = operationLog().size();
        // Baseline for the difference taken below. A sub frame 5 row must add exactly one such
        // line, including the refused grand frames 0, 6 and 0xFF; other rows must add none.
        const size_t lutLines = capture.count("3d lut subType");
        EXPECT_EQ(send(row.sub, row.grand, row.payload), row.answer);
        const std::vector<std::string> names = operationsSince(before);
        if (row.operation.empty()) {
            EXPECT_EQ(names, std::vector<std::string>{});
        } else {
            // Comparing the whole list catches a second or repeated call as well as a missing or
            // wrong one.
            EXPECT_EQ(names, std::vector<std::string>{row.operation});
        }
        // Only the 3D LUT rows log their grand frame first, every one of them.
        EXPECT_EQ(capture.count("3d lut subType") - lutLines, row.sub == 5 ? 1u : 0u);
        // Calling an empty std::function throws, so rows without a check are skipped here.
        if (row.check) {
            row.check(d);
        }
    }
}

}  // namespace project_operation_table_test
