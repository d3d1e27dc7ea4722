// 14-direction colour (0x90, 0x91), colour curves (0x96) and 3D LUT (0x39).
#include <gtest/gtest.h>

#include <cstring>

#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"

namespace {

class ColourTools : public InputPicture {};

// Converts one value and returns its bits as unsigned, so that negative results can be compared
// with hex patterns. A hue argument other than 0 is used for the hue scale.
uint16_t word(int16_t stored, uint8_t hue)
{
    int16_t out = 0;
    CArmToFpgaFrame::TurnNumberFormat(&out, &stored, hue);
    return static_cast<uint16_t>(out);
}

TEST(FourteenDirectionWords, SignedFixedPoint)
{
    // 1000 stands for 1.0, which is 0x4000 on the wire, so a stored value is multiplied by 16.384:
    // 250 gives 4096, or 0x1000. Negative values are in two's complement. -1 would be -16.384 and
    // becomes -16, 0xFFF0.
    const std::vector<std::pair<int16_t, uint16_t>> values = {
        {250, 0x1000}, {-250, 0xF000}, {1000, 0x4000}, {-1000, 0xC000}, {-1, 0xFFF0}, {0, 0}};
    for (const auto& [stored, wire] : values) {
        EXPECT_EQ(word(stored, 0), wire) << stored;
    }
    // Hue has a scale of its own, with 600 as 0x1000: 900 gives 6144, or 0x1800, and -300 gives
    // -2048, or 0xF800.
    const std::vector<std::pair<int16_t, uint16_t>> hues = {{600, 0x1000}, {900, 0x1800}, {-300, 0xF800}};
    for (const auto& [stored, wire] : hues) {
        EXPECT_EQ(word(stored, 1), wire) << stored;
    }
    tagSVibVideo14DirectionColorAdjustVariableHsv hsv;
    hsv.hue = 900;
    hsv.saturation = -250;
    hsv.value = 1000;
    // The three members do not share a scale. Hue 900 must give 0x1800; the scale of the other two
    // would make it 0x3999.
    tagSA2FSetInputVideo14DirectionColorHsv record;
    CArmToFpgaFrame::TurnNumberFormat12Hsv(&record, &hsv);
    EXPECT_EQ(record.value, 0x4000);
    EXPECT_EQ(record.saturation, 0xF000);
    EXPECT_EQ(record.hue, 0x1800);
}

// Writes the low byte first, whatever the byte order of the host.
void putI16(uint8_t* at, int16_t v)
{
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

TEST_F(ColourTools, FourteenDirectionFrames)
{
    CVideoSource& s = source(kSlots[0], 4);
    s.EnableVibVideo14DirectionColorAdjust(1);
    s.SetVibVideo14DirectionColorAdjustSLimit(50);
    s.SetVibVideo14DirectionColorAdjustGamma(777);
    tagSVibVideo14DirectionColorAdjustVariable variable;
    // First RGB adjustment red 250, green -250, blue 1000; sector 11: hue 600, saturation -1, value -1000.
    putI16(&variable.bytes[0], 250);
    putI16(&variable.bytes[2], -250);
    putI16(&variable.bytes[4], 1000);
    // The sectors follow 12 bytes of RGB adjustments and take 6 bytes each, stored as hue,
    // saturation, value. Sector 11 starts at 12 + 66 = 78.
    putI16(&variable.bytes[12 + 6 * 11], 600);
    putI16(&variable.bytes[12 + 6 * 11 + 2], -1);
    putI16(&variable.bytes[12 + 6 * 11 + 4], -1000);
    s.SetVibVideo14DirectionColorAdjustVariable(variable);

    CArmToFpgaFrame::enable14DirectionColorAdjustVariable(kSlots[0], kType, 4);
    CArmToFpgaFrame::set14DirectionColorAdjustVariable(kSlots[0], kType, 4);
    const std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].size(), 22u);
    EXPECT_EQ(frames[0][16], 0x90);
    EXPECT_EQ(frames[0][20], 4);
    EXPECT_EQ(frames[0][21], 1);
    const Bytes& p = frames[1];
    ASSERT_EQ(p.size(), 134u);
    EXPECT_EQ(u16At(p, 14), 118);
    // The limit 50 goes out as 128, which fits a scale of 256 for 100. On that scale 100 would be
    // 256, which a byte holds as 0, the value expected further down.
    EXPECT_EQ(p[21], 0x80);
    EXPECT_EQ(u16At(p, 22), 0xF000);  // green
    EXPECT_EQ(u16At(p, 24), 0x4000);  // blue
    EXPECT_EQ(u16At(p, 26), 0x1000);  // red
    // On the wire a sector takes 8 bytes in the reverse order: value, saturation, hue and a zero
    // word. Sector 11 starts at 38 + 88 = 126 and ends the frame at byte 134.
    EXPECT_EQ(u16At(p, 38 + 8 * 11), 0xC000);
    EXPECT_EQ(u16At(p, 40 + 8 * 11), 0xFFF0);
    EXPECT_EQ(u16At(p, 42 + 8 * 11), 0x1000);
    EXPECT_EQ(u16At(p, 44 + 8 * 11), 0);
    // The gamma is in neither frame.
    for (const Bytes& f : frames) {
        // Steps by one byte rather than by one word, so the value would be found at odd offsets
        // too.
        for (size_t i = 17; i + 1 < f.size(); ++i) {
            EXPECT_NE(u16At(f, i), 777) << i;
        }
    }
    // A limit of 100 is sent as 0; port 7 of a six-port board sends nothing.
    s.SetVibVideo14DirectionColorAdjustSLimit(100);
    clearSent();
    CArmToFpgaFrame::set14DirectionColorAdjustVariable(kSlots[0], kType, 4);
    EXPECT_EQ(payloads().at(0)[21], 0);
    clearSent();
    // A third six-port board, which also brings the count for slot 0xFFFF to 3 x 6 = 18.
    makeInputBoard(3, kType, sixPortsOnTwoChips());
    CArmToFpgaFrame::enable14DirectionColorAdjustVariable(3, kType, 7);
    CArmToFpgaFrame::set14DirectionColorAdjustVariable(3, kType, 7);
    EXPECT_TRUE(sent().empty());
    CArmToFpgaFrame::enable14DirectionColorAdjustVariable(0xFFFF, 0, 0);
    EXPECT_EQ(sent().size(), 18u);
}

