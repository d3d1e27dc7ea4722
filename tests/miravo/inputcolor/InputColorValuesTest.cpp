#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "device/C3DLUT.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/fpga/NetportBatchSupport.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "miravo/inputcolor/InputColorFixture.h"
#include "vprotocal/protobuf/ProjectOperate.C3DLUT.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorCurves.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorMagic.pb.h"
#include "vprotocal/protobuf/ProjectOperate.ColorReplace.pb.h"
#include "vprotocal/protobuf/ProjectOperate.InputSignal.pb.h"

namespace input_color_values_test {

namespace {

using namespace inputcolortest;
using syncanswer::encoded;
using syncanswer::SRow;

namespace is = ProjectOperate::InputSignal;
namespace cr = ProjectOperate::ColorReplace;
namespace cm = ProjectOperate::ColorMagic;
namespace cc = ProjectOperate::ColorCurves;
namespace lut = ProjectOperate::C3DLUT;

// The five keys of the held input, or of one with a different value at `off`.
template <class M>
void keys(M& m, int off = -1)
{
    m.set_slot_number(off == 0 ? 17 : 16);
    m.set_board_type(27);
    m.set_same_board_index(off == 2 ? 1 : 0);
    m.set_signal_index(0);
    m.set_signal_type(off == 4 ? 2 : 1);
}

SSignalMask held() { return heldMask(); }

std::string edid(int off, int frameRate, int selectIndex)
{
    return encoded<is::CSetSignalEDID>([&](auto& m) {
        keys(m, off);
        m.set_edid_select_index(selectIndex);
        m.set_width(1920);
        m.set_height(1080);
        m.set_framerate(frameRate);
        m.set_select_item(2);
        m.set_bit_depth(3);
    });
}

std::string hsv(int index, int hue, int saturation, int value)
{
    return encoded<cm::CSetColorHSV>([&](auto& m) {
        m.set_color_type(index);
        m.set_hue(hue);
        m.set_saturation(saturation);
        m.set_value(value);
    });
}

std::string rgb(int index, int red, int green, int blue)
{
    return encoded<cm::CSetColorRGB>([&](auto& m) {
        m.set_color_type(index);
        m.set_red(red);
        m.set_green(green);
        m.set_blue(blue);
    });
}

template <class M>
std::string withPoints(const std::vector<SRkPoint>& points, int curveType = -1)
{
    return encoded<M>([&](M& m) {
        if constexpr (std::is_same_v<M, cc::CSetCurvesPosition>) {
            m.set_curve_type(curveType);
        }
        for (const SRkPoint& p : points) {
            auto* point = m.add_curve_points();
            point->set_x(p.x);
            point->set_y(p.y);
        }
    });
}

SCurvePoints floats(const std::vector<std::pair<float, float>>& points)
{
    SCurvePoints out;
    for (const auto& [x, y] : points) {
        out.push_back(SPointF{x, y});
    }
    return out;
}

void expectPoints(const SCurvePoints& got, const SCurvePoints& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
    }
}

std::string cube(size_t count, int red, int green = 0, int blue = 0)
{
    return encoded<lut::CSet3DLUTTable>([&](auto& m) {
        for (size_t i = 0; i < count; ++i) {
            auto* e = m.add_cube_pos_infos();
            e->set_red_pos(red);
            e->set_green_pos(green);
            e->set_blue_pos(blue);
        }
    });
}

void expectMagic(CDeviceBase& d, int changed, SColorMagicHSV want)
{
    for (int i = 0; i < 12; ++i) {
        const SColorMagicHSV got = d.GetColorHSV(i);
        const SColorMagicHSV expected = i == changed ? want : SColorMagicHSV{};
        EXPECT_DOUBLE_EQ(got.hue, expected.hue) << i;
        EXPECT_DOUBLE_EQ(got.saturation, expected.saturation) << i;
        EXPECT_DOUBLE_EQ(got.value, expected.value) << i;
    }
}

// In order: each row starts from what the rows before it left.
std::vector<SRow> rows()
{
    const SCurvePoints defaultReference = floats({{5, 243}, {243, 5}});
    return {
        {"edid 5994", 1, 2, edid(-1, 5994, 0), 1,
         [](CDeviceBase& d) {
             const SSignalEDID e = d.GetEDID(held());
             EXPECT_DOUBLE_EQ(e.frameRate, 59.94);
             EXPECT_EQ(e.width, 1920);
             EXPECT_EQ(e.SelectIndex, 2);
             EXPECT_EQ(e.bitDepth, 3);
         },
         true},
        {"edid_select_index alone differs", 1, 2, edid(-1, 5994, 7), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetEDID(held()).frameRate, 59.94); }, false},
        {"edid for another slot", 1, 2, edid(0, 6000, 0), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetEDID(held()).frameRate, 59.94); }, false},
        {"edid, same_board_index 1", 1, 2, edid(2, 6000, 0), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetEDID(held()).frameRate, 59.94); }, false},
        {"edid, other signal type", 1, 2, edid(4, 6000, 0), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetEDID(held()).frameRate, 59.94); }, false},
        {"format", 1, 3,
         encoded<is::CSetSignalFormat>([](auto& m) {
             keys(m);
             m.set_color_format(2);
             m.set_quanti_range(-1);
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetColorFormat(held()), (SColorFormat{2, -1})); }, true},
        {"hdr pq gain 150", 1, 4,
         encoded<is::CSetGlobalHDRInfo>([](auto& m) {
             m.set_hdr_format(2);
             m.set_pqmaxcll_value(4000);
             m.set_pq_gain(150);
             m.set_is_hlg_hdr_dynamic_c(true);
         }),
         1,
         [](CDeviceBase& d) {
             const SGlobalHDRInfo h = d.GetGlobalHDRInfo();
             EXPECT_EQ(h.eHDRFormat, 2);
             EXPECT_EQ(h.iPQMaxCLLOverrideValue, 4000);
             EXPECT_DOUBLE_EQ(h.dPQGain, 1.5);
             EXPECT_TRUE(h.bHLGHDRDynamicCalibration);
         },
         true},
        {"hdr all zero resets the record", 1, 4, "", 1,
         [](CDeviceBase& d) {
             const SGlobalHDRInfo h = d.GetGlobalHDRInfo();
             EXPECT_EQ(h.eHDRFormat, 0);
             EXPECT_EQ(h.iPQMaxCLLOverrideValue, 0);
             EXPECT_EQ(h.dPQGain, 0.0);
             EXPECT_FALSE(h.bHLGHDRDynamicCalibration);
         },
         true},
        {"colour adjust", 1, 5,
         encoded<is::CSetSignalColorAdjust>([](auto& m) {
             keys(m);
             m.set_blacklevel(90);
             m.set_contrast(110);
             m.set_hue(-5);
             m.set_saturation(70);
         }),
         1, [](CDeviceBase& d) { EXPECT_EQ(d.GetColorAdjust(held()), (SColorAdjust{90, 110, -5, 70})); }, true},
        {"highlight", 1, 6,
         encoded<is::CSetSignalHightlight>([](auto& m) {
             keys(m);
             m.set_red_hightlight(80);
             m.set_green_hightlight(-3);
             m.set_blue_hightlight(250);
         }),
         1,
         [](CDeviceBase& d) {
             const SColorHighlight h = d.GetColorHighlight(held());
             EXPECT_EQ(h.red, 80.0);
             EXPECT_EQ(h.green, -3.0);
             EXPECT_EQ(h.blue, 250.0);
         },
         true},
        {"shadow", 1, 7,
         encoded<is::CSetSignalShadow>([](auto& m) {
             keys(m);
             m.set_red_shadow(1);
             m.set_green_shadow(2);
             m.set_blue_shadow(3);
         }),
         1,
         [](CDeviceBase& d) {
             const SColorShadow s = d.GetColorShadow(held());
             EXPECT_EQ(s.red, 1.0);
             EXPECT_EQ(s.green, 2.0);
             EXPECT_EQ(s.blue, 3.0);
         },
         true},
        {"colour space, no answer", 1, 8,
         encoded<is::CSetSignalColorspace>([](auto& m) {
             keys(m);
             m.set_global_space_select(7);
             m.set_red_space_select(1);
             m.set_red_space_x(6400);
             m.set_red_space_y(3300);
             m.set_green_space_select(2);
             m.set_green_space_x(3000);
             m.set_green_space_y(6000);
             m.set_blue_space_select(3);
             m.set_blue_space_x(1500);
             m.set_blue_space_y(600);
             m.set_white_space_select(4);
             m.set_white_space_x(3127);
             m.set_white_space_y(3290);
         }),
         kNoAnswer,
         [](CDeviceBase& d) {
             const SInputColorSpace s = d.GetColorSpace(held());
             EXPECT_EQ((std::vector<int>{s.enQuickSet, s.enRedColorSpace, s.enGreenColorSpace, s.enBlueColorSpace,
                                         s.enWhitePointType}),
                       (std::vector<int>{7, 1, 2, 3, 4}));
             EXPECT_DOUBLE_EQ(s.redTargetX, 0.64);
             EXPECT_DOUBLE_EQ(s.redTargetY, 0.33);
             EXPECT_DOUBLE_EQ(s.greenTargetX, 0.3);
             EXPECT_DOUBLE_EQ(s.greenTargetY, 0.6);
             EXPECT_DOUBLE_EQ(s.blueTargetX, 0.15);
             EXPECT_DOUBLE_EQ(s.blueTargetY, 0.06);
             EXPECT_DOUBLE_EQ(s.whiteTargetX, 0.3127);
             EXPECT_DOUBLE_EQ(s.whiteTargetY, 0.329);
             EXPECT_EQ(s.colorTemperature, 6500.0);
             EXPECT_FALSE(s.bHDMInfoframe);
         },
         true},
        {"low latency", 1, 10,
         encoded<is::CSetSignalLowLatency>([](auto& m) {
             keys(m);
             m.set_benable(true);
         }),
         1, [](CDeviceBase& d) { EXPECT_TRUE(d.GetSignalLowLatency(held())); }, true},
        {"replace on", 2, 1, encoded<cr::CSetColorRepalceEnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.IsColorReplaceOnOff()); }, true},
        {"replace off, empty payload", 2, 1, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.IsColorReplaceOnOff()); },
         true},
        {"original and target", 2, 2,
         encoded<cr::CSetOriTargetColor>([](auto& m) {
             m.set_orginal_red(1);
             m.set_orginal_green(2);
             m.set_orginal_blue(3);
             m.set_target_red(4);
             m.set_target_green(5);
             m.set_target_blue(-6);
         }),
         1,
         [](CDeviceBase& d) {
             SOriTargetColor want;
             want.original[0] = 1;
             want.original[1] = 2;
             want.original[2] = 3;
             want.target[0] = 4;
             want.target[1] = 5;
             want.target[2] = -6;
             EXPECT_EQ(d.GetOriTargetColor(), want);
         },
         true},
        {"rule 50 25", 2, 3,
         encoded<cr::CSetReplaceRule>([](auto& m) {
             m.set_color_tolerance(50);
             m.set_brightness_tolerance(25);
             m.set_is_apply_to_saturation(true);
         }),
         1,
         [](CDeviceBase& d) {
             const SReplaceRule r = d.GetColorReplaceRule();
             EXPECT_DOUBLE_EQ(r.dColorTolerance, 0.5);
             EXPECT_DOUBLE_EQ(r.dBrightnessTolerance, 0.25);
             EXPECT_FALSE(r.bApplyToHue);
             EXPECT_TRUE(r.bApplyToSaturation);
             EXPECT_FALSE(r.bApplyToBrightness);
         },
         true},
        {"show softness 35", 2, 4,
         encoded<cr::CSetColorReplaceShow>([](auto& m) {
             m.set_softness(35);
             m.set_strength(1000);
             m.set_method(9);
             m.set_is_skin_tone_protection(true);
         }),
         1,
         [](CDeviceBase& d) {
             const SReplaceShow s = d.GetColorReplaceShow();
             EXPECT_DOUBLE_EQ(s.dSoftness, 3.5);
             EXPECT_DOUBLE_EQ(s.dStrength, 100.0);
             EXPECT_FALSE(s.bViewMatte);
             EXPECT_EQ(s.eMethod, 9);
             EXPECT_TRUE(s.bSkinToneProtection);
         },
         true},
        {"magic on", 3, 1, encoded<cm::CSetColorMagicEnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetColorMagicOnOff()); }, true},
        {"magic off, empty payload", 3, 1, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.GetColorMagicOnOff()); },
         true},
        {"hsv entry 4", 3, 2, hsv(4, -125, 300, 0), 1,
         [](CDeviceBase& d) { expectMagic(d, 4, SColorMagicHSV{-12.5, 30.0, 0.0}); }, true},
        {"hsv entry 12 names none", 3, 2, hsv(12, 10, 10, 10), 1,
         [](CDeviceBase& d) { expectMagic(d, 4, SColorMagicHSV{-12.5, 30.0, 0.0}); }, false},
        {"hsv entry -1 names none", 3, 2, hsv(-1, 10, 10, 10), 1,
         [](CDeviceBase& d) { expectMagic(d, 4, SColorMagicHSV{-12.5, 30.0, 0.0}); }, false},
        {"rgb entry 1", 3, 3, rgb(1, 15, 25, 35), 1,
         [](CDeviceBase& d) {
             const SColorMagicRGB c = d.GetColorRGB(1);
             EXPECT_DOUBLE_EQ(c.red, 1.5);
             EXPECT_DOUBLE_EQ(c.green, 2.5);
             EXPECT_DOUBLE_EQ(c.blue, 3.5);
             EXPECT_DOUBLE_EQ(d.GetColorRGB(0).red, 0.0);
         },
         true},
        {"rgb entry 2 names none", 3, 3, rgb(2, 1, 1, 1), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetColorRGB(1).red, 1.5); }, false},
        {"curves on", 4, 1, encoded<cc::CSetColorCurvesEnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetColorCurvesOnOff()); }, true},
        {"curves off, empty payload", 4, 1, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.GetColorCurvesOnOff()); },
         true},
        {"curve type 9", 4, 2, encoded<cc::CSetCurCurvesType>([](auto& m) { m.set_curve_type(9); }), kNoAnswer,
         [](CDeviceBase& d) { EXPECT_EQ(d.GetCurCurvesType(), 9); }, true},
        {"curves locked", 4, 3, encoded<cc::CSetCurCurvesLock>([](auto& m) { m.set_is_locked(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetCurvesIsLock()); }, true},
        {"curves unlocked, empty payload", 4, 3, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.GetCurvesIsLock()); },
         true},
        {"curve 2, three points", 4, 4,
         withPoints<cc::CSetCurvesPosition>({{0.1, 0.9}, {0.5, 0.25}, {1, 0}}, 2), kNoAnswer,
         [](CDeviceBase& d) {
             expectPoints(d.GetCurvesPosition(ECurvesType_2),
                          floats({{static_cast<float>(0.1), static_cast<float>(0.9)}, {0.5f, 0.25f}, {1.0f, 0.0f}}));
             for (ECurvesType other : {ECurvesType_0, ECurvesType_1, ECurvesType_3}) {
                 expectPoints(d.GetCurvesPosition(other), floats({{0, 1}, {1, 0}}));
             }
         },
         true, true},
        {"curve 7 stores nothing", 4, 4, withPoints<cc::CSetCurvesPosition>({{0.3, 0.3}}, 7), kNoAnswer,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.GetCurvesPosition(ECurvesType_2).size(), 3u);
             expectPoints(d.GetCurvesPosition(ECurvesType_3), floats({{0, 1}, {1, 0}}));
         },
         true, true},
        {"curve 1 emptied", 4, 4, withPoints<cc::CSetCurvesPosition>({}, 1), kNoAnswer,
         [](CDeviceBase& d) { EXPECT_TRUE(d.GetCurvesPosition(ECurvesType_1).empty()); }, true, true},
        {"curve table of 256 is only logged", 4, 5,
         encoded<cc::CSetCurvesTable>([](auto& m) {
             m.set_curve_type(1);
             for (int i = 0; i < 256; ++i) {
                 m.add_gray_scale(i);
             }
         }),
         kNoAnswer, [](CDeviceBase& d) { EXPECT_TRUE(d.GetCurvesPosition(ECurvesType_1).empty()); }, false},
        {"reference of two points", 4, 6, withPoints<cc::CSetReferencePosition>({{10, 200}, {200, 10}}), kNoAnswer,
         [](CDeviceBase& d) { expectPoints(d.GetReferencePosition(), floats({{10, 200}, {200, 10}})); }, true, true},
        {"reference of one point", 4, 6, withPoints<cc::CSetReferencePosition>({{7, 7}}), kNoAnswer,
         [=](CDeviceBase& d) { expectPoints(d.GetReferencePosition(), defaultReference); }, true, true},
        {"reference of two again", 4, 6, withPoints<cc::CSetReferencePosition>({{1, 2}, {3, 4}}), kNoAnswer,
         [](CDeviceBase& d) { expectPoints(d.GetReferencePosition(), floats({{1, 2}, {3, 4}})); }, true, true},
        {"reference of three points", 4, 6, withPoints<cc::CSetReferencePosition>({{1, 2}, {3, 4}, {5, 6}}),
         kNoAnswer, [=](CDeviceBase& d) { expectPoints(d.GetReferencePosition(), defaultReference); }, true, true},
        {"lut on", 5, 1, encoded<lut::CSet3DLUTEnable>([](auto& m) { m.set_is_enable(true); }), 1,
         [](CDeviceBase& d) { EXPECT_TRUE(d.Get3DLUTOnOff()); }, true},
        {"lut off, empty payload", 5, 1, "", 1, [](CDeviceBase& d) { EXPECT_FALSE(d.Get3DLUTOnOff()); }, true},
        {"strength 75", 5, 3, encoded<lut::CSet3DLUTStrength>([](auto& m) { m.set_strength(75); }), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetStrength(), 7.5); }, true},
        {"strength 1500", 5, 3, encoded<lut::CSet3DLUTStrength>([](auto& m) { m.set_strength(1500); }), 1,
         [](CDeviceBase& d) { EXPECT_DOUBLE_EQ(d.GetStrength(), 150.0); }, true},
        {"file info", 5, 4,
         encoded<lut::CSet3DLUTFileInfo>([](auto& m) {
             m.set_file_name("warm.cube");
             m.set_title("Warm");
         }),
         1,
         [](CDeviceBase& d) {
             EXPECT_EQ(d.Get3DLUTFileName(), "warm.cube");
             EXPECT_EQ(d.Get3DLUTTitle(), "Warm");
         },
         true},
        {"clear, one reserve", 5, 2, encoded<lut::CClear3DLUTData>([](auto& m) { m.add_reserve(1); }), 1,
         [](CDeviceBase& d) {
             EXPECT_DOUBLE_EQ(d.GetStrength(), 150.0);
             EXPECT_EQ(d.Get3DLUTTitle(), "Warm");
         },
         false},
        {"clear, no reserve", 5, 2, "", 1, nullptr, false},
    };
}

