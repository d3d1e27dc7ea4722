#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hardware/CDeviceSimulator.h"
#include "hardware/InputPortSupport.h"

namespace device_colour_state_test {

namespace {

CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }

// Sets the VP word's bit-width byte and its layout bit.
void setVpWord(uint16_t word)
{
    CBasicData* basic = helper().getBasicData();
    basic->SetOutputBitWidth(static_cast<uint8_t>(word >> 8));
    basic->EnableLayout(static_cast<uint8_t>(word & 1));
    ASSERT_EQ(basic->GetVpMiscellaneous(), word);
}

uint16_t le16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

class DeviceColourState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_board = inputBoardWithPorts(2, 17, 2);
        setVpWord(0x0001);
    }
    CVideoSource* first() { return sourceOf(m_board, 0); }
    CVideoSource* second() { return sourceOf(m_board, 1); }
    std::shared_ptr<CInputBoardSimulator> m_board;
};

TEST_F(DeviceColourState, CurveBitWidthFollowsTheVpWord)
{
    struct Case {
        uint16_t word;
        uint8_t width;
    };
    // 0x0301 keeps the width before it.
    const Case cases[] = {{0x0001, 8}, {0x0101, 10}, {0x0201, 12}, {0x0301, 12}, {0x0001, 8}};
    for (const Case& c : cases) {
        setVpWord(c.word);
        EXPECT_TRUE(helper().SetColorCurveEnable(true));
        EXPECT_EQ(helper().GetDeviceColorCurve().bitWidth, c.width) << c.word;
        for (CVideoSource* source : {first(), second()}) {
            EXPECT_EQ(+source->GetVibVideoColorCurve().enable, 1);
            EXPECT_EQ(source->GetVibVideoColorCurve().bitWidth, c.width) << c.word;
        }
    }
    EXPECT_TRUE(helper().SetColorCurveEnable(false));
    EXPECT_EQ(+first()->GetVibVideoColorCurve().enable, 0);
}

TEST_F(DeviceColourState, CurveTableLimitsAndBlocks)
{
    EXPECT_TRUE(helper().SetColorCurveTable(1, std::vector<int32_t>(4096, 7)));
    EXPECT_EQ(helper().GetDeviceColorCurve().channels[1].table.size(), 4096u);
    EXPECT_EQ(le16(first()->GetVibVideoColorCurve().tables[1][15] + 1020), 7);

    EXPECT_FALSE(helper().SetColorCurveTable(2, std::vector<int32_t>(4097, 1)));
    EXPECT_FALSE(helper().SetColorCurveTable(2, {}));
    EXPECT_FALSE(helper().SetColorCurveTable(4, {1}));
    EXPECT_FALSE(helper().SetColorCurveTable(-1, {1}));
    EXPECT_TRUE(helper().GetDeviceColorCurve().channels[2].table.empty());

    std::vector<int32_t> ten;
    for (int32_t i = 0; i < 10; ++i) {
        ten.push_back(0x01020300 + i);
    }
    ten[9] = -2;
    EXPECT_TRUE(helper().SetColorCurveTable(1, ten));
    const tagSVibVideoColorCurve curve = second()->GetVibVideoColorCurve();
    for (size_t i = 0; i < 10; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, curve.tables[1][0] + 4 * i, 4);
        EXPECT_EQ(word, static_cast<uint32_t>(ten[i])) << i;
    }
    // The 4096 words before are gone: everything after the ten is zero.
    for (size_t b = 40; b < kColorCurvePieceSize; ++b) {
        ASSERT_EQ(+curve.tables[1][0][b], 0) << b;
    }
    for (size_t piece = 1; piece < kColorCurvePieces; ++piece) {
        for (size_t b = 0; b < kColorCurvePieceSize; ++b) {
            ASSERT_EQ(+curve.tables[1][piece][b], 0) << piece;
        }
    }

    EXPECT_TRUE(helper().SetColorCurvePosition(3, {{0.5, 0.25}}));
    EXPECT_FALSE(helper().SetColorCurvePosition(4, {{0.5, 0.25}}));
    EXPECT_EQ(helper().GetDeviceColorCurve().channels[3].points, (std::vector<SRkPoint>{{0.5, 0.25}}));
}

