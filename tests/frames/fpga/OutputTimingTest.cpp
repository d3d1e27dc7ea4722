/*
 * Checks the bytes and addressing of the output timing commands: frame multiplication, auto
 * brightness, frame interval, output bit width and error-rate reset. The tests store settings in
 * the basic data or the output group, call a static CArmToFpgaFrame sender and read the queued
 * frames back through payloads(). Frames pile up between calls, so clearSent() has to separate one
 * step from the next before frames are counted. Byte 16 identifies the command and bytes 1-2 carry
 * the target slot.
 */
#include <gtest/gtest.h>

#include "frames/fpga/InputPictureSupport.h"
#include "hardware/COutputGroup.h"

namespace {

using OutputTiming = InputPicture;

TEST_F(OutputTiming, FrameMultiplicationCases)
{
    CBasicData& basic = *helper().getBasicData();
    struct Case {
        const char* what;
        uint8_t enable, mode, multiple, remap, remapMultiple, remap3D, enable3D;
        Bytes expected;  // bytes 24-26
    };
    // Byte 24 is the multiple, byte 25 has its high bit set while a function is on, and byte 26 is
    // 0 in the two plain multiplication cases. With everything off the stored remapping multiple 5
    // is still sent. In the fourth case all functions are on, yet byte 24 is 3, neither 2 nor 4:
    // 3D remapping wins.
    const Case cases[] = {
        {"multiplication mode 1", 1, 1, 2, 0, 0, 0, 0, {0x02, 0x81, 0x00}},
        {"frame remapping", 0, 0, 0, 1, 4, 0, 0, {0x04, 0x81, 0x01}},
        {"everything off", 0, 0, 0, 0, 5, 0, 0, {0x05, 0x01, 0x01}},
        {"double-input 3D remapping", 1, 1, 2, 1, 4, 1, 2, {0x03, 0x81, 0x01}},
        {"single-input 3D remapping", 0, 0, 0, 0, 0, 1, 1, {0x01, 0x81, 0x01}},
        {"3D without 3D remapping", 1, 0, 3, 0, 0, 0, 1, {0x03, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        clearSent();
        basic.EnableFreqMult(c.enable);
        basic.SetFreqMultMode(c.mode);
        basic.SetFreqMultMultiple(c.multiple);
        basic.EnableFrameRemapping(c.remap);
        basic.SetFrameRemappingMultiple(c.remapMultiple);
        basic.Enable3DFrameRemapping(c.remap3D);
        group().Enable3D(c.enable3D);
        CArmToFpgaFrame::setFreqMultParam();
        const std::vector<Bytes> p = payloads();
        ASSERT_EQ(p.size(), 1u) << c.what;
        EXPECT_EQ(p[0].size(), 32u);
        EXPECT_EQ(p[0].at(16), 0x35);
        EXPECT_EQ(Bytes(p[0].begin() + 24, p[0].begin() + 27), c.expected) << c.what;
    }
    // The last case leaves multiplication and 3D switched on.
    basic.EnableFreqMult(0);
    basic.EnableFrameRemapping(0);
    basic.Enable3DFrameRemapping(0);
    group().Enable3D(0);
}

TEST_F(OutputTiming, AutoBrightAndFrameInterval)
{
    helper().getBasicData()->SetAutoBright(0x1234);
    CArmToFpgaFrame::setAutoBright();
    std::vector<Bytes> p = payloads();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 31u);
    EXPECT_EQ(p[0].at(16), 0x58);
    // Low byte first: 0x1234 has two different halves, so a swap would show.
    EXPECT_EQ(p[0].at(21), 0x34);
    EXPECT_EQ(p[0].at(22), 0x12);
    EXPECT_EQ(u16At(p[0], 1), CArmToFpgaFrame::kAllSlot);
    // Output boards only, no frame to all boards.
    clearSent();
    CArmToFpgaFrame::setRcvFrameInterval(96);
    // The expected count comes from the sender class's own chip list, so it follows the simulated
    // chassis.
    const size_t outputChips = CArmToFpgaFrame::outputTypeChipCopies(tagSA2FCmdDeal{}).size();
    p = payloads();
    ASSERT_EQ(p.size(), outputChips);
    for (const Bytes& b : p) {
        EXPECT_EQ(b.size(), 23u);
        EXPECT_EQ(b.at(16), 0x3b);
        EXPECT_EQ(u16At(b, 21), 96);
        EXPECT_EQ(u16At(b, 1), 0xFFFF);
    }
}

TEST_F(OutputTiming, AllBoardsThenEveryChip)
{
    // The stored width 2 differs from the argument 1 below, so bytes 19 and 20 show which value
    // lands where.
    helper().getBasicData()->SetOutputBitWidth(2);
    // The two input boards of one type: one frame per FPGA chip of the first.
    uint8_t last = 0;
    const size_t inputChips = CArmToFpgaFrame::inputTypeChipCopies(tagSA2FCmdDeal{}, last).size();
    const size_t outputChips = CArmToFpgaFrame::outputTypeChipCopies(tagSA2FCmdDeal{}).size();
    // With no input chip, p.back() would not be an input frame and the address check on it would
    // fail.
    ASSERT_GT(inputChips, 0u);
    for (const bool reset : {false, true}) {
        clearSent();
        if (reset) {
            CArmToFpgaFrame::setResetErrorRate();
        } else {
            CArmToFpgaFrame::setOutputBitWidth(1);
        }
        const std::vector<Bytes> p = payloads();
        ASSERT_EQ(p.size(), 1 + outputChips + inputChips) << reset;
        EXPECT_EQ(u16At(p[0], 1), CArmToFpgaFrame::kAllSlot);
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].size(), 21u);
            EXPECT_EQ(p[i].at(16), reset ? 0x3c : 0x2c);
            if (!reset) {
                EXPECT_EQ(p[i].at(19), 1);
                EXPECT_EQ(p[i].at(20), 2);
            }
        }
        // Input chips last, addressed to the board type with the chip type.
        EXPECT_EQ(p.back().at(6), kType);
        EXPECT_EQ(u16At(p.back(), 1), 0xFFFF);
    }
    // Without boards only the frame to all boards.
    removeInputBoards();
    CDeviceSimulator* m = model();
    for (const auto& board : m->getOutputBoardSimulators(0)) {
        m->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                   static_cast<uint8_t>(board->GetBoardType() + 1));
    }
    clearSent();
    CArmToFpgaFrame::setOutputBitWidth(0);
    // Both chip lists are empty now: 1 + 0 + 0 frames.
    EXPECT_EQ(payloads().size(), 1u);
    helper().getBasicData()->SetOutputBitWidth(0);
}

} // namespace