TEST_F(ColourTools, CurveStateAndStoredTables)
{
    source(kSlots[0], 0).EnableVibVideoColorCurve(1);
    source(kSlots[0], 0).SetVibVideoColorCurveBitWidth(10);
    Bytes piece(1024, 0x3C);
    // Stored curves count from 0, so curve 2 here is curve 3 on the wire.
    source(kSlots[0], 0).SetVibVideoColorCurveTable(2, 3, piece.data(), 1024);
    CArmToFpgaFrame::setInputColorCurveParam(kSlots[0], kType, 0);
    std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 46u);
    EXPECT_EQ(frames[0][33], 1);
    EXPECT_EQ(u16At(frames[0], 34), 10);
    EXPECT_EQ(frames[0][36], 1);
    EXPECT_EQ(frames[0][37], 10);

    struct SCase {
        uint8_t widthCode, curve;
        size_t perBoard;
    };
    // The width code sets the pieces per curve: 1 for code 0, 4 for code 1, 16 for code 2 and none
    // for code 3. Curve 0xFF means all four, so code 1 gives 4 x 4 = 16 frames per board. Curve 4
    // is past the last one and sends nothing.
    for (const SCase& c : {SCase{1, 0xFF, 16}, SCase{0, 2, 1}, SCase{2, 0xFF, 64}, SCase{3, 0xFF, 0},
                           SCase{1, 4, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.widthCode) << "/" << int(c.curve));
        helper().getBasicData()->SetOutputBitWidth(c.widthCode);
        clearSent();
        CArmToFpgaFrame::setInputColorCurveTable(0xFFFF, 0, 9, c.curve);
        frames = payloads();
        // One set per board, not per port: with slot 0xFFFF port 9 is not looked at, and the port
        // byte is 0xFF.
        ASSERT_EQ(frames.size(), 2 * c.perBoard);
        for (size_t n = 0; n < frames.size(); ++n) {
            const Bytes& p = frames[n];
            ASSERT_EQ(p.size(), 1066u);
            // Both lengths cover the 1024 table bytes: 1050 counts from byte 16, 1030 from byte
            // 36.
            EXPECT_EQ(u16At(p, 14), 1050);
            EXPECT_EQ(p[32], 0xFF);
            EXPECT_EQ(p[33], 2);
            EXPECT_EQ(u16At(p, 34), 1030);
            const size_t pieces = c.perBoard / (c.curve == 0xFF ? 4 : 1);
            // With 16 frames per board, frame 20 is number 4 of the second board: curve 4 / 4 + 1
            // = 2, piece 20 % 4 = 0.
            EXPECT_EQ(p[40], c.curve == 0xFF ? (n % c.perBoard) / pieces + 1 : c.curve + 1);
            EXPECT_EQ(p[41], n % pieces);
        }
        if (c.widthCode == 1 && c.curve == 0xFF) {
            EXPECT_EQ(frames[11][42], 0x3C);  // curve 3, piece 3 of the first board
            EXPECT_EQ(frames[10][42], 0x00);
        }
    }
}