TEST_F(DeviceColourState, LutSettingsStoreOnlyChanges)
{
    EXPECT_FALSE(helper().SetDevice3DLUTStrength(1000));  // the default
    EXPECT_TRUE(helper().SetDevice3DLUTStrength(600));
    EXPECT_EQ(+first()->GetVibVideo3DLutParam().strength, 600);
    EXPECT_FALSE(helper().SetDevice3DLUTStrength(600));

    EXPECT_FALSE(helper().SetDevice3DLUTEanble(false));
    EXPECT_TRUE(helper().SetDevice3DLUTEanble(true));
    EXPECT_EQ(+second()->GetVibVideo3DLutParam().enable, 1);
    EXPECT_EQ(+second()->GetVibVideo3DLutParam().bitWidth, 0);

    EXPECT_TRUE(helper().SetDevice3DLUTFileInfo("warm.cube", "/a"));
    EXPECT_FALSE(helper().SetDevice3DLUTFileInfo("warm.cube", "/a"));
    // A new path with the same name hands the name on again.
    first()->SetVibVideo3DLUTFileName(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(helper().SetDevice3DLUTFileInfo("warm.cube", "/b"));
    EXPECT_STREQ(reinterpret_cast<const char*>(first()->GetVibVideo3DLutParam().fileName), "warm.cube");
    EXPECT_EQ(helper().GetDevice3DLUTParam().filePath, "/b");
}

TEST_F(DeviceColourState, LutTableWordsAndChunks)
{
    std::vector<S3DLUTPoint> points(kDevice3DLUTPoints);
    points[0] = {0.5F, 0.25F, 1.0F};
    points[153] = {0.0F, 0.0F, 1.0F / 255.0F};   // first point of chunk 1
    points[4912] = {1.0F, 0.0F, 0.0F};           // last point, in the short chunk 32
    points[4911] = {0.0F, 63.97F / 255.0F, 0.0F};  // a fraction that rounds up to a whole step
    EXPECT_TRUE(helper().SetDevice3DLUTTable(points.data()));
    EXPECT_FALSE(helper().SetDevice3DLUTTable(nullptr));
    const tagSVibVideo3DLutParam lut = second()->GetVibVideo3DLutParam();
    // Third component first.
    EXPECT_EQ(le16(lut.coordinates[0] + 0), 0x0FF0);
    EXPECT_EQ(le16(lut.coordinates[0] + 2), 0x03FC);
    EXPECT_EQ(le16(lut.coordinates[0] + 4), 0x07F8);
    EXPECT_EQ(le16(lut.coordinates[1] + 0), 0x0010);
    // Chunk 32 holds 17 points: 4896 .. 4912.
    EXPECT_EQ(le16(lut.coordinates[32] + 96 + 4), 0x0FF0);
    EXPECT_EQ(le16(lut.coordinates[32] + 90 + 2), 0x0400);
    for (size_t b = 102; b < kLutBlockSize; ++b) {
        ASSERT_EQ(+lut.coordinates[32][b], 0) << b;
    }
    EXPECT_FLOAT_EQ(helper().GetDevice3DLUTParam().points[4912].red, 1.0F);

    // 10-bit output scales by 1023.
    setVpWord(0x0101);
    EXPECT_TRUE(helper().SetDevice3DLUTTable(points.data()));
    EXPECT_EQ(le16(first()->GetVibVideo3DLutParam().coordinates[32] + 96 + 4), 0x3FF0);
}

TEST_F(DeviceColourState, ColourMagicEntries)
{
    EXPECT_TRUE(helper().SetColorMagicEnable(true));
    EXPECT_FALSE(helper().SetColorMagicEnable(true));
    tagSVibVideo14DirectionColorAdjust magic = first()->GetVibVideo14DirectionColorAdjust();
    EXPECT_EQ(+magic.enable, 1);
    EXPECT_EQ(+magic.sLimit, 250);
    EXPECT_EQ(+magic.gamma, 10);

    EXPECT_TRUE(helper().SetColorRGB(5, 1, 2, 3));  // any entry but 0 is entry 1
    EXPECT_FALSE(helper().SetColorRGB(1, 1, 2, 3));
    EXPECT_TRUE(helper().SetColorRGB(0, 9, 0, 0));
    EXPECT_TRUE(helper().SetColorHSV(11, -1, 0x12345, 4));
    EXPECT_FALSE(helper().SetColorHSV(11, -1, 0x12345, 4));
    EXPECT_FALSE(helper().SetColorHSV(12, 1, 1, 1));
    EXPECT_FALSE(helper().SetColorHSV(-1, 1, 1, 1));
    const tagSVibVideo14DirectionColorAdjust adjust = second()->GetVibVideo14DirectionColorAdjust();
    const uint8_t* bytes = adjust.variable.bytes;
    const std::vector<uint16_t> expected = {9, 0, 0, 1, 2, 3};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(le16(bytes + 2 * i), expected[i]) << i;
    }
    EXPECT_EQ(le16(bytes + 12 + 6 * 11), 0xFFFF);
    EXPECT_EQ(le16(bytes + 12 + 6 * 11 + 2), 0x2345);
    EXPECT_EQ(le16(bytes + 12 + 6 * 11 + 4), 4);
    EXPECT_EQ(+helper().GetDeviceColorMagic().hsv[11].saturation, 0x12345);
}

// Without any present input board the setters still store and answer.
TEST(DeviceColourStateAlone, SettersStoreWithoutBoards)
{
    CDeviceSimulatorHelper alone;
    EXPECT_TRUE(alone.SetColorHSV(0, 1, 2, 3));
    EXPECT_TRUE(alone.SetDevice3DLUTStrength(10));
    EXPECT_TRUE(alone.SetColorCurveTable(0, {5}));
    EXPECT_EQ(+alone.GetDeviceColorMagic().hsv[0].value, 3);
    EXPECT_EQ(+alone.GetDevice3DLUTParam().strength, 10u);
    EXPECT_EQ(alone.GetDeviceColorCurve().channels[0].table, std::vector<int32_t>{5});
}

}  // namespace

}  // namespace device_colour_state_test
