// Receiving-card replies and the receiver update of one port.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/LogCapture.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/miravoToHost.h"
#include "miravo/notify/IntakeFixture.h"
#include "miravo/notify/RcvReplies.h"
#include "storage/StorageTestSupport.h"

using namespace rcvtest;

namespace {

// Updates are opened with this number while the model is read by kMask, whose last member must
// therefore be the same number.
constexpr int kPort = 7;
const SOutputMask kMask{4, 0x81, 2, kPort};

// python3's zlib over the block and zero bytes to 252.
uint32_t pythonCrc(const unsigned char* block, size_t size)
{
    // A second opinion on the CRC, so that blockCrc is not checked against itself. The bytes go to
    // python3 as 504 hex digits, which need no shell quoting. If python3 cannot be run or prints
    // no number the result is 0, and the comparison fails instead of passing unnoticed.
    std::string hex;
    char pair[3];
    for (size_t i = 0; i < 252; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", i < size ? block[i] : 0);
        hex += pair;
    }
    const std::string cmd = "python3 -c 'import sys,zlib; print(zlib.crc32(bytes.fromhex(sys.argv[1])))' " + hex;
    unsigned long value = 0;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lu", &value) != 1) {
            value = 0;
        }
        ::pclose(p);
    }
    return static_cast<uint32_t>(value);
}

class ReceiverIntakeTest : public IntakeTest {
protected:
    // Leaves one port without cards and no frames waiting, so the first read-back of a test
    // reports its cards as new.
    void SetUp() override
    {
        IntakeTest::SetUp();
        SOutputPort port;
        port.mask = kMask;
        device->SetOutputPortInfos({port});
        std::map<int, SReceiverStatus> none;
        device->SetPortReceiversInfo(kMask, none);
        pushed();
    }
    // One read-back of the port; returns the ids pushed.
    std::vector<SPushToHostFrame> readBack(const std::vector<SCard>& cards, bool keep = false,
                                           const std::vector<Reply>& extra = {})
    {
        // Holds the bytes for the whole update, because the list made by buffers() only points at
        // them.
        std::vector<Reply> basics;
        for (const SCard& c : cards) {
            basics.push_back(basicReply(c));
        }
        helper->SetRcvUpdateBegin(kPort);
        helper->SetReceiverBasicInfos(buffers(basics), keep);
        if (!extra.empty()) {
            helper->SetRcvModuleColorGamutInfoOriginal0t15(buffers(extra));
        }
        helper->SetRcvUpdateFinished();
        return pushed();
    }
    // Reads the model and not the update in progress: what the helper has collected shows up here
    // after SetRcvUpdateFinished.
    std::map<int, SReceiverStatus> stored()
    {
        std::map<int, SReceiverStatus> cards;
        device->GetPortReceiversInfo(kMask, cards);
        return cards;
    }
};

}  // namespace

TEST(RcvTestMode, CodesToTestModuleTypes)
{
    // The position is the code and the value the expected type: code 0 gives 2, code 9 gives 22
    // and code 10 gives 7. The order is irregular, so the mapping cannot be replaced by an offset.
    // Codes outside the table must give 0.
    const int expected[] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 22, 7, 8, 15, 16, 17, 18, 19, 20, 21, 13, 14};
    for (int code = 0; code < 21; ++code) {
        EXPECT_EQ(CTrans2Miravo::TransRcvTestMode(code), expected[code]) << code;
    }
    EXPECT_EQ(CTrans2Miravo::TransRcvTestMode(21), 0);
    EXPECT_EQ(CTrans2Miravo::TransRcvTestMode(-1), 0);
    // 31 is the largest value that fits in the five bits above the running bit of byte 0xF7.
    EXPECT_EQ(CTrans2Miravo::TransRcvTestMode(31), 0);
}

