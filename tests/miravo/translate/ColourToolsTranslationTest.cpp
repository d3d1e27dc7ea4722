// Device-wide input colour tools through the translator.
#include <gtest/gtest.h>

#include "device/CColorMagic.h"
#include "miravo/translate/TranslateChassis.h"

namespace {

using translate::TranslateChassis;

class ColourToolsTranslation : public TranslateChassis {};

TEST_F(ColourToolsTranslation, HsvIndexRange)
{
    device().SetColorHSV(static_cast<E12ColorMagic>(11), {12.5, 30.0, -4.0});
    EXPECT_TRUE(trans().SetColorHSV(11));
    EXPECT_FALSE(payloadsOf(0x91).empty());
    EXPECT_EQ(tokens().find("0x96"), std::string::npos);
    clearSent();
    EXPECT_TRUE(trans().SetColorHSV(11));
    EXPECT_TRUE(nothingQueued());
    for (int index : {12, -1}) {
        EXPECT_FALSE(trans().SetColorHSV(index)) << index;
    }
    for (int index : {2, -1}) {
        EXPECT_FALSE(trans().SetColorRGB(index)) << index;
    }
    EXPECT_TRUE(nothingQueued());
}

TEST_F(ColourToolsTranslation, CurvesSendOnlyOnChangeAndPointsNever)
{
    for (bool on : {true, true}) {
        EXPECT_TRUE(trans().SetColorCurvesEnable(on));
    }
    const std::vector<Bytes> params = payloadsOf(0x96);
    ASSERT_FALSE(params.empty());
    for (const Bytes& p : params) {
        EXPECT_EQ(p.at(33), 1);
        EXPECT_EQ(p.at(36), 1);
    }
    clearSent();
    EXPECT_TRUE(trans().SetCurvesPosition(1, {{0.0, 0.0}, {0.5, 0.7}, {1.0, 1.0}}));
    EXPECT_FALSE(trans().SetCurvesPosition(4, {{0.0, 0.0}}));
    EXPECT_TRUE(nothingQueued());

    struct Case {
        int type;
        bool result;
        uint8_t channelByte;
    };
    int fill = 1;
    for (const Case& c : {Case{0, true, 4}, Case{-1, true, 1}, Case{2, true, 2}, Case{4, false, 0}}) {
        clearSent();
        EXPECT_EQ(trans().SetCurvesTable(c.type, std::vector<int32_t>(1024, fill++)), c.result) << c.type;
        const std::vector<Bytes> pieces = payloadsOf(0x96);
        if (!c.result) {
            EXPECT_TRUE(nothingQueued());
            continue;
        }
        ASSERT_FALSE(pieces.empty()) << c.type;
        for (const Bytes& p : pieces) {
            EXPECT_EQ(p.at(33), 2);
            EXPECT_EQ(p.at(40), c.channelByte) << c.type;
        }
    }
}

TEST_F(ColourToolsTranslation, LutStateAndShortTables)
{
    EXPECT_TRUE(trans().Set3DLUTEnable(true));
    EXPECT_FALSE(payloadsOf(0x39).empty());
    clearSent();
    EXPECT_TRUE(trans().Set3DLUTEnable(true));
    EXPECT_TRUE(trans().Set3DLUTFileInfo("a.cube", "title"));
    EXPECT_TRUE(nothingQueued());
    EXPECT_EQ(helper().GetDevice3DLUTParam().fileName, "a.cube");
    LogCapture log;
    EXPECT_TRUE(trans().Set3DLUTTable(std::vector<S3DLUTPoint>(10)));
    EXPECT_EQ(log.count("Set3DLUTTable 3D LUT of 10 points dropped"), 1u);
    EXPECT_TRUE(nothingQueued());
}

}  // namespace
