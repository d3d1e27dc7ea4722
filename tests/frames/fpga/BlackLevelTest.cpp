// Black level, shadow and highlight: the curves against a python3 reference
// of their float steps, and the 0x45 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <sstream>

#include "device/CDeviceBase.h"
#include "frames/fpga/InputPictureSupport.h"

namespace {

// The curve of one channel, each float step rounded as in single precision.
const char* const kReference = R"PY(
import struct, sys
def f(x):
    return struct.unpack('f', struct.pack('f', x))[0]
s, h, b = (float(a) for a in sys.argv[1:4])
offset = f(f(f(s / 100.0) - 1.0) * 0.3333333333333333)
gain = f(f(f(h / 100.0) - 1.0) * 0.3333333333333333 + 1.0)
lift = f(f(b) / 10000.0) - 1.0
out = []
for i in range(4096):
    x = f(f(float(i)) / 4095.0)
    t = f((1.0 - x) * lift * 0.5 + x)
    v = f(f(f(f(t * gain) + offset) * 4095.0) + f(0.4))
    n = int(v)
    out.append(0 if n < 0 else 4095 if n > 4095 else n)
print(' '.join(str(n) for n in out))
)PY";

std::vector<int> referenceCurve(double s, double h, double b)
{
    std::ostringstream args;
    args << s << ' ' << h << ' ' << b;
    std::istringstream in(python3("black_level.py", kReference, args.str()));
    std::vector<int> values;
    for (int v = 0; in >> v;) {
        values.push_back(v);
    }
    return values;
}

struct SCurveCase {
    double shadow, highlight, black;
    std::vector<std::pair<size_t, int>> known;  // index, value as stated
};

TEST(BlackLevelCurve, AllEntriesMatchTheReferenceAndTheKnownValues)
{
    const std::vector<SCurveCase> cases = {
        {100, 100, 10000, {{0, 0}, {1, 1}, {2048, 2048}, {4094, 4094}, {4095, 4095}}},
        {0, 100, 10000, {{0, 0}, {1, 0}, {2048, 683}, {4094, 2729}, {4095, 2730}}},
        {200, 100, 10000, {{0, 1365}, {2048, 3413}, {4094, 4095}, {4095, 4095}}},
        {100, 0, 10000, {{2048, 1365}, {4095, 2730}}},
        {100, 200, 10000, {{2048, 2731}, {4094, 4095}}},
        {100, 100, 0, {{0, 0}, {1, 0}, {2048, 1024}, {4094, 4093}, {4095, 4095}}},
        {100, 100, 20000, {{0, 2047}, {2048, 3071}}},
        {37.5, 163.25, 12345, {}},
    };
    for (const SCurveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shadow << " " << c.highlight << " " << c.black);
        SColorShadow shadow;
        shadow.red = c.shadow;
        shadow.green = 100;
        shadow.blue = c.shadow;
        SColorHighlight highlight;
        highlight.red = c.highlight;
        highlight.green = 100;
        highlight.blue = c.highlight;
        static uint16_t tables[3][CArmToFpgaFrame::kBlackLevelEntries];
        CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(shadow, highlight, static_cast<float>(c.black), tables);
        const std::vector<int> want = referenceCurve(c.shadow, c.highlight, c.black);
        ASSERT_EQ(want.size(), CArmToFpgaFrame::kBlackLevelEntries);
        const std::vector<int> neutral = referenceCurve(100, 100, c.black);
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(tables[0][i], want[i]) << i;
            ASSERT_EQ(tables[2][i], want[i]) << i;
            ASSERT_EQ(tables[1][i], neutral[i]) << i;
        }
        for (const auto& [index, value] : c.known) {
            EXPECT_EQ(tables[0][index], value) << index;
        }
        // The one-table form with the ratios gives the same curve.
        static uint16_t one[3][CArmToFpgaFrame::kBlackLevelEntries];
        CArmToFpgaFrame::BlackShadowHightlighAdjustOne(static_cast<float>(c.shadow / 100.0),
                                                       static_cast<float>(c.highlight / 100.0),
                                                       static_cast<float>(c.black) / 10000.0f, 1, one);
        EXPECT_EQ(std::vector<uint16_t>(one[1], one[1] + 4096), std::vector<uint16_t>(tables[0], tables[0] + 4096));
    }
}

