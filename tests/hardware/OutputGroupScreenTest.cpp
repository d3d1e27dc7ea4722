/*
 * Exercises the screen side of COutputGroup: test patterns, trimming, camera correction, split
 * lines, the subtitle and logo overlays, send progress and zero delay. A typical check calls a
 * setter, reads the record back through a getter, flattens it with bytesOf and looks at fixed byte
 * offsets, so a moved field fails even if its value is right. Setters that answer return 1 for a
 * change and 0 for an equal or refused value. The typeface check also starts python3 through a
 * shell, so that program has to be on the machine running the tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hardware/COutputGroup.h"
#include "hardware/RecordBytes.h"

namespace {

// Decodes GB2312 bytes with python3's codec; the UTF-8 text, or "" on failure.
std::string decodeGb2312(const std::vector<uint8_t>& bytes)
{
    std::string hex;
    // Two hex digits and the terminating null that snprintf writes.
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        hex += digits;
    }
    // The hex text holds only digits and the letters a to f, so it cannot close the quotes around
    // it. Bytes BA DA CC E5 become badacce5.
    const std::string command = "python3 -c \"import sys; sys.stdout.buffer.write(bytes.fromhex('" + hex +
                                "').decode('gb2312').encode('utf-8'))\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string text;
    char buffer[64];
    size_t n = 0;
    // A pipe may deliver its output in pieces and the text may exceed the buffer, so reading goes
    // on until fread returns 0.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        text.append(buffer, n);
    }
    // Python ends with a non-zero status when the bytes are not valid GB2312. Text already read is
    // then dropped, so a failed decode cannot pass for a short result.
    return pclose(pipe) == 0 ? text : std::string{};
}

TEST(OutputGroupScreen, NewGroupRealTimeBlockAndZeroDelay)
{
    const COutputGroup group;
    // Starting from 73 zero bytes makes the comparison cover the length and every byte not named
    // below.
    std::vector<uint8_t> expected(73, 0);
    expected[11] = 1;  // stretch
    // Little-endian, so 8 goes in byte 12 and byte 13 stays 0.
    expected[12] = 8;  // spacing (u16)
    expected[14] = 50;  // speed
    expected[15] = 3;
    EXPECT_EQ(bytesOf(group.GetOGRealTimeParam()), expected);
    EXPECT_EQ(group.GetOG0Delay(), 0);
    EXPECT_EQ(bytesOf(group.GetOGLogoInfo()), std::vector<uint8_t>(17, 0));
    EXPECT_EQ(bytesOf(group.GetSplitLineInfo()), std::vector<uint8_t>(135, 0));
    EXPECT_EQ(bytesOf(group.GetOutputPortSplitLineInfo()), std::vector<uint8_t>(135, 0));
}

TEST(OutputGroupScreen, SubtitleDefaultsNameTheHeiTypeface)
{
    // The bytes are held in a vector of their own, so they stay usable after the temporary group
    // is gone.
    const std::vector<uint8_t> subtitle = bytesOf(COutputGroup().GetOGSubtitleInfo());
    ASSERT_EQ(subtitle.size(), 1164u);
    // The parameter block follows the eight bytes of enable and valid. Offsets from param are
    // therefore 8 lower than offsets in subtitle.
    const uint8_t* param = &subtitle[8];
    const std::vector<uint8_t> face(param + 1, param + 5);
    EXPECT_EQ(face, (std::vector<uint8_t>{0xBA, 0xDA, 0xCC, 0xE5}));
    // Two characters, each two bytes in GB2312 and three in UTF-8.
    EXPECT_EQ(decodeGb2312(face), "\xE9\xBB\x91\xE4\xBD\x93");  // 黑体
    // The name field runs from byte 1 to byte 64 of the block; what the four name bytes leave
    // unused must be zero.
    for (size_t i = 5; i <= 64; ++i) {
        ASSERT_EQ(+param[i], 0) << "typeface field byte " << i;
    }
    uint16_t size = 0;
    // Byte 65 is an odd offset, so the value is copied out and not read through a uint16_t
    // pointer.
    std::memcpy(&size, param + 65, 2);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(+param[67], 8);
    uint32_t colour = 0;
    std::memcpy(&colour, param + 69, 4);
    EXPECT_EQ(colour, 0x00FF00FFu);
    uint16_t alpha = 0;
    std::memcpy(&alpha, param + 73, 2);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(+param[75], 8);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(+subtitle[i], 0) << i;  // enable, valid
    }
    // The parameter block is 1119 bytes long and ends at 1126, so 1127 is the first byte of the
    // picture, display and progress fields behind it.
    for (size_t i = 1127; i < subtitle.size(); ++i) {
        ASSERT_EQ(+subtitle[i], 0) << i;
    }
}

// All calls work on one group, so each answer depends on what the earlier calls stored.
TEST(OutputGroupScreen, TestPatternSetters)
{
    COutputGroup group;
    EXPECT_EQ(group.SetTestMode(5, 0), 1);
    EXPECT_EQ(group.GetTestMode(), 5);
    EXPECT_EQ(group.SetTestMode(5, 0), 0);
    // The mode is the same, but the second argument is stored too, and a change in either one is
    // enough for 1.
    EXPECT_EQ(group.SetTestMode(5, 2), 1);
    EXPECT_EQ(+group.GetOGRealTimeParam().measuringColorSpace, 2);

    EXPECT_EQ(group.SetTestModeRGB(0, 0, 0), 0);
    // One differing component out of three counts as a change.
    EXPECT_EQ(group.SetTestModeRGB(0, 0, 7), 1);
    EXPECT_EQ(+group.GetOGRealTimeParam().b, 7);

    // Stretch 1, spacing 8 and speed 50 are what a new group holds, so the first call of each pair
    // answers 0.
    EXPECT_EQ(group.SetTestModeStretch(1), 0);
    EXPECT_EQ(group.SetTestModeStretch(2), 1);
    EXPECT_EQ(group.SetTestModeSpacing(8), 0);
    EXPECT_EQ(group.SetTestModeSpacing(300), 1);
    EXPECT_EQ(group.SetTestModeSpeed(50), 0);
    EXPECT_EQ(group.SetTestModeSpeed(10), 1);
    EXPECT_EQ(group.EnableScreen(1), 1);
    EXPECT_EQ(group.FreezeScreen(1), 1);
    const std::vector<uint8_t> block = bytesOf(group.GetOGRealTimeParam());
    EXPECT_EQ(+block[0], 1);
    EXPECT_EQ(+block[1], 1);
    EXPECT_EQ(+block[11], 2);
    // 300 is 0x012C, so byte 12 holds 44 and byte 13 holds 1: 44 + 256 = 300. A value above 255
    // shows that both bytes are written.
    EXPECT_EQ(block[12] | (block[13] << 8), 300);
    EXPECT_EQ(+block[14], 10);
    // No setter above touches this byte, so it still has its initial value.
    EXPECT_EQ(+block[15], 3);
}

// Two setters share one trimming record: one owns the frame, the other the crosshair. Each must
// take only its own members from the argument and leave the rest of the stored record alone.
TEST(OutputGroupScreen, TrimmingAndCameraCorrectionStoreTheirOwnBytes)
{
    COutputGroup group;
    tagSTrimmingData trimming;
    trimming.reserved[0] = 1;
    trimming.reserved[1] = 2;
    // The reserved bytes are neither compared nor stored, so this argument equals the stored
    // record.
    EXPECT_EQ(group.EnableTrimming(trimming), 0);  // differs only in bytes 1 and 2

    trimming.enable = 1;
    trimming.width = 10;
    trimming.backColor[2] = 9;
    trimming.x = 44;  // crosshair part: ignored by the frame setter
    EXPECT_EQ(group.EnableTrimming(trimming), 1);
    tagSTrimmingData stored = group.GetOGRealTimeParam().trimming;
    EXPECT_EQ(+stored.enable, 1);
    EXPECT_EQ(+stored.width, 10);
    EXPECT_EQ(+stored.backColor[2], 9);
    EXPECT_EQ(+stored.x, 0);
    // The argument still carries 1 here. A stored 0 shows that members are copied one by one and
    // not as a whole record.
    EXPECT_EQ(+stored.reserved[0], 0);

    tagSTrimmingData crosshair;  // frame part all zero: ignored
    crosshair.xValid = 1;
    crosshair.x = 44;
    crosshair.yEnd = 99;
    EXPECT_EQ(group.SetTrimmingCrosshair(crosshair), 1);
    EXPECT_EQ(group.SetTrimmingCrosshair(crosshair), 0);
    stored = group.GetOGRealTimeParam().trimming;
    // The crosshair argument has enable and width at zero, yet 1 and 10 from the frame call are
    // kept.
    EXPECT_EQ(+stored.enable, 1);
    EXPECT_EQ(+stored.width, 10);
    EXPECT_EQ(+stored.x, 44);
    EXPECT_EQ(+stored.yEnd, 99);

    tagSCameraCorrectData correct;
    correct.reserved[1] = 5;
    // The same rule holds for camera correction: a difference in a reserved byte alone is no
    // change.
    EXPECT_EQ(group.SetCameraCorrect(correct), 0);
    correct.enable = 1;
    correct.bytes[14] = 3;
    EXPECT_EQ(group.SetCameraCorrect(correct), 1);
    const tagSCameraCorrectData camera = group.GetOGRealTimeParam().cameraCorrect;
    EXPECT_EQ(+camera.enable, 1);
    EXPECT_EQ(+camera.bytes[14], 3);
    EXPECT_EQ(+camera.reserved[1], 0);
}

TEST(OutputGroupScreen, SplitLinePositions)
{
    using SetPos = int (COutputGroup::*)(uint8_t, uint8_t, const uint16_t*, uint8_t);
    using GetInfo = tagSSplitLineInfo (COutputGroup::*)() const;
    using Enable = int (COutputGroup::*)(int);
    // Pairs a label with member function pointers, so that one set of steps runs against both
    // split line records.
    struct Target {
        const char* name;
        SetPos set;
        GetInfo get;
        Enable enable;
    };
    for (const Target& t : {Target{"canvas", &COutputGroup::SetSplitLinePos, &COutputGroup::GetSplitLineInfo,
                                   &COutputGroup::EnableSplitLine},
                            Target{"ports", &COutputGroup::SetOutputPortSplitLinePos,
                                   &COutputGroup::GetOutputPortSplitLineInfo, &COutputGroup::EnableOutputPortSplitLine}}) {
        COutputGroup group;
        std::array<uint16_t, 32> full{};
        full.fill(0xAAAA);
        // Arguments are the count, the row index, the positions and their length in bytes. One row
        // holds 32 positions of two bytes, 64 in all, which is also the size of the source array;
        // copying all 200 would overrun both.
        EXPECT_EQ((group.*t.set)(32, 1, full.data(), 200), 1) << t.name;  // the limit stops at 64 bytes
        const std::array<uint16_t, 32> p = {100, 200, 300, 400, 500};
        // Three positions are six bytes, so 400 and 500 stay behind. The row still holds 0xAAAA
        // from the call above.
        EXPECT_EQ((group.*t.set)(3, 1, p.data(), 6), 1) << t.name;
        tagSSplitLineInfo info = (group.*t.get)();
        EXPECT_EQ(+info.cnt[1], 3) << t.name;
        EXPECT_EQ(+info.pos[1][0], 100) << t.name;
        EXPECT_EQ(+info.pos[1][2], 300) << t.name;
        // Zeros here show that a shorter list clears the whole row first; otherwise positions 3 to
        // 31 would still read 0xAAAA.
        for (size_t i = 3; i < 32; ++i) {
            ASSERT_EQ(+info.pos[1][i], 0) << t.name << " " << i;
        }
        EXPECT_EQ(+info.cnt[0], 0) << t.name;
        EXPECT_EQ((group.*t.set)(3, 1, p.data(), 6), 0) << t.name;
        // Row 2 is refused because only rows 0 and 1 exist, and a null pointer is refused even
        // with a valid row.
        EXPECT_EQ((group.*t.set)(3, 2, p.data(), 6), 0) << t.name;
        EXPECT_EQ((group.*t.set)(3, 0, nullptr, 6), 0) << t.name;
        EXPECT_EQ((group.*t.enable)(1), 1) << t.name;
        EXPECT_EQ((group.*t.enable)(1), 0) << t.name;
        EXPECT_EQ((group.*t.get)().enable, 1) << t.name;
    }
    // The two records are separate.
    COutputGroup group;
    const uint16_t one[1] = {7};
    group.SetSplitLinePos(1, 0, one, 2);
    EXPECT_EQ(+group.GetOutputPortSplitLineInfo().cnt[0], 0);
    tagSSplitLineInfo whole;
    whole.enable = 1;
    // The last position of a row, to show that the whole-record setter reaches the end of it.
    whole.pos[0][31] = 9;
    group.SetSplitLineInfo(whole);
    EXPECT_EQ(bytesOf(group.GetSplitLineInfo()), bytesOf(whole));
}

// The first member of each progress record picks the target: 1 is the subtitle and 0 is the logo.
// Other values, such as 2 and 7, answer 0 and store nothing.
TEST(OutputGroupScreen, SendProgressGoesToTheTargetsRecord)
{
    COutputGroup group;
    EXPECT_EQ(group.OGSubtileAndLogoSendToFpgaStatus(tagSSendStatus{2, 1, 1}), 0);
    EXPECT_EQ(group.OGSubtileAndLogoSendPercent(0, tagSSendPercent{2, 50}), 0);
    EXPECT_EQ(group.OGSubtileAndLogoDivisionNumber(0, tagSDivisionNumber{7, 3}), 0);
    EXPECT_EQ(bytesOf(group.GetOGLogoInfo()), std::vector<uint8_t>(17, 0));
    // Taken after the refused calls and before the accepted ones, as the reference for the part of
    // the record that must not move.
    const std::vector<uint8_t> subtitleBefore = bytesOf(group.GetOGSubtitleInfo());

    EXPECT_EQ(group.OGSubtileAndLogoSendToFpgaStatus(tagSSendStatus{1, 4, 5}), 1);
    EXPECT_EQ(group.OGSubtileAndLogoSendToFpgaStatus(tagSSendStatus{1, 4, 5}), 0);
    EXPECT_EQ(group.OGSubtileAndLogoSendPercent(0, tagSSendPercent{1, 60}), 1);
    EXPECT_EQ(group.OGSubtileAndLogoDivisionNumber(0, tagSDivisionNumber{1, 2}), 1);
    std::vector<uint8_t> subtitle = bytesOf(group.GetOGSubtitleInfo());
    // Bytes 1159 to 1163 come from three calls: 60 from the percentage, 4 and 5 from the status, 2
    // from the division number.
    EXPECT_EQ(+subtitle[1159], 60);
    EXPECT_EQ(+subtitle[1160], 4);
    EXPECT_EQ(+subtitle[1161], 0);
    EXPECT_EQ(+subtitle[1162], 5);
    EXPECT_EQ(+subtitle[1163], 2);
    // Cutting off the progress bytes leaves the first 1159, which must equal the earlier snapshot.
    subtitle.resize(1159);
    EXPECT_EQ(subtitle, std::vector<uint8_t>(subtitleBefore.begin(), subtitleBefore.begin() + 1159));

    // The second member matches the stored 0, so the 6 alone makes this a change.
    EXPECT_EQ(group.OGSubtileAndLogoSendToFpgaStatus(tagSSendStatus{0, 0, 6}), 1);
    EXPECT_EQ(group.OGSubtileAndLogoSendPercent(0, tagSSendPercent{0, 70}), 1);
    EXPECT_EQ(group.OGSubtileAndLogoDivisionNumber(0, tagSDivisionNumber{0, 8}), 1);
    const std::vector<uint8_t> logo = bytesOf(group.GetOGLogoInfo());
    EXPECT_EQ(+logo[12], 70);
    EXPECT_EQ(+logo[13], 0);
    EXPECT_EQ(+logo[15], 6);
    EXPECT_EQ(+logo[16], 8);
}

// One row of the overlay table: a setter call and the single byte it should alter.
struct OverlayCase {
    std::string name;
    std::function<int(COutputGroup&)> set;
    size_t offset;  // first byte that changes
    // Selects the record that offset counts in: the logo when true, the subtitle when false.
    bool logo;
};

// The values are chosen so that each call alters exactly one byte. Picture size 0x0100 lies at
// bytes 1127 and 1128, and only the high byte differs from the initial zero, hence offset 1128.
TEST(OutputGroupScreen, SubtitleAndLogoSettersChangeTheirBytes)
{
    // Starts from the block a new group holds, because an otherwise different block would change
    // more than the last byte.
    tagSOGSubtitleData param = COutputGroup().GetOGSubtitleInfo().param;
    param.bytes[1118] = 1;
    const std::vector<OverlayCase> cases = {
        {"subtitle enable", [](COutputGroup& g) { return g.EnableOGSubtitle(1); }, 0, false},
        {"subtitle valid", [](COutputGroup& g) { return g.SetOGSubtitleValid(1); }, 4, false},
        {"subtitle param", [&](COutputGroup& g) { return g.SetOGSubtitleParam(param); }, 8 + 1118, false},
        {"picture size", [](COutputGroup& g) { return g.SetOGSubtitlePictureSize(0x0100); }, 1128, false},
        {"crop area", [](COutputGroup& g) { return g.SetOGSubtitlePictureCorpArea({0, 0, 0, 2}); }, 1137, false},
        {"display pos", [](COutputGroup& g) { return g.SetOGSubtitleDisplayPos({1, 0}); }, 1139, false},
        {"display size", [](COutputGroup& g) { return g.SetOGSubtitleDisplaySize({0, 1}); }, 1145, false},
        {"area offset", [](COutputGroup& g) { return g.SetOGSubtitleDisplayAreaOffset(1); }, 1147, false},
        {"custom flag", [](COutputGroup& g) { return g.SetOGSubtitleDisplayAreaCustomFlg({1, 0}); }, 1151, false},
        {"custom flag alignment", [](COutputGroup& g) { return g.SetOGSubtitleDisplayAreaCustomFlg({0, 2}); }, 1152,
         false},
        {"alignment", [](COutputGroup& g) { return g.SetOGSubtitleAlignment(3); }, 1152, false},
        {"scroll", [](COutputGroup& g) { return g.SetOGSubtitleScroll({0, 1}); }, 1157, false},
        {"logo enable", [](COutputGroup& g) { return g.EnableOGLogo(1); }, 1, true},
        {"logo valid", [](COutputGroup& g) { return g.SetOGLogoValid(1); }, 2, true},
        {"logo mode", [](COutputGroup& g) { return g.SetOGLogoMode(9, 4); }, 3, true},
        {"logo pos", [](COutputGroup& g) { return g.SetOGLogoPos(9, {0, 5}); }, 6, true},
        {"logo size", [](COutputGroup& g) { return g.SetOGLogoDisplaySize(9, {6, 0}); }, 8, true},
    };
    for (const OverlayCase& c : cases) {
        COutputGroup group;
        // Captures the group by reference, so each call flattens its current state.
        auto bytes = [&] { return c.logo ? bytesOf(group.GetOGLogoInfo()) : bytesOf(group.GetOGSubtitleInfo()); };
        const std::vector<uint8_t> before = bytes();
        EXPECT_EQ(c.set(group), 1) << c.name;
        const std::vector<uint8_t> after = bytes();
        EXPECT_EQ(c.set(group), 0) << c.name;
        size_t changed = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) {
                ++changed;
                EXPECT_EQ(i, c.offset) << c.name;
            }
        }
        // Needed beside the offset check, which says nothing when no byte changes at all.
        EXPECT_EQ(changed, 1u) << c.name;
    }

    COutputGroup group;
    tagSOGLogoInfo logo;
    logo.head = 1;
    EXPECT_EQ(group.SetOGLogo(logo), 1);
    EXPECT_EQ(group.SetOGLogo(logo), 0);
    EXPECT_EQ(+group.GetOGLogoInfo().head, 1);
    tagSOGSubtitleInfo subtitle = group.GetOGSubtitleInfo();
    // The record was just read from the group, so storing it unaltered is no change.
    EXPECT_EQ(group.SetOGSubtitle(subtitle), 0);
    subtitle.divisionNumber = 3;
    EXPECT_EQ(group.SetOGSubtitle(subtitle), 1);
    EXPECT_EQ(bytesOf(group.GetOGSubtitleInfo()), bytesOf(subtitle));
}

// The status is the low byte and the count the high byte: count 4 gives 0x0400, and status 1 on
// top gives 0x0401 with the count kept.
TEST(OutputGroupScreen, ZeroDelayPacksStatusAndCount)
{
    COutputGroup group;
    group.SetOG0DelayEthCntEachLayer0Delay(4);
    EXPECT_EQ(group.GetOG0Delay(), 0x0400);
    EXPECT_EQ(group.SetOG0DelayStaute(1), 1);
    EXPECT_EQ(group.SetOG0DelayStaute(1), 0);
    EXPECT_EQ(group.GetOG0Delay(), 0x0401);
    group.outputGroupDataInit(0);
    EXPECT_EQ(group.GetOG0Delay(), 0);
}

}  // namespace