TEST_F(ColourTools, GivenCurvePiecesNeedTheirBytes)
{
    helper().getBasicData()->SetOutputBitWidth(1);
    Bytes piece(1024, 0x5A);
    // In this overload curves count from 1. Piece 7 is accepted although width code 1 has only 4
    // pieces: a single piece is not held to the bit width.
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 4, 7, piece.data(), piece.size(), 0);
    std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][32], 2);
    EXPECT_EQ(frames[0][40], 4);
    EXPECT_EQ(frames[0][41], 7);
    EXPECT_EQ(Bytes(frames[0].begin() + 42, frames[0].end()), piece);
    // Every input: ports 0 to 5, curves 1 to 4, the pieces of the bit width.
    clearSent();
    CArmToFpgaFrame::setInputColorCurveTable(0xFFFF, 0, 0, 1, 0, piece.data(), piece.size(), 0);
    // Two boards, six ports, four curves and four pieces: 192 frames. Curve 1 and piece 0 in the
    // call do not narrow this.
    EXPECT_EQ(sent().size(), 2u * 6u * 4u * 4u);
    // Refused: curve 0 for one port, curve 5, piece 16, no bytes, one byte short.
    clearSent();
    LogCapture log;
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 0, 0, piece.data(), piece.size(), 0);
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 5, 0, piece.data(), piece.size(), 0);
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 1, 16, piece.data(), piece.size(), 0);
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 1, 0, nullptr, 1024, 0);
    CArmToFpgaFrame::setInputColorCurveTable(kSlots[0], kType, 2, 1, 0, piece.data(), 1023, 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(log.count("setInputColorCurveTable: a curve piece of 1023 bytes, 1024 needed; nothing sent"), 1u);
}

