// The mask-driven parameter push: the standard masks, what one bit sends and
// the order of a whole push.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/configure.h"
#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/CBasicData.h"

namespace {

std::vector<int> bitsOf(uint64_t mask)
{
    std::vector<int> bits;
    for (int b = 0; b < 64; ++b) {
        if ((mask >> b) & 1) {
            bits.push_back(b);
        }
    }
    return bits;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> out;
    for (int b = from; b <= to; ++b) {
        out.push_back(b);
    }
    return out;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(ParamMasks, StandardMasksSelectTheirGroups)
{
    using F = CArmToFpgaFrame;
    const struct {
        const char* name;
        uint64_t mask;
        std::vector<int> bits;
    } cases[] = {
        {"power-on", F::getParamFlgaToFpgaWhenPowerOn(),
         join({range(0, 3), range(5, 21), range(23, 29), range(33, 36), {38, 39}, range(44, 46), range(48, 51),
               range(53, 60)})},
        {"factory reset", F::getParamFlagToFpgaWhenResetFactory(),
         join({range(0, 3), range(5, 7), range(9, 29), range(33, 39), range(44, 46), range(48, 51), range(53, 60)})},
        {"preset", F::getParamFlagToFpgaWhenLoadPresetScene(),
         {1, 6, 7, 9, 10, 11, 20, 24, 25, 29, 36, 49, 50, 52, 53, 55, 59}},
        {"preset, all parts", F::getParamFlagToFpgaWhenLoadPresetScene(1, 2, -1, 7),
         {1, 6, 7, 9, 10, 11, 17, 20, 24, 25, 29, 36, 49, 50, 51, 52, 53, 55, 59}},
        {"preset, no part", F::getParamFlagToFpgaWhenLoadPresetScene(0, 0, 0, 0), {}},
        {"preset, colour", F::getParamFlagToFpgaWhenLoadPresetScene(1, 0, 0, 0), {9, 10, 11, 20, 36, 52, 53}},
        {"preset, position", F::getParamFlagToFpgaWhenLoadPresetScene(0, 1, 0, 0), {24, 29}},
        {"preset, video", F::getParamFlagToFpgaWhenLoadPresetScene(0, 0, 1, 0), {1, 6, 7, 17, 49, 50, 51, 59}},
        {"preset, dynamic", F::getParamFlagToFpgaWhenLoadPresetScene(0, 0, 0, 1), {25, 55}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitsOf(c.mask), c.bits) << c.name;
    }
    const uint64_t on = F::getParamFlgaToFpgaWhenPowerOn();
    const uint64_t reset = F::getParamFlagToFpgaWhenResetFactory();
    EXPECT_EQ(bitsOf(on & ~reset), std::vector<int>{8});
    EXPECT_EQ(bitsOf(reset & ~on), (std::vector<int>{22, 37}));
    EXPECT_EQ(F::getParamFlagToFpgaWhenLoadPresetScene(1, 1, 1, 1), 0x08BE001023120EC2ULL);
    EXPECT_EQ(F::getParamFlagToFpgaWhenLoadPresetScene(1, 0, 0, 1), 0x00B0001002100E00ULL);
    EXPECT_EQ(F::getParamFlagToFpgaWhenLoadPresetScene(),
              F::getParamFlagToFpgaWhenLoadPresetScene(1, 1, 1, 1) & ~((1ULL << 17) | (1ULL << 51)));
}

// Net-port boards in slots 7 and 8, two six-port input boards, the output
// group in use with layer 0 on the first input, and a project open.
class ParamPush : public NetportChassis {
public:
    static constexpr uint8_t kInputType = 0x21;

    // What was queued, in order: a command code for each frame sent alone
    // ("0x69"), "batch 0x48"-style names for batches (their first command),
    // a run of one name kept once; separated by spaces.
    std::string sequence() const
    {
        std::string out;
        std::string last;
        for (const auto& item : m_route.inOrder()) {
            std::string name;
            if (item.wrapper) {
                name = hex(payloadOf(item.wrapper).at(16));
            } else {
                const Wrappers members = item.frame->getFrameWrappers();
                name = "batch " + (members.empty() ? std::string("-") : hex(payloadOf(members[0]).at(16)));
            }
            if (name != last) {
                out += (out.empty() ? "" : " ") + name;
                last = name;
            }
        }
        return out;
    }
    std::vector<Bytes> sentAlone(uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const auto& w : m_route.wrappers()) {
            if (payloadOf(w).at(16) == code) {
                out.push_back(payloadOf(w));
            }
        }
        return out;
    }
    // The two files the cards' colour-space matrices are saved to in turn.
    static void removeCoefficientFiles()
    {
        std::filesystem::remove(CConfigure().getSaveCoeffParamPath());
        std::filesystem::remove(CConfigure().getSaveCoeffParamPathBackup());
    }
    static bool coefficientFileWritten()
    {
        return std::filesystem::exists(CConfigure().getSaveCoeffParamPath()) ||
               std::filesystem::exists(CConfigure().getSaveCoeffParamPathBackup());
    }
    static std::string hex(uint8_t code)
    {
        static const char* digits = "0123456789abcdef";
        return std::string("0x") + digits[code >> 4] + digits[code & 15];
    }

protected:
    void SetUp() override
    {
        NetportChassis::SetUp();
        CDeviceBase& device = *testDevice();
        removeInputBoards();
        makeInputBoard(0x30, kInputType, sixPortsOnTwoChips());
        makeInputBoard(0x31, CArmToFpgaFrame::kBoard3In1, sixPortsOnTwoChips());
        tagSOGLayerInfoData layer;
        layer.video.slot = 0x30;
        layer.video.boardType = kInputType;
        layer.video.videoType = 17;
        layer.video.videoIdx = 0;
        ASSERT_EQ(group().createNewLayerInfoToLayerVector(layer, 0), 1);
        const SUUID project("01234567-89AB-CDEF-0123456789ABCDEF");
        std::map<SUUID, SProjectBasicInfo> infos;
        device.GetProjectBasicInfos(infos);
        infos[project] = SProjectBasicInfo{};
        device.SetProjectBasicInfos(infos);
        ASSERT_TRUE(device.SetCurrentProjectID(project));
        basic().Set0DelayAndLowDealyFlag(0, 0);
    }
    void TearDown() override
    {
        testDevice()->SetCurrentProjectID(GetNULL_UUID());
        basic().Set0DelayAndLowDealyFlag(0, 0);
        group().DeleteLayerInfoInLayerVector(0xFF);
        removeInputBoards();
        NetportChassis::TearDown();
    }
};

TEST_F(ParamPush, NoBitQueuesNothingAndLeavesTheMaskZero)
{
    uint64_t mask = 0;
    EXPECT_EQ(CArmToFpgaFrame::SetParamToFpga(mask, false), nullptr);
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(m_route.inOrder().empty());
}

TEST_F(ParamPush, FactoryResetPushesEveryGroupInOrder)
{
    removeCoefficientFiles();
    uint64_t mask = CArmToFpgaFrame::getParamFlagToFpgaWhenResetFactory();
    const auto last = CArmToFpgaFrame::SetParamToFpga(mask, false);
    EXPECT_EQ(mask, 0u);
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(m_route.frames().empty());
    EXPECT_EQ(last, m_route.frames().back());
    // The layer batch's chip frames of low delay and vertical sync leave at
    // once, before it; the net-port batch switches the unused layout off and
    // has the cards reload their parameters at once (0x8a, 0xcc), before its
    // own frames.
    EXPECT_EQ(sequence(),
              "0x33 0x34 batch 0x48 0x69 0x2e 0x45 0x90 0x91 0x96 0x39 0x2c 0x64 0x81 0x8c 0x26 0x5c batch 0x4b "
              "batch 0x44 0x6b 0x4d 0x35 0x36 0x38 0x33 0x34 0x42 0x41 0x40 0x3b 0x46 0xa0 0x1b 0x74 0x4a 0x82 "
              "0x8a 0xcc batch 0x48");
    // Not the power-on push: EDIDs of the 3-in-1 board too, and the recomputed
    // card matrices saved.
    bool edidTo3In1 = false;
    for (const Bytes& p : sentAlone(0x69)) {
        edidTo3In1 = edidTo3In1 || p.at(6) == CArmToFpgaFrame::kBoard3In1;
    }
    EXPECT_TRUE(edidTo3In1);
    EXPECT_TRUE(coefficientFileWritten());
}

TEST_F(ParamPush, PowerOnLeavesOutThe3In1EdidsAndSavesNoMatrices)
{
    removeCoefficientFiles();
    uint64_t mask = CArmToFpgaFrame::getParamFlgaToFpgaWhenPowerOn();
    CArmToFpgaFrame::SetParamToFpga(mask, true);
    const std::vector<Bytes> edids = sentAlone(0x69);
    ASSERT_FALSE(edids.empty());
    for (const Bytes& p : edids) {
        EXPECT_NE(p.at(6), CArmToFpgaFrame::kBoard3In1);
    }
    EXPECT_FALSE(coefficientFileWritten());
    // Bits 22 and 37 are the factory reset's alone.
    EXPECT_TRUE(sentAlone(0x81).empty());
    EXPECT_TRUE(sentAlone(0x38).empty());
}

TEST_F(ParamPush, FrameIntervalFollowsTheZeroDelaySupport)
{
    for (const auto& [zeroDelay, want] : {std::pair<uint8_t, uint8_t>{1, 0x3C}, {0, 0x60}}) {
        m_route.clear();
        basic().Set0DelayAndLowDealyFlag(zeroDelay, 0);
        uint64_t mask = 1ULL << 46;
        CArmToFpgaFrame::SetParamToFpga(mask, false);
        const std::vector<Bytes> frames = sentAlone(0x3b);
        ASSERT_FALSE(frames.empty()) << +zeroDelay;
        for (const Bytes& p : frames) {
            EXPECT_EQ(p.at(21), want) << +zeroDelay;
            EXPECT_EQ(p.at(22), 0) << +zeroDelay;
        }
    }
}

TEST_F(ParamPush, SharedBitsReachEveryGroupThatReadsThem)
{
    const struct {
        int bit;
        const char* want;
    } cases[] = {
        // Gamut conversion and the cards' real-time colour.
        {25, "0x5c batch 0x44"},
        // Seen by both batches: 3D frame remapping, vertical sync and 3D enable between them.
        {44, "batch 0x48 0x35 0x34 0x42 batch 0x48"},
        // Timing and clock only with output type 1.
        {14, ""},
    };
    for (const auto& c : cases) {
        m_route.clear();
        uint64_t mask = 1ULL << c.bit;
        CArmToFpgaFrame::SetParamToFpga(mask, false);
        EXPECT_EQ(sequence(), c.want) << c.bit;
    }
}

} // namespace