struct InputColorRequests : ::testing::Test {
    void SetUp() override { holdInput(); }
};

}  // namespace

TEST_F(InputColorRequests, StoreScaledValuesAndMarkOnlyChanges)
{
    syncanswer::runRows(device(), rows(), [](uint8_t sub, uint8_t grand, const std::string& payload) {
        return send(sub, grand, payload);
    });
}

TEST(InputColorOperations, WordToFloatKeepsFractionAndSign)
{
    CMiravoHelper* helper = base()->getHelper();
    const struct {
        int word;
        int fracBits;
        float value;
    } cases[] = {
        {0x0FFF0, 4, 4095.0f}, {0x18, 4, 1.5f}, {0x1234F, 4, 4660.9375f}, {-1, 4, -1.0625f},
        {8, 4, 0.5f},          {-32, 4, -2.0f}, {5, 0, 5.0f},             {0x7FFFFFFF, 4, 134217727.9375f},
    };
    const size_t before = operationLog().size();
    for (const auto& c : cases) {
        EXPECT_EQ(helper->SetWordToFloat(c.word, 12, c.fracBits), c.value) << c.word;
    }
    const std::vector<std::string> names = operationsSince(before);
    EXPECT_EQ(names, std::vector<std::string>(std::size(cases), "SetWordToFloat"));
}