// Values of a project file that take the curve past its range saturate it;
// NaN gives 0 (at x = 0 an infinite gain meets t = 0, at x = 1 an infinite
// lift meets 1 - x = 0: both NaN).
TEST(BlackLevelCurve, OutOfRangeValuesSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double shadow, highlight;
        float black;
        int first, second, last;  // entries 0, 1 and 4095
    } cases[] = {
        {"shadow NaN", nan, 100, 10000, 0, 0, 0},
        {"shadow infinite", inf, 100, 10000, 4095, 4095, 4095},
        {"shadow minus infinite", -inf, 100, 10000, 0, 0, 0},
        {"shadow huge", 1e30, 100, 10000, 4095, 4095, 4095},
        {"shadow hugely negative", -1e30, 100, 10000, 0, 0, 0},
        {"highlight NaN", 100, nan, 10000, 0, 0, 0},
        {"highlight infinite", 100, inf, 10000, 0, 4095, 4095},
        {"highlight huge", 100, 1e30, 10000, 0, 4095, 4095},
        {"highlight hugely negative", 100, -1e30, 10000, 0, 0, 0},
        {"black NaN", 100, 100, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        {"black infinite", 100, 100, std::numeric_limits<float>::infinity(), 4095, 4095, 0},
        {"black minus infinite", 100, 100, -std::numeric_limits<float>::infinity(), 0, 0, 0},
        {"black huge", 100, 100, 1e30f, 4095, 4095, 4095},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SColorShadow shadow;
        shadow.red = c.shadow;
        SColorHighlight highlight;
        highlight.red = c.highlight;
        // Filled with a value no curve holds, so that an entry left
        // unwritten shows.
        static uint16_t tables[3][CArmToFpgaFrame::kBlackLevelEntries];
        for (auto& table : tables) {
            std::fill(std::begin(table), std::end(table), uint16_t{0xBEEF});
        }
        CArmToFpgaFrame::BlackLevelShadowHightlighAdjust(shadow, highlight, c.black, tables);
        EXPECT_EQ(tables[0][0], c.first);
        EXPECT_EQ(tables[0][1], c.second);
        EXPECT_EQ(tables[0][2048], c.second);
        EXPECT_EQ(tables[0][4094], c.second);
        EXPECT_EQ(tables[0][4095], c.last);
    }
}

class BlackLevelFrames : public InputPicture {};

TEST_F(BlackLevelFrames, APortGetsItsTablesThenItsEnable)
{
    SInputSignal signal;
    signal.mask = signalOf(kSlots[0], 4);
    device().AddInputSignalInfo(signal);
    SColorShadow shadow;
    shadow.red = 0;
    shadow.green = 0;
    shadow.blue = 0;
    device().SetColorShadow(signalOf(kSlots[0], 4), shadow);
    helper().getBasicData()->SetOutputBitWidth(2);

    CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(kSlots[0], kType, 4);
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 25u);
    for (size_t n = 0; n < 24; ++n) {
        const Bytes& p = frames[n];
        ASSERT_EQ(p.size(), 1052u);
        EXPECT_EQ(u16At(p, 14), 1036);
        EXPECT_EQ(p[16], 0x45);
        EXPECT_EQ(p[7], 0x10);
        EXPECT_EQ(p[8], 1);  // port 4 sits on chip 1
        EXPECT_EQ(p[18], 4);
        EXPECT_EQ(p[19], 0);
        EXPECT_EQ(p[25], n / 8);
        EXPECT_EQ(p[26], 2);
        EXPECT_EQ(p[27], n % 8);
    }
    // Index 2048 opens piece 4: 683 << 4 on the wire.
    EXPECT_EQ(frames[4][28], 0xB0);
    EXPECT_EQ(frames[4][29], 0x2A);
    EXPECT_EQ(u16At(frames[7], 28 + 2 * 511), 2730 << 4);
    const Bytes& enable = frames[24];
    ASSERT_EQ(enable.size(), 34u);
    EXPECT_EQ(u16At(enable, 14), 18);
    EXPECT_EQ(enable[19], 1);
    EXPECT_EQ(enable[25], 1);
    EXPECT_EQ(sent()[0]->debug, "setBlackLevelShadowHighlightAdjust");
    EXPECT_EQ(sent()[24]->debug, "setBlackLevelShadowHighlightAdjustEnable");
    device().SetColorShadow(signalOf(kSlots[0], 4), SColorShadow{});
}

TEST_F(BlackLevelFrames, EveryInputSendsAllTablesBeforeAllEnables)
{
    CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp(0xFFFF, 0, 0);
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 2u * 6u * 25u);
    for (size_t n = 0; n < frames.size(); ++n) {
        EXPECT_EQ(frames[n].size(), n < 2 * 6 * 24 ? 1052u : 34u) << n;
    }
    // The identity curve: entry i is i << 4.
    EXPECT_EQ(u16At(frames[0], 28 + 2 * 100), 100 << 4);

    // The batched form returns the same frames and sends none.
    clearSent();
    const Wrappers batch = CArmToFpgaFrame::setBalckLevelShadowHighlightAdjustOp_ex(0xFFFF, 0, 0);
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(batch.size(), frames.size());
    for (size_t n = 0; n < batch.size(); ++n) {
        EXPECT_EQ(payloadOf(batch[n]), frames[n]) << n;
    }
    EXPECT_EQ(batch.front()->debug, "setBlackLevelShadowHighlightAdjust_ex");
    EXPECT_EQ(batch.back()->debug, "setBlackLevelShadowHighlightAdjustEnable_ex");
}

TEST_F(BlackLevelFrames, MissingBoardsAndPortsSendNothing)
{
    makeInputBoard(0x32, kType, {{0x10, 0}, {0x10, 0}, {0x10, 0}});
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(0x32, kType, 0xFF);
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(0x32, kType, 3);
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(0x33, kType, 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(CArmToFpgaFrame::setBlackLevelShadowHighlightAdjustEnable_ex(0x32, 0x22, 0, 1).empty());
    CArmToFpgaFrame::setBlackLevelShadowHighlightAdjust(0xFFFF, 0, 0);
    // Two six-port boards and one of three ports.
    EXPECT_EQ(sent().size(), (6u + 6u + 3u) * 24u);
}

}  // namespace