TEST_F(ReceiverIntakeTest, BasicReplyFieldsDecode)
{
    // One patch to an otherwise good reply: bytes are written from offset on, and check looks at
    // the fields they should affect.
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        std::function<void(const Nmiravo::SRcvCardInfo&)> check;
    };
    // The whole degrees are a signed byte and the sixteenths are added to it: 0xFF, 0x08 is -1 +
    // 8/16 = -0.5. Humidity has hundredths in its second byte: 45 + 50/100 = 45.5. In byte 0xF7
    // the value 0x0C is code 1 with the running bit 0x04 set, giving type 3, while 0x08 is the
    // same code without that bit and gives 0. In the fan case 0x02 marks fan 1 alone as valid, and
    // its speed is big-endian: 0x0102 = 258.
    const Case cases[] = {
        {"25.5 degrees", 0x04, {0x19, 0x08}, [](auto& i) { EXPECT_FLOAT_EQ(i.temperature, 25.5f); EXPECT_TRUE(i.temperatureValid); }},
        {"-0.5 degrees", 0x04, {0xFF, 0x08}, [](auto& i) { EXPECT_FLOAT_EQ(i.temperature, -0.5f); EXPECT_TRUE(i.temperatureValid); }},
        {"no temperature", 0x04, {0x7F, 0xFF}, [](auto& i) { EXPECT_FALSE(i.temperatureValid); }},
        {"humidity 45.5", 0x06, {45, 50}, [](auto& i) { EXPECT_FLOAT_EQ(i.humidity, 45.5f); EXPECT_TRUE(i.humidityValid); }},
        {"no humidity", 0x06, {0xFF, 0xFF}, [](auto& i) { EXPECT_FALSE(i.humidityValid); }},
        {"voltage 3", 0x60, {0x08, 0x00}, [](auto& i) { EXPECT_FLOAT_EQ(i.voltages[3], 3.305f); }},
        {"brightness calibration", 0x74, {0x77}, [](auto& i) { EXPECT_TRUE(i.supportBrightCali); EXPECT_FALSE(i.supportColorCali); }},
        {"colour calibration", 0x74, {0x99}, [](auto& i) { EXPECT_FALSE(i.supportBrightCali); EXPECT_TRUE(i.supportColorCali); }},
        {"neither calibration", 0x74, {0x78}, [](auto& i) { EXPECT_FALSE(i.supportBrightCali); EXPECT_FALSE(i.supportColorCali); }},
        {"beacon wins", 0xF7, {0xFF}, [](auto& i) { EXPECT_TRUE(i.beacon); EXPECT_EQ(i.testModuleType, 1); }},
        {"beacon bits only", 0xF7, {0x03}, [](auto& i) { EXPECT_TRUE(i.beacon); EXPECT_EQ(i.testModuleType, 1); }},
        {"pattern code 1", 0xF7, {0x0C}, [](auto& i) { EXPECT_FALSE(i.beacon); EXPECT_EQ(i.testModuleType, 3); }},
        {"code without running bit", 0xF7, {0x08}, [](auto& i) { EXPECT_EQ(i.testModuleType, 0); }},
        {"calibration code 5", 0x48, {0x05}, [](auto& i) { EXPECT_EQ(i.calibrationType, 3); }},
        {"calibration code 3", 0x48, {0x03}, [](auto& i) { EXPECT_EQ(i.calibrationType, 0); }},
        {"frame sum x256", 0x26, {0, 0, 1, 0}, [](auto& i) { EXPECT_EQ(i.frameSum, 65536u); }},
        {"no serial number", 0xBD, std::vector<uint8_t>(16, 0xFF), [](auto& i) { EXPECT_EQ(i.serialNumber, ""); }},
        {"serial of 16 characters", 0xBD, std::vector<uint8_t>(16, 'A'), [](auto& i) { EXPECT_EQ(i.serialNumber, std::string(16, 'A')); }},
        {"fans", 0xB4, {0x02, 0, 9, 0x01, 0x02}, [](auto& i) { EXPECT_FALSE(i.fanValid[0]); EXPECT_TRUE(i.fanValid[1]); EXPECT_EQ(i.fanSpeed[1], 258); }},
        {"power supplies", 0x7E, {0x7C}, [](auto& i) { for (bool b : i.powerNormal) EXPECT_TRUE(b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh reply, so that one case's bytes cannot leak into the next.
        Reply r = basicReply(SCard{});
        std::copy(c.bytes.begin(), c.bytes.end(), r.begin() + c.offset);
        Nmiravo::SRcvCardInfo info;
        // Decodes a single buffer directly, with no update open and nothing stored in the model.
        ASSERT_TRUE(helper->InitRcvBuf08Ex(SRcvBuffer{r.data(), static_cast<int>(r.size())}, info));
        c.check(info);
    }
}

TEST_F(ReceiverIntakeTest, ShortRepliesAreSkippedWithALogLine)
{
    LogCapture log;
    Reply basic = basicReply(SCard{});
    Reply module = moduleReply(0, false, {{0, 1}});
    helper->SetRcvUpdateBegin(kPort);
    // 0x173 is one byte short. The second gamut starts at 0x144 and takes 48 bytes, so a basic
    // reply must reach 0x174, the length accepted in the next call. The null buffer has to be
    // skipped in spite of its full length.
    helper->SetReceiverBasicInfos({SRcvBuffer{basic.data(), 0x173}, SRcvBuffer{nullptr, 2047}}, false);
    helper->SetReceiverBasicInfos({SRcvBuffer{basic.data(), 0x174}}, false);
    // One byte short again: the CRC table ends at 0x328 + 16 * 4 = 872.
    helper->SetRcvModuleColorGamutInfoOriginal0t15({SRcvBuffer{module.data(), 871}});
    // The last upgrade field is two bytes at 0x19, so 27 bytes are needed.
    helper->SetReceiverUpgradeStatus({SRcvBuffer{basic.data(), 26}});
    // Even the accepted reply is not in the model yet; storing waits for the end of the update.
    EXPECT_TRUE(stored().empty());
    helper->SetRcvUpdateFinished();
    auto cards = stored();
    ASSERT_EQ(cards.size(), 1u);
    // The card is stored without modules and with the default flash type, so the refused replies
    // left nothing behind.
    EXPECT_TRUE(cards[0].module_infos.empty());
    EXPECT_EQ(cards[0].upgrade_status.op_flash_type, 0);
    EXPECT_FALSE(helper->ReceiverBasicInfoValidity({SRcvBuffer{basic.data(), 100}}));
    // Five buffers were refused, four too short and one null. The bound of four leaves open what
    // is logged for the null one.
    EXPECT_GE(log.count("shorter than"), 4u);
}

TEST_F(ReceiverIntakeTest, ModuleRepliesPresenceCrcAndValidity)
{
    // Module slots 0, 1, 2 present with 0x01, 0x80 and 0x81; slot 3 absent.
    Reply gamut = moduleReply(0, false, {{0, 0x01}, {1, 0x80}, {2, 0x81}});
    // Compares the two CRC routines while the blocks are still intact, since the checks below take
    // blockCrc as correct.
    for (int k = 0; k < 3; ++k) {
        const unsigned char* block = &gamut[0x28 + 48 * k];
        EXPECT_EQ(pythonCrc(block, 48), rcvtest::blockCrc(block, 48)) << k;
    }
    // The stored CRC is left as it was, so the block no longer matches it.
    gamut[0x28 + 48 * 2 + 5] ^= 0x10;  // one flipped bit in block 2
    Reply cabinet = moduleReply(0, true, {{0, 0x01}, {1, 0x01}});
    cabinet[0x328 + 4] ^= 0x01;  // CRC of block 1 wrong
    // Card 9 has no basic reply in this update. Its module reply must be ignored and must not
    // create a card, hence the single card asserted below.
    Reply unknown = moduleReply(9, false, {{0, 0x01}});
    helper->SetRcvUpdateBegin(kPort);
    // Brings card 0, to which the module replies are matched by the index they carry at 0x06.
    helper->SetReceiverBasicInfos(buffers({basicReply(SCard{})}), false);
    helper->SetRcvModuleColorGamutInfoOriginal0t15(buffers({gamut, unknown}));
    helper->SetRcvModuleCabinetTypeInfo0t15(buffers({cabinet}));
    helper->SetRcvUpdateFinished();
    auto cards = stored();
    ASSERT_EQ(cards.size(), 1u);
    const auto& modules = cards[0].module_infos;
    // The gamut reply names three modules and the cabinet reply two of the same, so the two merge
    // into three records. Module 2 is listed although its block is damaged: presence is decided by
    // the presence byte, not by the CRC.
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules.at(0).in_index, 0);
    // in_index is the position of the highest set bit in the presence byte: 0x01 gives 0, and both
    // 0x80 and 0x81 give 7.
    EXPECT_EQ(modules.at(1).in_index, 7);
    EXPECT_EQ(modules.at(2).in_index, 7);
    EXPECT_EQ(modules.at(1).jx_index, 1);
    EXPECT_TRUE(modules.at(2).valid);
    // The first value of block k is base + k, here 100 + 1. It shows that module 1 was read from
    // its own block.
    EXPECT_FLOAT_EQ(modules.at(1).origin_gamut.rb, 101.0f);
    EXPECT_FLOAT_EQ(modules.at(2).origin_gamut.rb, 0.0f) << "a wrong CRC zeroes that gamut";
    EXPECT_FLOAT_EQ(modules.at(2).origin_gamut.wy, 0.0f);
    EXPECT_FLOAT_EQ(modules.at(2).after_gamut.rb, 244.0f) << "the other gamut keeps its default";
    EXPECT_EQ(modules.at(0).manufacture_id, 0x100);
    EXPECT_EQ(modules.at(1).manufacture_id, 0) << "a wrong CRC zeroes the identifiers";
    EXPECT_EQ(modules.at(2).manufacture_id, -1) << "absent from the cabinet reply: the default";

    // Both replies contain a damaged block and still count as valid, because the rest of their
    // blocks are good. A reply fails when all sixteen CRCs are wrong, as in allBad, and an empty
    // list fails too.
    EXPECT_TRUE(helper->RcvModuleColorGamutInfoOriginal0t15Validity(buffers({gamut})));
    EXPECT_TRUE(helper->RcvModuleCabinetTypeInfo0t15Validity(buffers({cabinet})));
    Reply allBad = moduleReply(0, true, {{0, 0x01}, {5, 0x01}});
    for (int k = 0; k < 16; ++k) {
        allBad[0x328 + 4 * k] ^= 0xFF;
    }
    EXPECT_FALSE(helper->RcvModuleCabinetTypeInfo0t15Validity(buffers({allBad})));
    EXPECT_FALSE(helper->RcvModuleCabinetTypeInfo0t15Validity({}));
    Reply implausible = moduleReply(0, false, {}, 200000.0f);
    // Makes the values themselves unacceptable: brightness starts at 200000 and the other numbers
    // are set to 1.5. The CRC is then computed again, so the refusal below comes from the values
    // and not from a mismatch.
    for (int k = 0; k < 16; ++k) {
        for (int i = 0; i < 12; ++i) {
            if (i % 3 != 0) rcvtest::putF32(implausible, 0x28 + 48 * k + 4 * i, 1.5f);
        }
        rcvtest::putLe32(implausible, 0x328 + 4 * k, rcvtest::blockCrc(&implausible[0x28 + 48 * k], 48));
    }
    EXPECT_FALSE(helper->RcvModuleColorGamutInfoAfter0t15Validity(buffers({implausible})));

    Reply basic = basicReply(SCard{});
    // Twenty-four floats from 0x114 cover both gamuts of the basic reply.
    for (int i = 0; i < 24; ++i) rcvtest::putF32(basic, 0x114 + 4 * i, 0.0f);
    EXPECT_FALSE(helper->ReceiverBasicInfoValidity(buffers({basic})));
    for (int i = 0; i < 24; ++i) rcvtest::putF32(basic, 0x114 + 4 * i, 200000.0f);
    EXPECT_FALSE(helper->ReceiverBasicInfoValidity(buffers({basic})));
    // A single believable value among the 24 is enough. Number 7 is in the first gamut, and the
    // other 23 stay at 200000.
    rcvtest::putF32(basic, 0x114 + 4 * 7, 0.5f);
    EXPECT_TRUE(helper->ReceiverBasicInfoValidity(buffers({basic})));
    EXPECT_FALSE(helper->ReceiverBasicInfoValidity({}));
}

TEST_F(ReceiverIntakeTest, SixteenToThirtyOneUseTheOddPresenceBytes)
{
    // Module 16 uses block 0 and presence byte 0x09.
    Reply gamut = moduleReply(0, false, {{16, 0x04}});
    helper->SetRcvUpdateBegin(kPort);
    helper->SetReceiverBasicInfos(buffers({basicReply(SCard{})}), false);
    helper->SetRcvModuleColorGamutInfoAfter16t31(buffers({gamut}));
    // The same reply is given to the 0 to 15 reader as well. That reader looks at the even
    // presence bytes, which are all zero here, so it must add no module; the size of 1 below
    // proves it.
    helper->SetRcvModuleColorGamutInfoAfter0t15(buffers({gamut}));
    helper->SetRcvUpdateFinished();
    const auto modules = stored()[0].module_infos;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules.at(16).jx_index, 16);
    // 0x04 has bit 2 as its highest bit.
    EXPECT_EQ(modules.at(16).in_index, 2);
    EXPECT_FLOAT_EQ(modules.at(16).after_gamut.rb, 100.0f);
}

