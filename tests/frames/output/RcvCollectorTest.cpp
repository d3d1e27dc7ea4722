// The detect-reply collector on filed buffers: hand-over, its consistency
// tests, the records, the validity verdicts, identities and statistics.
#include <gtest/gtest.h>

#include <cstring>

#include "core/LogCapture.h"
#include "frames/output/DetectRcvThread.h"
#include "frames/output/Rtaframe08.h"

namespace rcv_collector_test {

namespace {

using Bytes = std::vector<uint8_t>;

// A detection reply report of a card with that number and uid.
RcvFramePtr reply(uint16_t card, const std::string& uid = "", size_t size = 300, uint8_t fill = 0)
{
    Bytes r(size, fill);
    r[16] = 0xEE;
    r[23] = 0x05;
    r[37] = 0x08;
    if (size > 123) {
        r[37 + 0x55] = static_cast<uint8_t>(card >> 8);
        r[37 + 0x56] = static_cast<uint8_t>(card);
    }
    for (size_t i = 0; i < uid.size() && 37 + 0xBE + i < size; ++i) {
        r[37 + 0xBE + i] = static_cast<uint8_t>(uid[i]);
    }
    return std::make_shared<tagSParseF2ARcvFrame>(r.data(), static_cast<uint16_t>(r.size()));
}

// What reached the device model.
struct SIntake {
    std::vector<std::string> calls;
    std::vector<size_t> sizes;
    std::function<bool(int, const RcvRecords&)> plausible;
    SIntake()
    {
        SRcvCardIntakeHooks h;
        h.updateBegin = [this](int port) { calls.push_back("begin " + std::to_string(port)); };
        h.updateData = [this](int type, const RcvRecords& r, bool keep) {
            calls.push_back("data " + std::to_string(type) + (keep ? " keep" : ""));
            sizes.push_back(r.size());
        };
        h.updateFinished = [this] { calls.push_back("finished"); };
        h.plausible = [this](int type, const RcvRecords& r) { return plausible && plausible(type, r); };
        setRcvCardIntakeHooks(h);
    }
    ~SIntake() { setRcvCardIntakeHooks({}); }
};

const tagSBoardKey kBoard{7, 131};

// Files n replies of each type on port 0 of the board, with overrides.
void fill(CRtaframe08& c, std::map<int, int> counts)
{
    for (auto [type, n] : counts) {
        if (n < 0) {
            continue;  // the board is missing in that type
        }
        c.fileReply(type, kBoard, 0, nullptr);
        for (int i = 0; i < n; ++i) {
            c.fileReply(type, kBoard, 0, reply(static_cast<uint16_t>(i)));
        }
    }
}

TEST(RcvCollectorHandOver, ConsistencyTable)
{
    const struct {
        std::map<int, int> counts;
        std::string line;
        bool handedOver;
    } cases[] = {
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 3}, {0x0D, 3}, {0x09, 3}}, "", true},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 3}, {0x0D, -1}, {0x09, 3}},
         "updateRcvCardInfos boardCnt inconsistency! tmpRcvCabinetBuffer:0", false},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, -1}, {0x0D, 3}, {0x09, 3}},
         "updateRcvCardInfos boardCnt inconsistency! beforecount1 aftercount0", false},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 3}, {0x0D, 3}, {0x09, -1}},
         "updateRcvCardInfos boardCnt inconsistency! tmpRcvUpgradeBuffer:0", false},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 3}, {0x0D, 3}, {0x09, 2}}, "updateRcvCardInfos rcvCnt inconsistency-3! rcvCnt3 == 2",
         false},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 2}, {0x0D, 3}, {0x09, 3}}, "updateRcvCardInfos rcvCnt inconsistency-1! rcvCnt3 == 3",
         false},
        {{{0xFF, 3}, {0x0B, 3}, {0x0F, 3}, {0x0D, 1}, {0x09, 3}}, "updateRcvCardInfos rcvCnt inconsistency-2! rcvCnt3 == 1",
         false},
        {{{0xFF, 0}, {0x0B, 0}, {0x0F, 0}, {0x0D, 0}, {0x09, 0}}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SIntake intake;
        CRtaframe08 collector;
        fill(collector, c.counts);
        // A board only the module data hold is not looked at.
        collector.fileReply(0x0B, tagSBoardKey{9, 131}, 40, reply(1));
        LogCapture log;
        EXPECT_EQ(collector.updateRcvCardInfos(), c.handedOver);
        if (!c.line.empty()) {
            EXPECT_EQ(log.count(c.line), 1u);
            EXPECT_EQ(log.count("rcv card info inconsistency!"), 1u);
            EXPECT_TRUE(intake.calls.empty());
        } else {
            EXPECT_EQ(log.count("inconsistency"), 0u);
            const std::vector<std::string> expected{"begin 0",   "data 255", "data 11", "data 15",
                                                    "data 13",   "data 9",   "finished"};
            EXPECT_EQ(intake.calls, expected);
            const size_t n = static_cast<size_t>(c.counts.at(0xFF));
            EXPECT_EQ(intake.sizes, std::vector<size_t>(5, n));
        }
        for (int type : {0xFF, 0x0B, 0x0F, 0x0D, 0x09}) {
            EXPECT_TRUE(collector.getDetectBuffer(type).empty());
        }
    }
}

