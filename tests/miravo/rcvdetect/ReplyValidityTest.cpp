// The collector's validity verdicts with the device model's plausibility
// tests installed: filed reports whose colour points sit on or inside the
// bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/TestHome.h"
#include "frames/output/Rtaframe08.h"
#include "miravo/CMiravoBase.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/notify/RcvReplies.h"

namespace reply_validity_test {

namespace {

using rcvtest::Reply;

const tagSBoardKey kBoard{7, 131};

// A detection reply report carrying that card record after its type byte.
RcvFramePtr reportOf(const Reply& record, size_t recordBytes)
{
    std::vector<uint8_t> r(38 + recordBytes, 0);
    r[16] = 0xEE;
    r[23] = 0x05;
    r[37] = 0x08;
    std::copy_n(record.begin(), recordBytes, r.begin() + 38);
    return std::make_shared<tagSParseF2ARcvFrame>(r.data(), static_cast<uint16_t>(r.size()));
}

// Basic data with every colour point zero but one value of the gamut at
// that byte offset.
Reply basicWith(size_t gamutAt, int value, float v)
{
    Reply r = rcvtest::basicReply(rcvtest::SCard{});
    for (int i = 0; i < 12; ++i) {
        rcvtest::putF32(r, 0x114 + 4 * i, 0.0f);
        rcvtest::putF32(r, 0x144 + 4 * i, 0.0f);
    }
    rcvtest::putF32(r, gamutAt + 4 * value, v);
    return r;
}

// Module gamut data with every block zero but one value of block 3; every
// block's CRC matches unless `crcOk` is false.
Reply moduleWith(int value, float v, bool crcOk)
{
    Reply r = rcvtest::moduleReply(0, false, {{3, 0x01}});
    for (int k = 0; k < 16; ++k) {
        const size_t at = 0x28 + 48 * k;
        for (int i = 0; i < 12; ++i) {
            rcvtest::putF32(r, at + 4 * i, 0.0f);
        }
        if (k == 3) {
            rcvtest::putF32(r, at + 4 * value, v);
        }
        rcvtest::putLe32(r, 0x328 + 4 * k, rcvtest::blockCrc(&r[at], 48) ^ (crcOk ? 0u : 1u));
    }
    return r;
}

TEST(ReplyValidity, PlausibilityBoundsThroughTheCollector)
{
    TestHome::path();
    ASSERT_NE(CMiravoBase::getInstance()->getHelper(), nullptr);
    installHardwareHooks();
    constexpr int kLum = 0, kX = 1, kY = 2;
    const struct {
        const char* what;
        int detectType;
        Reply record;
        int verdict;
    } cases[] = {
        {"all zero", 0xFF, basicWith(0x114, kLum, 0.0f), 0},
        {"luminance 100000", 0xFF, basicWith(0x114, kLum, 100000.0f), 0},
        {"luminance 99999", 0xFF, basicWith(0x114, kLum, 99999.0f), 1},
        {"x 1", 0xFF, basicWith(0x114, kX, 1.0f), 0},
        {"x 0.999", 0xFF, basicWith(0x114, kX, 0.999f), 1},
        {"y 1", 0xFF, basicWith(0x114, kY, 1.0f), 0},
        {"calibrated white luminance 500", 0xFF, basicWith(0x144, 9, 500.0f), 1},
        {"module luminance 100000", 0x0B, moduleWith(kLum, 100000.0f, true), 0},
        {"module x 1", 0x0B, moduleWith(kX, 1.0f, true), 0},
        {"module luminance 500", 0x0B, moduleWith(kLum, 500.0f, true), 1},
        {"module luminance 500, CRC wrong", 0x0B, moduleWith(kLum, 500.0f, false), 0},
        {"calibrated module y 0.3", 0x0F, moduleWith(kY, 0.3f, true), 1},
        {"calibrated module y 1", 0x0F, moduleWith(kY, 1.0f, true), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRtaframe08 collector;
        collector.fileReply(c.detectType, kBoard, 0, reportOf(c.record, 900));
        const int verdict = c.detectType == 0xFF   ? collector.CheckRcvCardBasicInfoValidtity()
                            : c.detectType == 0x0B ? collector.CheckRcvCardAfterMcsValidtity()
                                                   : collector.CheckRcvCardBeforeMcsValidtity();
        EXPECT_EQ(verdict, c.verdict);
    }
    setRcvCardIntakeHooks({});
}

} // namespace

}  // namespace reply_validity_test
