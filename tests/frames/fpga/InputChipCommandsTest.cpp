// Per-chip input commands (balance 0x2e, grey range 0x6b, colour format
// 0x4d) and the timing commands (low delay 0x33, vsync 0x34, lock 0x74).
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "device/CDeviceBase.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/InputPortSupport.h"

namespace {

class InputChipCommands : public InputPicture {};

uint8_t chipOf(const Bytes& p) { return p.at(8); }

Bytes balanceAt(const Bytes& p, size_t k) { return Bytes(p.begin() + 21 + 8 * k, p.begin() + 24 + 8 * k); }

void setBalance(CVideoSource& s, uint8_t first)
{
    s.SetVideoBalance({first, static_cast<uint8_t>(first + 1), static_cast<uint8_t>(first + 2)});
}

struct SChipCase {
    const char* what;
    std::vector<SPortSpec> ports;            // one board in slot 0x32
    std::function<void(uint8_t, CVideoSource&)> set;  // per port
    char command;                            // B balance, G grey range, F colour format
    std::function<void(const std::vector<Bytes>&)> check;
};

TEST_F(InputChipCommands, EachChipGetsTheBalanceGreyRangeAndFormatOfItsPorts)
{
    const std::vector<SPortSpec> sdi = {{0x10, 0, 18}, {0x10, 0, 18}};
    const std::vector<SChipCase> cases = {
        {"six ports on two chips", sixPortsOnTwoChips(), [](uint8_t p, CVideoSource& s) { setBalance(s, 10 * p); },
         'B',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 2u);
             EXPECT_EQ(f[0].size(), 69u);
             EXPECT_EQ(u16At(f[0], 14), 53);
             EXPECT_EQ(chipOf(f[0]), 0);
             EXPECT_EQ(chipOf(f[1]), 1);
             for (size_t k = 0; k < 3; ++k) {
                 EXPECT_EQ(balanceAt(f[1], k), (Bytes{uint8_t(30 + 10 * k), uint8_t(31 + 10 * k), uint8_t(32 + 10 * k)}));
                 EXPECT_EQ(balanceAt(f[1], k + 3), (Bytes{0, 0, 0}));
             }
         }},
        {"seven ports: the seventh balance is not carried", std::vector<SPortSpec>(7, SPortSpec{0x10, 0}),
         [](uint8_t p, CVideoSource& s) { setBalance(s, static_cast<uint8_t>(10 * p + 1)); }, 'B',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_EQ(f[0].size(), 69u);
             EXPECT_EQ(balanceAt(f[0], 5), (Bytes{51, 52, 53}));
         }},
        {"seven ports: the seventh format lands in byte 27", std::vector<SPortSpec>(7, SPortSpec{0x10, 0}),
         [](uint8_t p, CVideoSource& s) { s.setColorFormat(p == 6 ? 3 : 1); }, 'F',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_EQ(f[0].size(), 67u);
             EXPECT_EQ(u16At(f[0], 14), 51);
             EXPECT_EQ(f[0][20], 7);
             EXPECT_EQ(Bytes(f[0].begin() + 21, f[0].begin() + 28), (Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xA0}));
         }},
        {"SDI forces grey range 1 in colour space 1", sdi,
         [](uint8_t p, CVideoSource& s) {
             s.setVideoGrayRangeExtend(0);
             s.setColorFormat(p == 0 ? 1 : 2);
         },
         'G',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_EQ(f[0].size(), 27u);
             EXPECT_EQ(u16At(f[0], 14), 11);
             EXPECT_EQ(f[0][20], 2);
             EXPECT_EQ(f[0][21], 1);
             EXPECT_EQ(f[0][22], 0);
         }},
        {"colour-format codes; 5 writes no entry but counts", std::vector<SPortSpec>(5, SPortSpec{0x10, 0}),
         [](uint8_t p, CVideoSource& s) { s.setColorFormat(p == 4 ? 5 : p); }, 'F',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_EQ(f[0][20], 5);
             EXPECT_EQ(Bytes(f[0].begin() + 21, f[0].begin() + 26), (Bytes{0x00, 0x80, 0x90, 0xA0, 0x00}));
         }},
        {"after four ports, two keep the earlier entries at k 2 and 3",
         {{0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 1}, {0x10, 1}},
         [](uint8_t p, CVideoSource& s) { setBalance(s, static_cast<uint8_t>(10 * p + 1)); }, 'B',
         [](const std::vector<Bytes>& f) {
             ASSERT_EQ(f.size(), 2u);
             EXPECT_EQ(balanceAt(f[1], 0), (Bytes{41, 42, 43}));
             EXPECT_EQ(balanceAt(f[1], 1), (Bytes{51, 52, 53}));
             EXPECT_EQ(balanceAt(f[1], 2), (Bytes{21, 22, 23}));
             EXPECT_EQ(balanceAt(f[1], 3), (Bytes{31, 32, 33}));
         }},
    };
    for (const SChipCase& c : cases) {
        SCOPED_TRACE(c.what);
        removeInputBoards();
        auto board = makeInputBoard(0x32, kType, c.ports);
        for (uint8_t p = 0; p < c.ports.size(); ++p) {
            c.set(p, *sourceOf(board, p));
        }
        clearSent();
        Wrappers batch;
        switch (c.command) {
        case 'B':
            CArmToFpgaFrame::setBalance(0x32, kType, 0);
            batch = CArmToFpgaFrame::setBalance_ex(0xFFFF, 0, 0);
            break;
        case 'G':
            CArmToFpgaFrame::setGrayRangeExtend(0x32, kType, 0);
            batch = CArmToFpgaFrame::setGrayRangeExtend_ex(0xFFFF, 0, 0);
            break;
        default:
            CArmToFpgaFrame::setColorFormat(0x32, kType);
            batch = CArmToFpgaFrame::setColorFormat_ex(0xFFFF, 0);
            break;
        }
        const std::vector<Bytes> frames = payloads();
        c.check(frames);
        ASSERT_EQ(batch.size(), frames.size());
        for (size_t n = 0; n < frames.size(); ++n) {
            EXPECT_EQ(payloadOf(batch[n]), frames[n]);
            EXPECT_EQ(batch[n]->slot, 0x32);
        }
    }
}