TEST(RcvCollectorHandOver, BasicUpdateKeepsOtherTypes)
{
    SIntake intake;
    CRtaframe08 collector;
    fill(collector, {{0xFF, 2}, {0x0B, 2}});
    collector.updateRcvCardInfo();
    EXPECT_EQ(intake.calls, (std::vector<std::string>{"begin 0", "data 255 keep", "finished"}));
    EXPECT_TRUE(collector.getDetectBuffer(0xFF).empty());
    EXPECT_EQ(collector.getDetectBuffer(0x0B).at(kBoard).at(0).size(), 2u);
}

TEST(RcvCollectorRecords, ReplyAfterItsTypeByteZeroFilled)
{
    // A report of 137 bytes holds a 100-byte 08 frame.
    const RcvFramePtr r = reply(1, "", 137, 0xAB);
    ASSERT_EQ(r->get08FrameSize(), 100);
    const RcvRecords records = CRtaframe08::buildRecords({r});
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 2047u);
    EXPECT_EQ(records[0][0], 0xAB);
    EXPECT_EQ(std::count(records[0].begin() + 99, records[0].end(), 0), 1948);
    EXPECT_EQ(0, std::memcmp(records[0].data(), r->data() + 38, 99));
}

TEST(RcvCollectorValidity, VerdictPerBoardAndType)
{
    SIntake intake;
    CRtaframe08 collector;
    const tagSBoardKey second{8, 130};
    // 0xFF: board 7 plausible only on its second port, board 8 never.
    collector.fileReply(0xFF, kBoard, 0, reply(0));
    collector.fileReply(0xFF, kBoard, 1, reply(0x77));
    collector.fileReply(0xFF, second, 20, reply(0));
    // 0x0D: one board whose ports hold no reply.
    collector.fileReply(0x0D, kBoard, 0, nullptr);
    intake.plausible = [](int, const RcvRecords& r) { return !r.empty() && r[0][0x55] == 0x77; };
    EXPECT_EQ(collector.CheckRcvCardBasicInfoValidtity(), 0);
    collector.fileReply(0xFF, second, 21, reply(0x77));
    EXPECT_EQ(collector.CheckRcvCardBasicInfoValidtity(), 1);
    EXPECT_EQ(collector.CheckRcvCardCabinetTypeValidtity(), 1);
    EXPECT_EQ(collector.CheckRcvCardAfterMcsValidtity(), 1);  // no data at all
}

TEST(RcvCollectorIdentity, ChangesAndSizeLines)
{
    CRtaframe08 collector;
    auto buffer = [](std::vector<std::string> uids) {
        DetectBuffer b;
        auto& list = b[kBoard][0];
        for (size_t i = 0; i < uids.size(); ++i) {
            list.push_back(reply(static_cast<uint16_t>(i), uids[i]));
        }
        return b;
    };
    const struct {
        std::vector<std::string> uids;
        bool changed;
        std::string sizeLine;
    } steps[] = {
        {{"A", "B", "C"}, true, "CRtaframe08 compare boardKey size 1=>0"},
        {{"A", "B", "C"}, false, ""},
        {{"A", "X", "C"}, true, ""},
        {{"A", "X", "C", "D"}, true, "CRtaframe08 compare rcvCard size 4=>3"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.uids.size());
        LogCapture log;
        EXPECT_EQ(collector.updateRcvCardUID(buffer(s.uids)), s.changed);
        EXPECT_EQ(log.count(std::string("CRtaframe08/updateRcvCardUID : rcvCard changed ") + (s.changed ? "true" : "false")),
                  1u);
        EXPECT_EQ(log.count(" size "), s.sizeLine.empty() ? 0u : 1u);
        if (!s.sizeLine.empty()) {
            EXPECT_EQ(log.count(s.sizeLine), 1u);
        }
    }
}