TEST(InputColorOperations, LutTableOfExactly4913EntriesIsScaledByTheBitDepth)
{
    CDeviceBase& d = device();
    LogCapture capture;
    const ENetworkBitDepth depth = d.GetVideoNetworkBitDepth();
    const auto table = [&] { return d.Get3DLUTData(); };

    d.SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit);
    size_t before = operationLog().size();
    EXPECT_EQ(send(5, 5, cube(4913, 0x0FFF0, 8, -1)), 1);
    const std::vector<std::string> names = operationsSince(before);
    ASSERT_EQ(names.size(), 14740u);
    EXPECT_EQ(names.front(), "Set3DLUTTable");
    EXPECT_EQ(std::count(names.begin(), names.end(), "SetWordToFloat"), 14739);
    for (const S3DLUTPoint& p : table()) {
        ASSERT_EQ(p.red, 1.0f);
        ASSERT_EQ(p.green, 0.5f / 4095.0f);
        ASSERT_EQ(p.blue, -1.0625f / 4095.0f);
    }
    EXPECT_EQ(capture.count(std::string("3d lut subType") + '\x05'), 1u);

    for (size_t count : {4912u, 4914u, 0u}) {
        SCOPED_TRACE(count);
        before = operationLog().size();
        EXPECT_EQ(send(5, 5, cube(count, 0)), 0);
        EXPECT_EQ(operationsSince(before), std::vector<std::string>{"Set3DLUTTable"});
        EXPECT_EQ(table().front().red, 1.0f);
    }

    // The depth in force when the table arrives decides the scale.
    const struct {
        ENetworkBitDepth depth;
        int code;
    } depths[] = {{ENetworkBitDepth_8Bit, 4080}, {ENetworkBitDepth_10Bit, 16368}, {ENetworkBitDepth_12Bit, 65520}};
    for (const auto& c : depths) {
        d.SetVideoNetworkBitDepth(c.depth);
        EXPECT_EQ(send(5, 5, cube(4913, c.code, c.code / 2, 0)), 1);
        EXPECT_EQ(table()[4912].red, 1.0f) << c.depth;
        EXPECT_EQ(table()[0].blue, 0.0f);
    }
    d.SetVideoNetworkBitDepth(ENetworkBitDepth_8Bit);
    EXPECT_EQ(send(5, 5, cube(4913, 2040)), 1);
    const float at8 = table()[0].red;
    d.SetVideoNetworkBitDepth(ENetworkBitDepth_10Bit);
    EXPECT_EQ(send(5, 5, cube(4913, 2040)), 1);
    EXPECT_FLOAT_EQ(at8 / table()[0].red, 1023.0f / 255.0f);
    d.SetVideoNetworkBitDepth(depth);
}