// ---- Low delay and vsync ----

class VsyncCommands : public InputPicture {
protected:
    void SetUp() override
    {
        InputPicture::SetUp();
        basic().SetVsync(2);
        basic().SetFrameInterval(60.0, ECalWay_None);
        device().SetPhaseOffset(SPhaseOffset{});
        group().ClearLayerInfoVector();
    }
    void TearDown() override
    {
        group().SetOG0DelayStaute(0);
        device().SetPhaseOffset(SPhaseOffset{});
        basic().SetFrameInterval(60.0, ECalWay_None);
        InputPicture::TearDown();
    }
    static CBasicData& basic() { return *helper().getBasicData(); }
    // The back board's vsync frame (the first sent).
    Bytes vsyncFrame()
    {
        clearSent();
        CArmToFpgaFrame::setVsync();
        const std::vector<Bytes> frames = payloads();
        // Back board first, then the two chips of the first board of the type.
        EXPECT_EQ(frames.size(), 3u);
        if (frames.size() != 3) {
            return {};
        }
        EXPECT_EQ(sent()[0]->slot, CArmToFpgaFrame::kAllSlot);
        for (size_t n = 1; n < 3; ++n) {
            EXPECT_EQ(sent()[n]->slot, 0xFFFF);
            EXPECT_EQ(frames[n][8], n - 1);
            EXPECT_EQ(Bytes(frames[n].begin() + 16, frames[n].end()), Bytes(frames[0].begin() + 16, frames[0].end()));
        }
        return frames[0];
    }
};

