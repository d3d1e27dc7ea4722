/*
 * Runs the colour builders against two simulated output boards and checks the payloads byte by
 * byte. The fixture's SetUp resets the device model and installs a recording route; a test then
 * changes the model, calls a CArmToFpgaFrame builder and reads back what was recorded. Builders
 * without a suffix hand their wrappers to the route, while the _ex forms return them to the
 * caller. Byte 16 of a payload is the command code and, in 0x44 and 0x4B frames, byte 23 tells
 * switch frames (1) from data frames (2).
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/configure.h"
#include "frames/fpga/RcvColourSupport.h"
#include "hardware/CVideoSource.h"
#include "hardware/PreciseColorManagement.h"
#include "hardware/CInputPortSimulator.h"
#include "frames/fpga/InputPictureSupport.h"

namespace {

// Both ends are included, so slice(b, 20, 41) yields 22 bytes. There is no bounds check: the
// caller must know that index to lies inside the payload.
Bytes slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to + 1); }

// ---- Switches and hand-over ----

using RcvColourSwitches = RcvColourChassis;

TEST_F(RcvColourSwitches, RealTimeColourOnePerNetportInBoardAndPortOrder)
{
    for (bool enable : {true, false}) {
        // The route keeps what it is given, so without this the second pass would find the first
        // pass's 16 wrappers as well.
        m_route.clear();
        CArmToFpgaFrame::enableRcvCardsRealTimeColor(0xFFFF, 0, enable);
        const Wrappers sent = m_route.wrappers();
        // Two boards of eight ports with one chip entry each give 2 * 8 * 1 = 16. The check is
        // fatal because the loop reads sent[8].
        ASSERT_EQ(sent.size(), 16u);
        for (size_t i = 0; i < sent.size(); ++i) {
            const Bytes p = payloadOf(sent[i]);
            EXPECT_EQ(p.size(), 25u);
            EXPECT_EQ(p.at(16), 0x44);
            EXPECT_EQ(u16At(p, 1), i < 8 ? sent[0]->slot : sent[8]->slot);
            EXPECT_EQ(u16At(p, 17), port(static_cast<uint8_t>(i))->GetPortIdxToFPGA()) << i;
            EXPECT_EQ(p.at(23), 1);
            EXPECT_EQ(p.at(24), enable ? 1 : 0);
        }
        // The slot comparison in the loop would also hold if both boards shared one slot number,
        // so the two have to differ.
        EXPECT_NE(sent[0]->slot, sent[8]->slot);
    }
}

TEST_F(RcvColourSwitches, ColourSpaceSwitchGoesToTheTypeOrToTheBoard)
{
    CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace(8, 131, false);
    // The _ex form only returns its wrapper. That is why the route, read after both calls, holds
    // just the one from the plain form.
    const Wrappers ex = CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace_ex(8, 131, false);
    const Wrappers sent = m_route.wrappers();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(ex.size(), 1u);
    const Bytes all = payloadOf(sent[0]);
    const Bytes one = payloadOf(ex[0]);
    EXPECT_EQ(sent[0]->slot, 0xFFFF);
    EXPECT_EQ(u16At(all, 1), 0xFFFF);
    EXPECT_EQ(u16At(all, 17), 0xFFFF);
    EXPECT_EQ(all.at(24), 0);
    const uint16_t slot = model()->getSubBoardSimulator(8, 131, 1)->GetSlotToFPGA();
    EXPECT_EQ(ex[0]->slot, slot);
    // The board's frame must equal the broadcast frame except for bytes 1-2, which hold the slot
    // low byte first: slot 0x0102 would be stored as 02 01.
    Bytes expected = all;
    expected[1] = static_cast<uint8_t>(slot & 0xFF);
    expected[2] = static_cast<uint8_t>(slot >> 8);
    EXPECT_EQ(one, expected);
    // No board at that slot and type: nothing.
    EXPECT_TRUE(CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace_ex(9, 131, true).empty());
}

TEST_F(RcvColourSwitches, NoOutputGroupBuildsNothing)
{
    // No output group exists at this index, so the builders have no boards to walk and must return
    // an empty list. The index lives in the static helper, which outlives the fixture, and is put
    // back at the end.
    helper().m_curOutputGroupIdx = 200;
    EXPECT_TRUE(CArmToFpgaFrame::enableRcvCardsRealTimeColor_ex(0xFFFF, 0, true).empty());
    EXPECT_TRUE(CArmToFpgaFrame::enableRcvCardsRealTimeColorSpace_ex(7, 131, true).empty());
    helper().m_curOutputGroupIdx = 0;
}

// Command code and kind byte of each member, with the switch byte.
std::vector<std::string> handOverParts(const Wrappers& members)
{
    // Codes come out in decimal: a 0x44 frame of kind 1 with its switch off reads "68/1/0", and
    // 0x4B, 0x4C and 0x8A read as 75, 76 and 138.
    std::vector<std::string> out;
    for (const auto& w : members) {
        const Bytes p = payloadOf(w);
        // The 0x4C frame has a longer header and carries its switch in byte 42, the last of its 43
        // bytes; the other three codes have it at byte 24.
        const size_t at = p.at(16) == 0x4C ? 42 : 24;
        out.push_back(std::to_string(p.at(16)) + "/" + std::to_string(p.at(23)) + "/" + std::to_string(p.at(at)));
    }
    return out;
}

TEST_F(RcvColourSwitches, OtherSoftwareHandOverIsOneBatchOfFourGroups)
{
    LogCapture log;
    // The argument is the inverse of the flag: false hands the cards to the other program and
    // leaves m_bOtherSoftWareConnect true, while true takes them back.
    CArmToFpgaFrame::WhenOtherSoftWareConnect(false);
    EXPECT_TRUE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    ASSERT_EQ(m_route.frames().size(), 1u);
    EXPECT_TRUE(m_route.wrappers().empty());
    const auto batch = m_route.frames()[0];
    EXPECT_EQ(batch->getCpFrameType(), FrameCompositeType_RcvCardRealTimeColor);
    const Wrappers members = batch->getFrameWrappers();
    // The order is part of the check: 16 colour switches (two boards of eight ports), then one
    // colour-space switch per board, then the two single frames.
    std::vector<std::string> want(16, "68/1/0");
    want.insert(want.end(), 2, "75/1/0");
    want.push_back("76/0/0");  // shutter-sync enable, one board type with one chip entry
    want.push_back("138/1/0"); // layout switch
    EXPECT_EQ(handOverParts(members), want);
    // Index 18 follows the 16 colour and 2 colour-space members, which makes it the shutter-sync
    // frame. Its length field at byte 14 is the payload size less 16: 43 - 16 = 27.
    const Bytes shutter = payloadOf(members[18]);
    EXPECT_EQ(shutter.size(), 43u);
    EXPECT_EQ(u16At(shutter, 14), 27);

    // A layout push is refused while the other program is there.
    m_route.clear();
    // SetUp leaves the layout off. It is switched on here so that the missing 0x8A frame is down
    // to the connection flag.
    helper().getBasicData()->EnableLayout(1);
    // Bit 29 leads to the net-port area and layout push, as the logged refusal shows.
    uint64_t mask = 1ULL << 29;
    CArmToFpgaFrame::SetParamToFpga(mask, false);
    EXPECT_EQ(log.count("sendNetportAreaAndLayoutOnceTime send failed,other software exist"), 1u);
    EXPECT_TRUE(payloadsOf(0x8A).empty());

    // Empties the route so that frames()[0] below is the batch of the second hand-over and not the
    // first one.
    m_route.clear();
    CArmToFpgaFrame::WhenOtherSoftWareConnect(true);
    EXPECT_FALSE(CArmToFpgaFrame::m_bOtherSoftWareConnect.load());
    ASSERT_EQ(m_route.frames().size(), 1u);
    std::vector<std::string> on(16, "68/1/1");
    on.insert(on.end(), 2, "75/1/1");
    on.push_back("76/0/1");
    on.push_back("138/1/1");
    EXPECT_EQ(handOverParts(m_route.frames()[0]->getFrameWrappers()), on);
}

class TwoChipColourSwitches : public RcvColourChassis {
protected:
    // SetUp asks for this value through the virtual call, after the object is fully built. A call
    // from the base constructor would still get 1.
    uint8_t chipsPerBoard() const override { return 2; }
};

// Chip entries form the outer loop and ports the inner one, so with two chips wrapper 11 belongs
// to chip entry 1 and port 11 % 8 = 3.
TEST_F(TwoChipColourSwitches, EveryPortOncePerChipEntry)
{
    const Wrappers sent = CArmToFpgaFrame::enableRcvCardsRealTimeColor_ex(7, 131, true);
    ASSERT_EQ(sent.size(), 16u);
    for (size_t i = 0; i < sent.size(); ++i) {
        const Bytes p = payloadOf(sent[i]);
        EXPECT_EQ(p.at(8), i < 8 ? 0 : 1) << i;
        EXPECT_EQ(u16At(p, 17), port(static_cast<uint8_t>(i % 8))->GetPortIdxToFPGA()) << i;
    }
}

// ---- Output gamut conversion ----

using OutputGamut = RcvColourChassis;

// Layer 0 showing port 0 of an input board in slot 2, its signal HDR or not.
void showInputOnLayerZero(COutputGroup& group, bool hdrSignal)
{
    // Called once per case, so the board of the previous case has to go before slot 2 is filled
    // again.
    removeInputBoards();
    auto board = makeInputBoard(2, 17, {{0x10, 0, 17}});
    tagSVibVideoHDRInfo hdr;
    hdr.hdrFlag = hdrSignal ? 1 : 0;
    board->getInputPortSimulator(0)->getVideoSource()->SetHdrInfo(hdr);
    tagSOGLayerInfoData layer;
    // Slot, board type and video index must match the board made above, or the layer would not
    // lead to the signal whose HDR flag was just set.
    layer.video.slot = 2;
    layer.video.boardType = 17;
    layer.video.videoIdx = 0;
    group.createNewLayerInfoToLayerVector(layer, 0);
}

TEST_F(OutputGamut, FrameBytesByState)
{
    struct Case {
        const char* what;
        uint8_t measuring, precise, hdrMode;
        bool hdrSignal;
        Bytes bytes20to41;
    };
    // Index 0 here is frame byte 20. The diagonal comes first in the matrix, at bytes 22, 24 and
    // 26, as words with the high byte first: 0x4000 is 1.0, with 14 fraction bits.
    Bytes identity(22, 0);
    identity[2] = identity[4] = identity[6] = 0x40;
    // With colour management off, the matrix words are zero and not an identity; byte 41 is then
    // 0xFF, where the measuring state has 0.
    Bytes off(22, 0);
    off[21] = 0xFF;
    // The measuring case also turns colour management on and uses HDR mode 3, yet byte 20, the
    // enable byte, must stay 0: the measuring state takes precedence.
    const Case cases[] = {
        {"measuring state", 1, 1, 3, true, identity},
        {"colour management off, HDR 0", 0, 0, 0, false, off},
    };
    for (const auto& c : cases) {
        m_route.clear();
        showInputOnLayerZero(group(), c.hdrSignal);
        group().SetTestMode(0, c.measuring);
        group().EnableOGPreciseColorManagement(c.precise);
        group().SetOGHDRMode(c.hdrMode);
        LogCapture log;
        CArmToFpgaFrame::setGamutConversionCoefficient();
        const std::vector<Bytes> frames = payloadsOf(0x5C);
        ASSERT_EQ(frames.size(), 1u) << c.what;
        EXPECT_EQ(frames[0].size(), 51u) << c.what;
        EXPECT_EQ(u16At(frames[0], 1), 0xFFFF) << c.what;
        EXPECT_EQ(u16At(frames[0], 14), 35) << c.what;
        EXPECT_EQ(slice(frames[0], 20, 41), c.bytes20to41) << c.what;
        // The measuring flag doubles as the expected number of log lines: one when it is set, none
        // otherwise.
        EXPECT_EQ(log.count("measuringColorSpace coeff == 1"), c.measuring) << c.what;
    }
}

TEST_F(OutputGamut, HdrRuleAndStoredMatrix)
{
    // Mode 1 follows the signal, mode 3 enables the conversion even for a signal without HDR, and
    // mode 0 leaves it off even for an HDR signal.
    struct Case {
        uint8_t hdrMode;
        bool hdrSignal;
        uint8_t enabled;
    } cases[] = {{1, false, 0}, {1, true, 1}, {3, false, 1}, {0, true, 0}};
    // Measuring off and colour management on are held fixed, so that byte 20 depends on the HDR
    // mode and the signal alone.
    group().SetTestMode(0, 0);
    group().EnableOGPreciseColorManagement(1);
    for (const auto& c : cases) {
        m_route.clear();
        showInputOnLayerZero(group(), c.hdrSignal);
        group().SetOGHDRMode(c.hdrMode);
        CArmToFpgaFrame::setGamutConversionCoefficient();
        const std::vector<Bytes> frames = payloadsOf(0x5C);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].at(20), c.enabled) << int(c.hdrMode) << c.hdrSignal;
        // The frame carries the matrix stored in the device data.
        float stored[9] = {};
        helper().getBasicData()->GetConvertCoefficient(stored, sizeof(stored));
        tagSRGBComplement block;
        CPreciseColorManagement().TransFormRGBCoefComplementForFpga(&block, stored);
        // The block is compared as raw memory with frame bytes 22-40, so it has to be exactly 19
        // bytes: nine 16-bit words and the sign byte, without padding.
        const auto* b = reinterpret_cast<const uint8_t*>(&block);
        EXPECT_EQ(slice(frames[0], 22, 40), Bytes(b, b + sizeof(block)));
    }
}

TEST_F(OutputGamut, NegativeOffDiagonalWordAndSign)
{
    // With 14 fraction bits, -0.25 * 16384 = -4096, which is 0xF000 in two's complement. -0.00005
    // * 16384 is about -0.8 and becomes 0; its sign bit must then stay clear, so only the bit of
    // c1 is set.
    float coeff[9] = {1.0f, -0.25f, 0.0f, 0.0f, 1.0f, -0.00005f, 0.0f, 0.0f, 1.0f};
    tagSRGBComplement block;
    CPreciseColorManagement().TransFormRGBCoefComplementForFpga(&block, coeff);
    // Bytes 22-40 of the frame: c1 at 28-29, c5 at 34-35, signs at 40.
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    EXPECT_EQ(Bytes(b + 6, b + 8), (Bytes{0xF0, 0x00}));
    EXPECT_EQ(Bytes(b + 12, b + 14), (Bytes{0x00, 0x00}));
    EXPECT_EQ(block.signFlags, 0x01);
}

// SetUp has deleted the layers and no input is shown here, so the lookup of layer 0 fails. The
// check on queued() covers single wrappers and batch members alike.
TEST_F(OutputGamut, NoLayerZeroLogsAndSendsNothing)
{
    LogCapture log;
    CArmToFpgaFrame::setGamutConversionCoefficient();
    EXPECT_EQ(log.count("GetOGLayerInfo find layer 0 fail!"), 1u);
    EXPECT_TRUE(queued().empty());
}

// ---- Real-time colour ----

using RealTimeColour = RcvColourChassis;

TEST_F(RealTimeColour, CardValues)
{
    struct Case {
        const char* what;
        tagSRcvCardRGB record;
        bool dynamic;
        Bytes rgb;
    };
    // Temperature correction is kept out of the result, so a card value depends only on
    // brightness, the three gains and the PQ gain.
    auto rec = [](uint16_t bright, float r, float g, float b, float pq) {
        tagSRcvCardRGB x;
        x.colorTempEnable = 0;
        x.colorTemperature = 0;  // unit colour-temperature factors
        x.bright = bright;
        x.r = r;
        x.g = g;
        x.b = b;
        x.pqGain = pq;
        return x;
    };
    // Values are 16-bit, low byte first, with 0x0FFF (4095) for gain 1.0 at brightness 10000; gain
    // 0.9 gives 0x0E66 = 3686. Brightness 5000 halves that to 0x0800, but not in the dynamic case,
    // where it is left out. PQ gain 20 would need 20 * 4095 = 81900, more than 16 bits hold, so it
    // stops at 0xFFFF instead of wrapping.
    const Case cases[] = {
        {"gains 1.0, 0.9, 0.8", rec(10000, 1.0f, 0.9f, 0.8f, 1.0f), false, {0xFF, 0x0F, 0x66, 0x0E, 0xCC, 0x0C}},
        {"brightness 5000", rec(5000, 1, 1, 1, 1), false, {0x00, 0x08, 0x00, 0x08, 0x00, 0x08}},
        {"brightness 5000, dynamic", rec(5000, 1, 1, 1, 1), true, {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F}},
        {"PQ gain 20 saturates", rec(10000, 1, 1, 1, 20), false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        m_route.clear();
        m_device->SetDynaOnOff(c.dynamic);
        m_device->SetDynaColorTempAdjust(c.dynamic);
        port(0)->SetRcvCardColor(0, c.record);
        CArmToFpgaFrame::setRcvCardsRealTimeColor(7, 131, 0);
        std::vector<Bytes> data;
        for (const Bytes& p : payloadsOf(0x44)) {
            // The call also queues off and on switches under code 0x44 with kind 1; only kind 2
            // carries card values.
            if (p.at(23) == 2) {
                data.push_back(p);
            }
        }
        // One board with eight ports and one chip entry gives eight data frames. The first is port
        // 0's, and its card 0 takes bytes 33-38, right after the header.
        ASSERT_EQ(data.size(), 8u) << c.what;
        EXPECT_EQ(slice(data[0], 33, 38), c.rgb) << c.what;
    }
}

TEST_F(RealTimeColour, TwoBoardsOfEightPortsAreOneBatch)
{
    CArmToFpgaFrame::setRcvCardsRealTimeColor(0xFFFF, 0, 0);
    ASSERT_EQ(m_route.frames().size(), 1u);
    EXPECT_TRUE(m_route.wrappers().empty());
    EXPECT_EQ(m_route.frames()[0]->getCpFrameType(), FrameCompositeType_RcvCardRealTimeColor);
    const Wrappers members = m_route.frames()[0]->getFrameWrappers();
    // 16 switches off, 16 data frames and 16 switches on, in that order. Data for a port thus
    // always lies between its off and on switches.
    ASSERT_EQ(members.size(), 48u);
    for (size_t i = 0; i < members.size(); ++i) {
        const Bytes p = payloadOf(members[i]);
        ASSERT_EQ(p.at(16), 0x44) << i;
        if (i < 16 || i >= 32) {
            EXPECT_EQ(p.at(23), 1) << i;
            EXPECT_EQ(p.at(24), i < 16 ? 0 : 1) << i;
            continue;
        }
        EXPECT_EQ(p.size(), 1057u);
        // This length counts from byte 24 to the end: 1057 - 24 = 1033.
        EXPECT_EQ(u16At(p, 21), 1033);
        EXPECT_EQ(slice(p, 23, 32), (Bytes{0x02, 0x29, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
        EXPECT_EQ(u16At(p, 17), port(static_cast<uint8_t>(i - 16))->GetPortIdxToFPGA());
    }
}

TEST_F(RealTimeColour, NoBoardAtTheSlotSendsNothing)
{
    // Slot 9 is empty, and then not even the off and on switches are queued.
    CArmToFpgaFrame::setRcvCardsRealTimeColor(9, 131, 0);
    EXPECT_TRUE(queued().empty());
}

// ---- Real-time colour space ----

using RealTimeColourSpace = RcvColourChassis;

// Sets only the first coefficient; a test that needs another one writes it afterwards.
tagSDeviceColorSpaceConversionCoeff coeffOf(uint8_t valid, uint8_t listIdx, float c0)
{
    tagSDeviceColorSpaceConversionCoeff c;
    c.valid = valid;
    c.brightListIdx = listIdx;
    c.coeff[0] = c0;
    return c;
}

// Keeps the kind 2 frames in their queued order and drops the switches around them. A payload
// shorter than 24 bytes makes at() throw.
std::vector<Bytes> dataFrames(const std::vector<Bytes>& frames)
{
    std::vector<Bytes> out;
    for (const Bytes& p : frames) {
        if (p.at(23) == 2) {
            out.push_back(p);
        }
    }
    return out;
}

TEST_F(RealTimeColourSpace, SixtyFiveCardsTakeTwoFrames)
{
    for (uint32_t card = 0; card < 65; ++card) {
        // Coefficients are stored under GetPortIdx(), not under the GetPortIdxToFPGA() number that
        // the frames carry.
        cards().SetRcvCardColorSpaceConversionCoeff(port(0)->GetPortIdx(), card, coeffOf(1, 0xFF, 1.0f));
    }
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, true);
    ASSERT_EQ(m_route.frames().size(), 1u);
    EXPECT_EQ(m_route.frames()[0]->getCpFrameType(), FrameCompositeType_RcvCardRealTimeColorSpace);
    const std::vector<Bytes> data = dataFrames(payloadsOf(0x4B));
    // A frame holds 64 entries of 20 bytes after 33 header bytes: 33 + 64 * 20 = 1313. Card 64
    // therefore opens the second frame, numbered 1 in byte 19, and the other 63 entries there are
    // zero. Ports without stored coefficients add no data frame.
    ASSERT_EQ(data.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(data[s].size(), 1313u);
        EXPECT_EQ(data[s].at(19), s);
        EXPECT_EQ(u16At(data[s], 21), 1289);
        EXPECT_EQ(slice(data[s], 24, 32), (Bytes{0x28, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
    }
    EXPECT_EQ(slice(data[1], 33, 35), (Bytes{0x01, 0x40, 0x00}));
    EXPECT_EQ(slice(data[1], 53, 1312), Bytes(1260, 0));
    // Off and on switches frame the data: one each per board.
    EXPECT_EQ(payloadsOf(0x4B).size(), 2u + 2u + 2u);
}

TEST_F(RealTimeColourSpace, EntriesFollowTheCardOrderAndFlags)
{
    const uint16_t p0 = port(0)->GetPortIdx();
    // An invalid record still takes up an entry. Entry k starts at byte 33 + 20 * k and cards are
    // packed in order, so cards 0, 1 and 5 land at 33, 53 and 73.
    cards().SetRcvCardColorSpaceConversionCoeff(p0, 0, coeffOf(0, 0xFF, 0.0f));
    cards().SetRcvCardColorSpaceConversionCoeff(p0, 1, coeffOf(1, 3, 1.0f));
    tagSDeviceColorSpaceConversionCoeff five = coeffOf(1, 0xFF, 1.0f);
    five.coeff[1] = -0.25f;
    cards().SetRcvCardColorSpaceConversionCoeff(p0, 5, five);
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, true);
    const std::vector<Bytes> data = dataFrames(payloadsOf(0x4B));
    ASSERT_EQ(data.size(), 1u);
    const Bytes& f = data[0];
    EXPECT_EQ(slice(f, 33, 52), Bytes(20, 0));  // dynamic gamut off: nothing placed
    // Bit 0 is the valid flag and the list index sits above it: 1 | 3 << 1 = 7. Index 0xFF adds no
    // bits, so card 5 reads 0x01.
    EXPECT_EQ(f.at(53), 0x07);                   // valid, list index 3
    EXPECT_EQ(slice(f, 54, 55), (Bytes{0x40, 0x00}));
    // Card 5 in entry 2: c0, then c1 = -0.25 at entry bytes 7-8 with sign bit 0.
    EXPECT_EQ(f.at(73), 0x01);
    EXPECT_EQ(slice(f, 74, 75), (Bytes{0x40, 0x00}));
    EXPECT_EQ(slice(f, 80, 81), (Bytes{0xF0, 0x00}));
    EXPECT_EQ(f.at(92), 0x01);
    EXPECT_EQ(slice(f, 93, 112), Bytes(20, 0));
}

TEST_F(RealTimeColourSpace, BoardWithTwoChipEntriesGetsTwoSwitchesEachWay)
{
    // Replaces the one-chip chassis from SetUp. No coefficients are stored, so the batch holds
    // switches only: 2 boards * 2 chip entries * off and on = 8, with both boards off before
    // either goes on again.
    buildColourChassis(2);
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, true);
    ASSERT_EQ(m_route.frames().size(), 1u);
    std::vector<std::string> kinds;
    for (const auto& w : m_route.frames()[0]->getFrameWrappers()) {
        const Bytes p = payloadOf(w);
        kinds.push_back(std::to_string(w->slot) + ":" + std::to_string(p.at(24)));
    }
    const std::string s7 = std::to_string(model()->getSubBoardSimulator(7, 131, 1)->GetSlotToFPGA());
    const std::string s8 = std::to_string(model()->getSubBoardSimulator(8, 131, 1)->GetSlotToFPGA());
    EXPECT_EQ(kinds, (std::vector<std::string>{s7 + ":0", s7 + ":0", s8 + ":0", s8 + ":0", s7 + ":1", s7 + ":1",
                                               s8 + ":1", s8 + ":1"}));
}

TEST_F(RealTimeColourSpace, RecomputeSavesInTurnAndStoredPushSavesNothing)
{
    const std::filesystem::path first = CConfigure().getSaveCoeffParamPath();
    const std::filesystem::path second = CConfigure().getSaveCoeffParamPathBackup();
    // Files left by an earlier run would defeat the existence checks; remove() does not fail when
    // there is no file.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, true);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
    // On two bools != is an exclusive or: the first recompute must write exactly one of the files.
    // The next one writes the other, whichever came first.
    EXPECT_TRUE(std::filesystem::exists(first) != std::filesystem::exists(second));
    CArmToFpgaFrame::setRcvCardsRealTimeColorSpace(0xFFFF, 0, 0xFFFF, false);
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    EXPECT_NE(first.filename().string().find("coeffParam"), std::string::npos);
    for (const auto& file : {first, second}) {
        // json.tool exits with a non-zero status when the text does not parse. The quotes keep a
        // path with spaces in one piece, and python3 must be on the PATH.
        const std::string cmd = "python3 -m json.tool '" + file.string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << file;
    }
}

} // namespace