TEST_F(ReceiverIntakeTest, UpgradeStatusByPosition)
{
    LogCapture log;
    SCard a;
    // The cards are numbered 0 and 1 to match the first two places in the upgrade list.
    a.index = 0;
    SCard b;
    b.index = 1;
    helper->SetRcvUpdateBegin(kPort);
    helper->SetReceiverBasicInfos(buffers({basicReply(a), basicReply(b)}), false);
    // Four replies for two cards, with different flash types so that a shifted assignment would
    // show. Places 2 and 3 have no card: those replies are dropped with one log line apiece, and
    // the first two are still used.
    helper->SetReceiverUpgradeStatus(buffers({upgradeReply(3), upgradeReply(4), upgradeReply(5), upgradeReply(6)}));
    helper->SetRcvUpdateFinished();
    auto cards = stored();
    EXPECT_EQ(cards[0].upgrade_status.op_flash_type, 3);
    EXPECT_EQ(cards[1].upgrade_status.op_flash_type, 4);
    EXPECT_EQ(cards[1].upgrade_status.op_flash_frame, 9);
    // The flag byte is 0x0B, binary 1011, so three of the four flags are expected set and one
    // clear.
    EXPECT_TRUE(cards[1].upgrade_status.b_support_sdram);
    EXPECT_TRUE(cards[1].upgrade_status.b_has_golden_backup);
    EXPECT_FALSE(cards[1].upgrade_status.b_support_sel_part);
    EXPECT_TRUE(cards[1].upgrade_status.b_support_golden_upgrade);
    EXPECT_EQ(cards[1].upgrade_status.start_addr, 0x1234);
    EXPECT_EQ(cards[1].upgrade_status.file_length, 0x200);
    EXPECT_EQ(log.count("SetReceiverUpgradeStatus: cannot find receiverIndex:2 in m_tmpRcvInfos!"), 1u);
    EXPECT_EQ(log.count("SetReceiverUpgradeStatus: cannot find receiverIndex:3 in m_tmpRcvInfos!"), 1u);
}