TEST(InputColorOperations, EveryLutRequestLogsItsGrandFrameAsACharacter)
{
    LogCapture capture;
    EXPECT_EQ(send(5, 'A', "\x08\x01"), 0);
    EXPECT_EQ(send(5, 0, "\x08\x01"), 0);
    EXPECT_EQ(send(5, 6, "\x08\x01"), 0);
    EXPECT_EQ(send(5, 3, "\x08\x0A"), 1);
    EXPECT_EQ(capture.count("3d lut subTypeA"), 1u);
    EXPECT_EQ(capture.count(std::string("3d lut subType") + '\x03'), 1u);
    EXPECT_EQ(capture.count("3d lut subType"), 4u);
    EXPECT_EQ(capture.count("3d lut subType6"), 0u);
}

TEST(InputColorOperations, BalanceIsStoredOnlyWhenTheHardwareHasThePort)
{
    holdInput();
    CDeviceBase& d = device();
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    const auto balance = [](int value, int slot, int boardType, int index) {
        return encoded<is::CSetSignalBalance>([&](auto& m) {
            keys(m);
            m.set_slot_number(slot);
            m.set_board_type(boardType);
            m.set_signal_index(index);
            m.set_balance_value(value);
            m.set_de_emphasis(4);
            m.set_output_swing(5);
        });
    };
    ASSERT_EQ(model->getInputBoardSimulator(16, 27, 1), nullptr);
    FrameRecorder recorder;
    d.IsProjectModify(true);
    EXPECT_EQ(send(1, 9, balance(12, 16, 27, 0)), 0);
    EXPECT_EQ(d.GetBalance(held()), SBalance{});
    EXPECT_FALSE(d.IsProjectModify(true));
    EXPECT_EQ(recorder.total(), 0u);

    auto* board = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(16, 27, EBoardSet_VideoInputBoard, 1).get());
    ASSERT_NE(board, nullptr);
    board->CreateInputPortSimulator(0x11, 0, 0, 0);
    // Keys past the hardware model's field widths find no port.
    for (const auto& [slot, type, index] : {std::tuple{16 + 65536, 27, 0}, std::tuple{16, 27 + 256, 0},
                                             std::tuple{16, 27, 256}, std::tuple{16, 255, 0}, std::tuple{16, 27, 1}}) {
        EXPECT_EQ(send(1, 9, balance(12, slot, type, index)), 0) << slot << " " << type << " " << index;
    }
    EXPECT_EQ(recorder.total(), 0u);
    EXPECT_EQ(send(1, 9, balance(12, 16, 27, 0)), 1);
    EXPECT_EQ(d.GetBalance(held()), (SBalance{12, 4, 5}));
    EXPECT_TRUE(d.IsProjectModify(true));
    // The board's one chip gets the port's balance, de-emphasis and swing 3.
    const auto frames = recorder.by("setBalance");
    ASSERT_EQ(frames.size(), 1u);
    const Bytes payload = payloadOf(frames[0]);
    EXPECT_EQ(payload.at(16), 0x2e);
    EXPECT_EQ(Bytes(payload.begin() + 21, payload.begin() + 24), (Bytes{12, 3, 3}));
    // A port the hardware has but an input the device model lacks: 1, nothing stored.
    EXPECT_EQ(send(1, 9,
                   encoded<is::CSetSignalBalance>([](auto& m) {
                       keys(m, 4);
                       m.set_balance_value(20);
                   })),
              1);
    EXPECT_EQ(d.GetBalance(held()), (SBalance{12, 4, 5}));
    EXPECT_EQ(model->DeleteSubBoardSimulator(16, 0), 1);
}