TEST_F(ColourTools, LutStateAndStoredPieces)
{
    CVideoSource& s = source(kSlots[1], 3);
    s.EnableVibVideo3DLUT(1);
    s.SetVibVideo3DLUTStrength(500);
    s.SetVibVideo3DLUTBitWidth(9);
    helper().getBasicData()->SetOutputBitWidth(2);
    // The store takes pieces of 918 bytes, but of the last one, piece 32, only the first 102 are
    // sent. They are numbered from 1, so a shift or a cut shows.
    Bytes last(918, 0);
    for (size_t i = 0; i < 102; ++i) {
        last[i] = static_cast<uint8_t>(i + 1);
    }
    s.SetVibVideo3DLUTDestCoordinate(32, last.data(), 918);
    CArmToFpgaFrame::setInput3DLUTParam(kSlots[1], kType, 3);
    std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    const Bytes& state = frames[0];
    ASSERT_EQ(state.size(), 38u);
    EXPECT_EQ(u16At(state, 14), 22);
    EXPECT_EQ(state[21], 3);
    EXPECT_EQ(state[22], 1);
    // This length counts from byte 25 to the end: 38 - 25 = 13.
    EXPECT_EQ(u16At(state, 23), 13);
    EXPECT_EQ(state[25], 1);
    EXPECT_EQ(u16At(state, 33), 1734);
    EXPECT_EQ(state[35], 2);  // the device's code, not the port's
    EXPECT_EQ(state[36], 0x00);
    EXPECT_EQ(state[37], 0x40);

    // Leaves a single board, so that slot 0xFFFF gives 6 ports x 33 pieces = 198 frames.
    removeInputBoards();
    makeInputBoard(kSlots[1], kType, sixPortsOnTwoChips());
    source(kSlots[1], 3).SetVibVideo3DLUTDestCoordinate(32, last.data(), 918);
    clearSent();
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(0xFFFF, 0, 0);
    frames = payloads();
    ASSERT_EQ(frames.size(), 198u);
    for (size_t n = 0; n < frames.size(); ++n) {
        const bool lastPiece = n % 33 == 32;
        ASSERT_EQ(frames[n].size(), lastPiece ? 128u : 944u) << n;
        // The length includes the piece number in byte 25, so it is one more than the data: 918 +
        // 1 or 102 + 1.
        EXPECT_EQ(u16At(frames[n], 23), lastPiece ? 103 : 919);
        EXPECT_EQ(frames[n][25], n % 33);
        EXPECT_EQ(frames[n][21], n / 33);
    }
    EXPECT_EQ(frames[3 * 33 + 32][23], 0x67);
    EXPECT_EQ(frames[3 * 33 + 32][24], 0x00);
    // Frame 131 is the last piece of port 3, the one port with stored data.
    EXPECT_EQ(Bytes(frames[3 * 33 + 32].begin() + 26, frames[3 * 33 + 32].end()),
              Bytes(last.begin(), last.begin() + 102));
}

TEST_F(ColourTools, GivenLutPiecesNeedTheirBytes)
{
    Bytes data(918, 0x11);
    LogCapture log;
    // 102 bytes are enough for piece 32, while pieces before it need 918.
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kSlots[0], kType, 1, 32, data.data(), 102, 0);
    std::vector<Bytes> frames = payloads();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 128u);
    EXPECT_EQ(u16At(frames[0], 23), 103);
    clearSent();
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kSlots[0], kType, 1, 33, data.data(), 918, 0);
    // A null pointer is refused even with the last argument 1, which takes the data from the
    // store. In that mode the length is not checked: the later call passes with 1 byte.
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kSlots[0], kType, 1, 0, nullptr, 918, 1);
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kSlots[0], kType, 1, 5, data.data(), 917, 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(log.count("setInput3DLUTDestCoordinate: a LUT piece of 917 bytes, 918 needed; nothing sent"), 1u);
    // From the store the bytes given are not read.
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(kSlots[0], kType, 1, 5, data.data(), 1, 1);
    ASSERT_EQ(payloads().size(), 1u);
    // The first data byte is the stored 0, not the 0x11 of the buffer passed in.
    EXPECT_EQ(payloads()[0][26], 0);
    clearSent();
    CArmToFpgaFrame::setInput3DLUTDestCoordinate(0xFFFF, 0, 0, 0, data.data(), data.size(), 0);
    EXPECT_EQ(sent().size(), 2u * 6u * 33u);
}

}  // namespace