TEST_F(ReceiverIntakeTest, ReadBackSequences)
{
    // Each case: a first read-back that sets the port up, then the second
    // one with the notifications it must push and the temperatures stored.
    auto card = [](uint16_t index, uint8_t deg, uint8_t sixteenths = 0) {
        // The sixteenths decide the temperature cases: 4 is 0.25 degrees, 5 is 0.3125.
        SCard c;
        c.index = index;
        c.tempInt = deg;
        c.tempSixteenths = sixteenths;
        return c;
    };
    struct Case {
        const char* name;
        std::vector<SCard> first;
        std::vector<SCard> second;
        std::vector<uint32_t> ids;
        std::vector<double> storedTemps;
    };
    // Same index as an existing card but another family. The intake must treat it as a different
    // card, hence an add and a miss where a change might be expected.
    SCard family = card(1, 30);
    family.family = 0x99;
    SCard worked = card(0, 30);
    worked.workTime = 1000 + 30000;
    SCard workedLess = card(0, 30);
    workedLess.workTime = 1000 + 29999;
    SCard pattern = card(1, 30);
    pattern.state = 0x0C;
    // A temperature change starts between 0.25 and 0.3125 degrees, a work time change at exactly
    // 30000. Where nothing is told, the stored temperature stays at the old value: after "both
    // 0.125 warmer" the model still holds 30, not 30.125. Where an update causes several frames,
    // they come in the order add, miss.
    const Case cases[] = {
        {"new cards", {}, {card(0, 30), card(1, 30)}, {0x010504}, {30, 30}},
        {"one card 0.5 warmer: both changed", {card(0, 30), card(1, 30)}, {card(0, 30, 8), card(1, 30)},
         {0x010506}, {30.5, 30}},
        {"both 0.125 warmer: nothing", {card(0, 30), card(1, 30)}, {card(0, 30, 2), card(1, 30, 2)}, {}, {30, 30}},
        {"0.3125 warmer is a change", {card(0, 30)}, {card(0, 30, 5)}, {0x010506}, {30.3125}},
        {"0.25 warmer is not", {card(0, 30)}, {card(0, 30, 4)}, {}, {30}},
        {"work time +30000", {card(0, 30)}, {worked}, {0x010506}, {30}},
        {"work time +29999", {card(0, 30)}, {workedLess}, {}, {30}},
        {"test pattern of one of three", {card(0, 30), card(1, 30), card(2, 30)}, {card(0, 30), pattern, card(2, 30)},
         {0x010506}, {30, 30, 30}},
        {"replaced by another family", {card(0, 30), card(1, 30)}, {card(0, 30), family}, {0x010504, 0x010505},
         {30, 30}},
        {"no card answers", {card(0, 30), card(1, 30), card(2, 30)}, {}, {0x010505}, {}},
        {"added and missed", {card(0, 30)}, {card(1, 30)}, {0x010504, 0x010505}, {30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's cards, which would otherwise turn the first read-back into a
        // change or a miss.
        std::map<int, SReceiverStatus> none;
        device->SetPortReceiversInfo(kMask, none);
        // Its frames are taken and dropped inside readBack, so the ids below belong to the second
        // read-back.
        readBack(c.first);
        const auto frames = readBack(c.second);
        EXPECT_EQ(ids(frames), c.ids);
        std::vector<double> temps;
        // The map runs by card index, so the temperatures come out in the order of the cases'
        // lists.
        for (const auto& [index, stored] : stored()) {
            temps.push_back(stored.temperature);
        }
        // Exact comparison of doubles is sound here because sixteenths have an exact binary form.
        EXPECT_EQ(temps, c.storedTemps);
    }
}

TEST_F(ReceiverIntakeTest, PushedListsAndDriftAgainstTheLastReport)
{
    SCard a;
    a.index = 0;
    readBack({a});
    // 30.25 is no change and the model keeps 30.0; 30.3125 then is one.
    a.tempSixteenths = 4;
    EXPECT_TRUE(readBack({a}).empty());
    // This is what lets slow drift be noticed. Had the model moved on to 30.25, the next reading
    // would be just 0.0625 away and would be no change either; measured from 30.0 it is 0.3125
    // away and is told.
    EXPECT_DOUBLE_EQ(stored()[0].temperature, 30.0);
    a.tempSixteenths = 5;
    auto frames = readBack({a});
    ASSERT_EQ(ids(frames), std::vector<uint32_t>{0x010506});
    // The expected bytes are built from the stored card, so the frame must carry the values now in
    // the model.
    std::vector<SReceiverStatus> expected = {stored()[0]};
    EXPECT_EQ(frames[0].data, miravoToHost::getReceiverChange(expected).data);

    // Three cards gone: one miss listing all three masks.
    SCard b = a;
    b.index = 1;
    SCard c = a;
    c.index = 2;
    // Adds cards 1 and 2 beside card 0, which is already stored.
    readBack({a, b, c});
    frames = readBack({});
    ASSERT_EQ(ids(frames), std::vector<uint32_t>{0x010505});
    // The masks are expected in index order; another order would give other bytes.
    EXPECT_EQ(frames[0].data, miravoToHost::getReceiverMiss({SReceiverMask{kMask, 0}, SReceiverMask{kMask, 1},
                                                             SReceiverMask{kMask, 2}})
                                  .data);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ReceiverIntakeTest, BasicOnlyReadBackKeepsModulesAndUpgradeStatus)
{
    SCard a;
    // Written out because readBack sends no upgrade replies, and the keep flag has to be tested
    // for both kinds of extra data.
    helper->SetRcvUpdateBegin(kPort);
    helper->SetReceiverBasicInfos(buffers({basicReply(a)}), false);
    helper->SetRcvModuleColorGamutInfoOriginal0t15(buffers({moduleReply(0, false, {{0, 1}, {1, 1}})}));
    helper->SetReceiverUpgradeStatus(buffers({upgradeReply(7)}));
    helper->SetRcvUpdateFinished();
    ASSERT_EQ(stored()[0].module_infos.size(), 2u);
    pushed();

    // With keep set, the modules and the upgrade status come from the stored card, since the
    // replies of this update contain neither.
    readBack({a}, true);
    EXPECT_EQ(stored()[0].module_infos.size(), 2u);
    EXPECT_EQ(stored()[0].upgrade_status.op_flash_type, 7);
    readBack({a}, false);
    EXPECT_TRUE(stored()[0].module_infos.empty()) << "a full read-back takes modules from the replies only";
    EXPECT_EQ(stored()[0].upgrade_status.op_flash_type, 0);
}

TEST_F(ReceiverIntakeTest, RecordFieldsFromTheReply)
{
    SCard a;
    // The type is changed from the default so that the check below cannot pass on a default value.
    a.type = 0x65;
    readBack({a});
    const SReceiverStatus r = stored()[0];
    EXPECT_EQ(r.mask, kMask);
    EXPECT_EQ(r.rcv_type, 0x65);
    EXPECT_EQ(r.serial_number, "SN-CARD");
    EXPECT_EQ(r.manufacture_id, 0x12);
    EXPECT_EQ(r.max_brightness, 1500);
    // basicReply writes 10 and the intake counts in units of 256: 10 * 256 = 2560.
    EXPECT_EQ(r.frame_sum, 2560);
    EXPECT_FLOAT_EQ(r.brightness, 1.0f);
    // The entry counts are fixed at four voltages, five supplies and two fans. An entry without a
    // reading is still there with valid false, so readers must look at valid and not at the size.
    ASSERT_EQ(r.voltage_infos.size(), 4u);
    ASSERT_EQ(r.power_infos.size(), 5u);
    ASSERT_EQ(r.fan_infos.size(), 2u);
    const bool volts[4] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.voltage_infos.at(i).valid, volts[i]) << i;
        EXPECT_EQ(r.voltage_infos.at(i).index, i);
    }
    EXPECT_NEAR(r.voltage_infos.at(0).voltage, 5.0, 1e-6);
    EXPECT_TRUE(r.power_infos.at(0).valid && r.power_infos.at(1).valid);
    EXPECT_FALSE(r.power_infos.at(2).valid || r.power_infos.at(4).valid);
    // The reply has 0x0C at 0x7E: bits 2 and 3 are set, which stand for supplies 0 and 1.
    EXPECT_TRUE(r.power_infos.at(0).normal);
    EXPECT_TRUE(r.power_infos.at(1).normal);
    EXPECT_FALSE(r.power_infos.at(2).normal);
    EXPECT_TRUE(r.fan_infos.at(0).valid);
    EXPECT_EQ(r.fan_infos.at(0).speed, 1200);
}