TEST(InputColorOperations, ColourSpaceReachesTheSourceAndItsMatrices)
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    auto* board = dynamic_cast<CInputBoardSimulator*>(
        model->createSubBoardSimulator(17, 27, EBoardSet_VideoInputBoard, 1).get());
    ASSERT_NE(board, nullptr);
    board->CreateInputPortSimulator(0x11, 0, 0, 0);
    FrameRecorder recorder;
    EXPECT_EQ(send(1, 8,
                   encoded<is::CSetSignalColorspace>([](auto& m) {
                       keys(m, 0);
                       m.set_global_space_select(1);
                       m.set_red_space_x(6400);
                       m.set_white_space_y(3290);
                       m.set_is_hdmi_coverspace(true);
                   })),
              kNoAnswer);
    CVideoSource* source = board->getInputPortSimulator(0)->getVideoSource();
    EXPECT_EQ(source->GetVideoColorSpace(), 1);
    EXPECT_EQ(source->GetVideoColorSpaceRcvInfoFrame(), 1);
    EXPECT_FLOAT_EQ(source->GetVideoCustomColorSpace().redX, 0.64F);
    EXPECT_FLOAT_EQ(source->GetVideoCustomColorSpace().whiteY, 0.329F);
    // The port's two colour-space matrices.
    const auto frames = recorder.by("setColorSpaceConversionCoefficient");
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& w : frames) {
        EXPECT_EQ(payloadOf(w).at(16), 0x4a);
        EXPECT_EQ(w->slot, 17);
    }
    EXPECT_EQ(model->DeleteSubBoardSimulator(17, 0), 1);
}

}  // namespace input_color_values_test