TEST_F(VsyncCommands, PeriodAndPhaseInEightNanosecondTicks)
{
    struct SCase {
        const char* what;
        float rate;
        SPhaseOffset phase;
        Bytes period, offset;
    };
    SPhaseOffset angle;
    angle.offset = 1;
    angle.angleDegree = 90.0;
    SPhaseOffset fraction;
    fraction.offset = 2;
    fraction.fractionPercent = 25.0;
    const std::vector<SCase> cases = {
        {"no phase at 60 Hz", 60.0f, SPhaseOffset{}, {0x05, 0xCA, 0x1F, 0x00}, {0, 0, 0, 0}},
        {"90 degrees at 60 Hz", 60.0f, angle, {0x05, 0xCA, 0x1F, 0x00}, {0x81, 0xF2, 0x07, 0x00}},
        {"25 % at 50 Hz", 50.0f, fraction, {0xA0, 0x25, 0x26, 0x00}, {0x68, 0x89, 0x09, 0x00}},
        {"no frame rate", 0.0f, fraction, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        basic().SetFrameInterval(c.rate, ECalWay_None);
        device().SetPhaseOffset(c.phase);
        const Bytes p = vsyncFrame();
        ASSERT_EQ(p.size(), 30u);
        EXPECT_EQ(p[16], 0x34);
        EXPECT_EQ(p[20], 2);
        EXPECT_EQ(Bytes(p.begin() + 21, p.begin() + 25), c.period);
        EXPECT_EQ(Bytes(p.begin() + 25, p.begin() + 29), c.offset);
        EXPECT_EQ(p[29], 0);
    }
    device().SetPhaseOffset(angle);
    EXPECT_EQ(CArmToFpgaFrame::CalcPhaseOffset(60.0f), 520833);
    EXPECT_EQ(CArmToFpgaFrame::CalcPhaseOffset(0.0f), 0);
}

// Phase offsets that fit no 64-bit count saturate it; NaN gives 0.
TEST_F(VsyncCommands, PhaseOffsetOutOfRangeSaturates)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const auto share = [](double percent) {
        SPhaseOffset p;
        p.offset = 2;
        p.fractionPercent = percent;
        return p;
    };
    const auto angle = [](double degrees) {
        SPhaseOffset p;
        p.offset = 1;
        p.angleDegree = degrees;
        return p;
    };
    const struct {
        const char* what;
        float rate;
        SPhaseOffset phase;
        int64_t offset;
    } cases[] = {
        {"25 %, NaN rate", static_cast<float>(kNan), share(25.0), 0},
        {"25 %, infinite rate", static_cast<float>(kInf), share(25.0), 0},
        {"25 %, rate -inf", static_cast<float>(-kInf), share(25.0), 0},
        {"25 %, rate -60", -60.0f, share(25.0), -520833},
        {"NaN %", 60.0f, share(kNan), 0},
        {"infinite %", 60.0f, share(kInf), kMax},
        {"-inf %", 60.0f, share(-kInf), kMin},
        {"1e300 %", 60.0f, share(1e300), kMax},
        {"-1e300 %", 60.0f, share(-1e300), kMin},
        {"90 degrees, NaN rate", static_cast<float>(kNan), angle(90.0), 0},
        {"90 degrees, infinite rate", static_cast<float>(kInf), angle(90.0), 0},
        {"90 degrees, rate -60", -60.0f, angle(90.0), -520833},
        {"NaN degrees", 60.0f, angle(kNan), 0},
        {"1e300 degrees: a product of 0", 60.0f, angle(1e300), kMax},
        {"-1e300 degrees", 60.0f, angle(-1e300), kMin},
        {"infinite degrees", 60.0f, angle(kInf), kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device().SetPhaseOffset(c.phase);
        EXPECT_EQ(CArmToFpgaFrame::CalcPhaseOffset(c.rate), c.offset);
    }
    device().SetPhaseOffset(SPhaseOffset{});
}

// Rates and period counts that fit no field saturate it; NaN gives 0. The
// same value as the vsync rate, as the frequency of five frame periods and
// as the count of periods at 60 Hz.
TEST_F(VsyncCommands, OutOfRangeRatesSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        uint32_t ticks, fivePeriodsMs, periodsAt60Ms;
    } cases[] = {
        {60.0f, 2083333, 83, 1000},
        {nan, 0, 0, 0},
        {inf, 0, 0, UINT32_MAX},
        {-inf, 0, 0, 0},
        {-60.0f, 0, 0, 0},
        {-1e30f, 0, 0, 0},
        {1e30f, 0, 0, UINT32_MAX},
        {1.1e-6f, UINT32_MAX, UINT32_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        basic().SetFrameInterval(c.value, ECalWay_None);
        const Bytes p = vsyncFrame();
        ASSERT_EQ(p.size(), 30u);
        EXPECT_EQ(p[21] | (p[22] << 8) | (p[23] << 16) | (static_cast<uint32_t>(p[24]) << 24), c.ticks);
        EXPECT_EQ(CArmToFpgaFrame::framePeriodsMs(5.0f, c.value), c.fivePeriodsMs);
        EXPECT_EQ(CArmToFpgaFrame::framePeriodsMs(c.value, 60.0f), c.periodsAt60Ms);
    }
}

TEST_F(VsyncCommands, ZeroDelayAndAnAbsentSourceSendNothing)
{
    group().SetOG0DelayStaute(1);
    CArmToFpgaFrame::setVsync();
    EXPECT_TRUE(CArmToFpgaFrame::setVsync_ex().empty());
    EXPECT_TRUE(sent().empty());
    group().SetOG0DelayStaute(0);
    // Mode 0 without low-delay inputs names the source board, absent here.
    basic().SetVsync(0);
    tagSVsyncInfoVsyncSource absent;
    absent.slot = 0x3F;
    absent.boardType = kType;
    basic().SetVsyncSource(absent);
    CArmToFpgaFrame::setVsync();
    EXPECT_TRUE(sent().empty());
    // Present: one entry for the source port.
    tagSVsyncInfoVsyncSource present;
    present.slot = kSlots[1];
    present.boardType = kType;
    present.portIdx = 4;
    basic().SetVsyncSource(present);
    const Bytes p = vsyncFrame();
    ASSERT_EQ(p.size(), 34u);
    EXPECT_EQ(p[20], 0);
    EXPECT_EQ(p[29], 1);
    EXPECT_EQ(u16At(p, 30), kSlots[1]);
    EXPECT_EQ(p[32], 4);
    basic().SetVsync(2);
}

TEST_F(VsyncCommands, LowDelayListsEveryPortToEveryChipThenTheBackBoard)
{
    source(kSlots[1], 5).setVideoLowDelay(1);
    CArmToFpgaFrame::setLowDelay();
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 3u);
    for (size_t n = 0; n < frames.size(); ++n) {
        const Bytes& p = frames[n];
        ASSERT_EQ(p.size(), 69u);
        EXPECT_EQ(p[16], 0x33);
        EXPECT_EQ(p[20], 12);
        EXPECT_EQ(u16At(p, 21 + 4 * 6), kSlots[1]);
        EXPECT_EQ(p[23 + 4 * 11], 5);
        EXPECT_EQ(p[24 + 4 * 11], 1);
        EXPECT_EQ(p[24 + 4 * 10], 0);
    }
    EXPECT_EQ(sent()[2]->slot, CArmToFpgaFrame::kAllSlot);
    EXPECT_EQ(frames[2][7], 0x10);
    EXPECT_EQ(frames[2][8], 0);
    // The batched form returns only the back-board frame.
    clearSent();
    const Wrappers batch = CArmToFpgaFrame::setLowDelay_ex();
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(payloadOf(batch[0]), frames[2]);
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(VsyncCommands, SwitchLockGoesToTheBackBoardFirst)
{
    device().SetForbiddenVSyncSwitch(true);
    CArmToFpgaFrame::setProhibitVsyncSwitch();
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(sent()[0]->slot, CArmToFpgaFrame::kAllSlot);
    for (const Bytes& p : frames) {
        ASSERT_EQ(p.size(), 26u);
        EXPECT_EQ(u16At(p, 14), 10);
        EXPECT_EQ(p[16], 0x74);
        EXPECT_EQ(p[17], 1);
        EXPECT_EQ(p[25], 1);
    }
    device().SetForbiddenVSyncSwitch(false);
}

}  // namespace