TEST_F(ReceiverIntakeTest, ThresholdsAgainstTheStoredCard)
{
    // The reply reads 30.0 degrees, 40.0 percent, work time 1000; the
    // stored card differs by exactly the amounts below.
    struct Case {
        const char* name;
        double temperature;
        double humidity;
        int32_t workTime;
        bool changed;
    };
    // Here the model is moved instead of the reply, which gives steps that sixteenths cannot
    // express. Humidity changes at 2.0 but not at 1.5 percent. The work time cases have the reply
    // above the stored value by 30000 and by 29999, so the limit itself already counts as a
    // change.
    const Case cases[] = {
        {"0.3 degrees", 29.7, 40.0, 1000, true},
        {"0.2 degrees", 29.8, 40.0, 1000, false},
        {"humidity 2.0", 30.0, 38.0, 1000, true},
        {"humidity 1.5", 30.0, 38.5, 1000, false},
        {"work time 30000 less", 30.0, 40.0, 1000 - 30000, true},
        {"work time 29999 less", 30.0, 40.0, 1000 - 29999, false},
    };
    SCard a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, SReceiverStatus> none;
        device->SetPortReceiversInfo(kMask, none);
        readBack({a});
        // Edits a card that came from a real read-back, so that these three readings are the only
        // difference from the reply. A record built by hand could differ in other fields and be
        // reported for those.
        auto cards = stored();
        cards[0].temperature = c.temperature;
        cards[0].humidity = c.humidity;
        cards[0].work_time = c.workTime;
        device->SetPortReceiversInfo(kMask, cards);
        const auto frames = readBack({a});
        EXPECT_EQ(ids(frames), c.changed ? std::vector<uint32_t>{0x010506} : std::vector<uint32_t>{});
        // A told change replaces the reading with the reply's 30.0; an untold one leaves the
        // stored value, which remains the base for the next comparison.
        EXPECT_DOUBLE_EQ(stored()[0].temperature, c.changed ? 30.0 : c.temperature);
    }
}