TEST(RcvCollectorIdentity, CabinetIdIsItsBytesInDecimal)
{
    // Bytes 0xCE to 0xED of the card header, each in decimal, one after another.
    CRtaframe08 collector;
    const auto card = [](const std::vector<uint8_t>& cabinet) {
        Bytes r(300, 0);
        r[16] = 0xEE;
        r[23] = 0x05;
        r[37] = 0x08;
        r[37 + 0xBE] = 'U';
        std::copy(cabinet.begin(), cabinet.end(), r.begin() + 37 + 0xCE);
        DetectBuffer b;
        b[kBoard][0].push_back(std::make_shared<tagSParseF2ARcvFrame>(r.data(), static_cast<uint16_t>(r.size())));
        return b;
    };
    const struct {
        std::vector<uint8_t> cabinet;
        std::string text;
        bool changed;
    } steps[] = {
        {{205, 7, 100, 255, 10, 99}, "20571002551099", true},
        {{205, 7, 100, 255, 10, 99}, "20571002551099", false},
        {{205, 7, 100, 255, 10, 98}, "20571002551098", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        LogCapture log;
        EXPECT_EQ(collector.updateRcvCardUID(card(s.cabinet)), s.changed);
        EXPECT_EQ(log.count("updateRcvCardUID : rcvCard  U " + s.text + std::string(32 - s.cabinet.size(), '0')), 1u);
    }
}

TEST(RcvCollectorStatistics, LinesRecordsAndKeys)
{
    EXPECT_EQ((tagSBoardKey{0, 0}).toString(), "0_0");
    EXPECT_EQ((tagSBoardKey{65535, 255}).toString(), "255_65535");
    CRtaframe08 collector;
    DetectBuffer b;
    b[tagSBoardKey{3, 131}][40] = {reply(2)};
    b[kBoard][0] = {reply(0), reply(1)};
    b[kBoard][1] = {};
    for (int pass = 0; pass < 2; ++pass) {
        LogCapture log;
        collector._printStatics(b);
        const auto lines = log.lines();
        const std::string text = lines.empty() ? "" : [&] {
            for (const auto& l : lines) {
                if (l.find("CRtaframe08 _printStatics") != std::string::npos) {
                    return l;
                }
            }
            return std::string();
        }();
        EXPECT_NE(text.find("     detect rcvcard:  port 0 cards 2 0-0 1-0 \n"), std::string::npos) << text;
        EXPECT_NE(text.find("     detect rcvcard:  port 1 cards 0 \n"), std::string::npos);
        EXPECT_LT(text.find("slot 3"), text.find("slot 7"));
        EXPECT_EQ(log.count("CRtaframe08/_printStatics not found"), pass == 0 ? 3u : 0u);
    }
    const auto& record = *collector.detectStatics().at(kBoard).at(0).front();
    EXPECT_EQ(record.count, 1u);
    EXPECT_EQ(record.label, "0-0 1-0 ");
    LogCapture log;
    collector._printStatics({});
    EXPECT_EQ(log.count("No rcvcard detected"), 1u);
}

TEST(DetectThreadFlags, StartValuesAndDetectList)
{
    CDetectRcvThread thread;
    EXPECT_TRUE(thread.isDetectAll());
    EXPECT_FALSE(thread.isDetecting());
    EXPECT_FALSE(thread.isRcvCardChanged());
    EXPECT_EQ(thread.getDetectedCnt(), 0u);
    int type = -7;
    int sub = -7;
    EXPECT_FALSE(thread.getDetectType(type, sub));
    EXPECT_EQ(type, -7);
    const struct {
        int type;
        bool eof;
        bool invalid;
    } cases[] = {{0x09, true, false}, {0xFF, false, false}, {0x0B, false, false},
                 {0x0F, false, false}, {0x0D, false, false}, {0x0C, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture log;
        EXPECT_EQ(thread.isEofDetects(c.type), c.eof);
        EXPECT_EQ(log.count("CDetectRcvThread isEofDetects: " + std::to_string(c.type) + " type not valid "),
                  c.invalid ? 1u : 0u);
    }
    thread.detected(1);
    EXPECT_EQ(thread.getDetectedCnt(), 0u);
    thread.detected(0);
    EXPECT_EQ(thread.getDetectedCnt(), 1u);
}

} // namespace

}  // namespace rcv_collector_test