namespace {

// Whether the last update of the port skipped its reading: the debug line
// of a skipped one.
constexpr const char* kAsBefore = "replies as before, nothing read";

}  // namespace

TEST_F(ReceiverIntakeTest, QuietPassesOfTenThousandCardsStillTellEveryChange)
{
    // The standing detection's basic passes over one port of 10,000 cards.
    // Three passes as before, a change, three passes as the change left it,
    // then (for a reply's change) the replies of before again: each change
    // told once, and only the third pass of a run skipped.
    constexpr uint16_t kCards = 10000;
    // A notification of every card outgrows the default queue bound.
    storage_test::CScopedEnv bound("BEXON_PUSH_QUEUE_MAX_BYTES", "1073741824");
    // A push queue of the test's own, emptied through getPushFrames. The helper keeps a pointer to
    // this local object, so it must get the fixture's queue back before the test ends. An ASSERT
    // added in between could return early and leave the pointer behind.
    CActivePushToHostThread wide;
    wide.SetExit();
    helper->SetPushThread(&wide);
    std::vector<SCard> wall(kCards);
    for (uint16_t i = 0; i < kCards; ++i) {
        wall[i].index = i;
    }
    // Built once and reused, so that passes described as before really see identical bytes.
    const std::vector<Reply> before = [&] {
        std::vector<Reply> replies;
        for (const SCard& c : wall) {
            replies.push_back(basicReply(c));
        }
        return replies;
    }();
    // Returns a function that edits one stored card and writes the whole list back. The index and
    // the edit are captured by value because the returned function runs later, when the arguments
    // are gone. The index must exist, since at() throws otherwise.
    const auto storedCard = [this](int index, const std::function<void(SReceiverStatus&)>& change) {
        return [this, index, change] {
            auto cards = stored();
            change(cards.at(index));
            device->SetPortReceiversInfo(kMask, cards);
        };
    };
    // A case sets either reply or store and leaves the other null; the loop chooses by testing
    // reply. toldBack has a meaning for reply changes alone.
    struct Case {
        const char* name;
        std::function<void(std::vector<Reply>&)> reply;  // the replies' change, or
        std::function<void()> store;                      // the stored cards'
        std::vector<uint32_t> told;
        std::vector<uint32_t> toldBack;  // the replies as before again
    };
    // A change must be noticed wherever it sits among the 10,000 cards, so the cases use first,
    // middle and last positions. The module case is the odd one: keep is set, so the altered
    // modules are taken over and nothing is told, yet the pass must still read the replies because
    // the store is no longer what it was.
    const Case cases[] = {
        {"one card a degree warmer", [](auto& r) { r[4321][0x04] += 1; }, nullptr, {0x010506}, {0x010506}},
        {"the last card gone", [](auto& r) { r.pop_back(); }, nullptr, {0x010505}, {0x010504}},
        {"one card of another family", [](auto& r) { rcvtest::putLe16(r[17], 0xCF, 0x99); }, nullptr,
         {0x010504, 0x010505}, {0x010504, 0x010505}},
        {"one card's test pattern", [](auto& r) { r[5000][0xF7] = 0x0C; }, nullptr, {0x010506}, {0x010506}},
        {"a stored card's beacon", nullptr, [this] { device->SetReceiverBeacon(kMask, 77, true); }, {0x010506}, {}},
        {"a stored card 0.5 degrees off", nullptr,
         storedCard(9000, [](SReceiverStatus& c) { c.temperature += 0.5; }), {0x010506}, {}},
        {"a stored card's modules", nullptr,
         storedCard(3, [](SReceiverStatus& c) { c.module_infos[0].jx_index = 0; }), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the port and the queue, so that the first pass below reports the cards as new.
        std::map<int, SReceiverStatus> none;
        device->SetPortReceiversInfo(kMask, none);
        wide.getPushFrames();
        struct Pass {
            std::vector<uint32_t> told;
            bool skipped;
            // Lets gtest compare whole passes, ids and skip together.
            bool operator==(const Pass&) const = default;
        };
        const auto pass = [this, &wide](const std::vector<Reply>& replies) {
            // A new capture for this pass, so the count does not include the lines of earlier
            // ones.
            LogCapture log;
            helper->SetRcvUpdateBegin(kPort);
            helper->SetReceiverBasicInfos(buffers(replies), true);
            helper->SetRcvUpdateFinished();
            return Pass{ids(wide.getPushFrames()), log.count(kAsBefore) == 1};
        };
        // The pass after the add still reads, because the add has just altered the store. Having
        // found nothing to tell, it allows the next two to be skipped.
        const std::vector<Pass> quietRun = {{{}, false}, {{}, true}, {{}, true}};
        EXPECT_EQ(pass(before), (Pass{{0x010504}, false}));
        std::vector<Pass> passes;
        for (int i = 0; i < 3; ++i) {
            passes.push_back(pass(before));
        }
        EXPECT_EQ(passes, quietRun) << "as before";
        // A copy, since before is needed unchanged for the return. For a store change the copy
        // stays equal to before, and the model alone differs.
        std::vector<Reply> after = before;
        if (c.reply) {
            c.reply(after);
        } else {
            c.store();
        }
        passes.clear();
        for (int i = 0; i < 3; ++i) {
            passes.push_back(pass(after));
        }
        // The first pass after any of these changes must be read. A skip here would mean a lost
        // notification.
        EXPECT_EQ(passes[0], (Pass{c.told, false})) << "the change";
        // A told change writes to the store, so the second pass has to read again and only the
        // third is skipped. When nothing was told, as in the module case, the second pass may
        // already be skipped, which is what c.told.empty() expresses.
        EXPECT_EQ(std::vector<Pass>(passes.begin() + 1, passes.end()),
                  (std::vector<Pass>{{{}, c.told.empty()}, {{}, true}}))
            << "as the change left it";
        // Going back is a change too, against the state the middle passes left: the card removed
        // earlier is now told as added.
        if (c.reply) {
            EXPECT_EQ(pass(before), (Pass{c.toldBack, false})) << "as before again";
        }
        EXPECT_EQ(stored().size(), before.size());
    }
    // Puts the fixture's queue back before wide is destroyed.
    helper->SetPushThread(&push);
}

TEST_F(ReceiverIntakeTest, AnUpdateReadingMoreAfterRepliesAsBeforeReadsThemToo)
{
    // Two cards read quietly until their replies are skipped; then an
    // update that reads the same replies and more: the replies are read,
    // nothing is skipped, and what the rest brings is stored and told.
    SCard second;
    second.index = 1;
    const std::vector<Reply> basics = {basicReply(SCard{}), basicReply(second)};
    SCard third;
    third.index = 2;
    // more runs between the basic replies and the end of the update. The decision to skip
    // therefore cannot be final when the basic replies arrive, since what follows may still need
    // the cards.
    struct Case {
        const char* name;
        std::function<void()> more;
        std::vector<uint32_t> told;
        std::function<void(const std::map<int, SReceiverStatus>&)> check;
        bool skipped = false;
    };
    // The upgrade list has two replies because they go by place: the second, with type 7, is for
    // card 1. In the second basic list card 2 joins cards 0 and 1 instead of replacing them, so
    // three are stored. The last case adds nothing and shows that the same setup does end in a
    // skip.
    const Case cases[] = {
        {"module replies", [&] { helper->SetRcvModuleColorGamutInfoOriginal0t15(buffers({moduleReply(1, false, {{0, 1}})})); },
         {0x010506}, [](const auto& cards) { EXPECT_EQ(cards.at(1).module_infos.size(), 1u); }},
        {"upgrade replies", [&] { helper->SetReceiverUpgradeStatus(buffers({upgradeReply(3), upgradeReply(7)})); },
         {0x010506}, [](const auto& cards) { EXPECT_EQ(cards.at(1).upgrade_status.op_flash_type, 7); }},
        {"a second basic list", [&] { helper->SetReceiverBasicInfos(buffers({basicReply(third)}), true); },
         {0x010504}, [](const auto& cards) { EXPECT_EQ(cards.size(), 3u); }},
        {"nothing more", [] {}, {}, [](const auto& cards) { EXPECT_EQ(cards.size(), 2u); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, SReceiverStatus> none;
        device->SetPortReceiversInfo(kMask, none);
        // The first pass adds the cards, the second reads and finds nothing, the third can be
        // skipped. The update under test thus starts from the quiet state.
        for (int i = 0; i < 3; ++i) {
            helper->SetRcvUpdateBegin(kPort);
            helper->SetReceiverBasicInfos(buffers(basics), true);
            helper->SetRcvUpdateFinished();
        }
        pushed();
        // Opened after the three setup passes, whose own skip line would spoil the count.
        LogCapture log;
        helper->SetRcvUpdateBegin(kPort);
        helper->SetReceiverBasicInfos(buffers(basics), true);
        c.more();
        helper->SetRcvUpdateFinished();
        EXPECT_EQ(log.count(kAsBefore), c.skipped ? 1u : 0u);
        EXPECT_EQ(ids(pushed()), c.told);
        const auto cards = stored();
        // Guards against storing just the extra data: had the basic replies been passed over,
        // cards 0 and 1 would be missing.
        EXPECT_EQ(cards.count(0) + cards.count(1), 2u) << "the cards as before kept";
        c.check(cards);
    }
    // Without the keep flag the stored modules are not taken: never skipped.
    helper->SetRcvUpdateBegin(kPort);
    // Gives card 1 a stored module, so that dropping the keep flag has something to take away.
    helper->SetReceiverBasicInfos(buffers(basics), true);
    helper->SetRcvModuleColorGamutInfoOriginal0t15(buffers({moduleReply(1, false, {{0, 1}})}));
    helper->SetRcvUpdateFinished();
    // Basic passes with keep set bring the port back to quiet and leave the module in place, as
    // the assertion after them confirms.
    for (int i = 0; i < 2; ++i) {
        helper->SetRcvUpdateBegin(kPort);
        helper->SetReceiverBasicInfos(buffers(basics), true);
        helper->SetRcvUpdateFinished();
    }
    ASSERT_EQ(stored().at(1).module_infos.size(), 1u);
    pushed();
    LogCapture log;
    helper->SetRcvUpdateBegin(kPort);
    // The bytes are the same as before and only the flag differs. A skip would keep the old
    // module, but an update without keep must drop it and tell the change.
    helper->SetReceiverBasicInfos(buffers(basics), false);
    helper->SetRcvUpdateFinished();
    EXPECT_EQ(log.count(kAsBefore), 0u);
    EXPECT_TRUE(stored().at(1).module_infos.empty());
    EXPECT_EQ(ids(pushed()), std::vector<uint32_t>{0x010506});
}
