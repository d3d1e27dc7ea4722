#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "frames/fpga/FrameRecorder.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RcvCardSupport.h"
#include "miravo/CMiravoBase.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/hardware/FpgaCalls.h"

namespace rcv_card_colour_test {

namespace {

using namespace rcv_wall;
using Temperatures = CRcvCardSimulator::BoardTemperatures;

CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }
Temperatures stored() { return helper().getRcvCardSimulator()->GetRcvCardsTemperature(); }

const tagSBoardKey kBoard{7, 131};
constexpr uint64_t kPushMask = 0x0080000002000000ULL;

// The frames the follow-ups queue, while a test runs.
FrameRecorder*& recorder()
{
    static FrameRecorder* r = nullptr;
    return r;
}

void clearCalls()
{
    clearPushedMasks();
    if (recorder() != nullptr) {
        recorder()->clear();
    }
}

// What the follow-ups did: a line per real-time colour batch queued, then a
// line per parameter push asked for, "SetParamToFpga <mask> <flag>".
std::vector<std::string> calls()
{
    std::vector<std::string> out;
    const size_t batches =
        recorder() != nullptr ? recorder()->batchesOfType(FrameCompositeType_RcvCardRealTimeColor) : 0;
    out.insert(out.end(), batches, "real-time colour batch");
    for (const SPushedMask& push : recordedPushes()) {
        std::string text = "SetParamToFpga";
        text += push.mask == kPushMask ? " pushMask" : " otherMask:" + std::to_string(push.mask);
        text += push.powerOn ? " true" : " false";
        out.push_back(text);
    }
    return out;
}

// The colour refresh of the translator changes nothing without a cabinet
// parameter in use; the push of its parameter groups follows, and sends the
// real-time colour of all boards again.
const std::vector<std::string> kColourRefresh = {"real-time colour batch", "SetParamToFpga pushMask false"};
// PQ gains and the real-time colour of all boards.
const std::vector<std::string> kGainAndColour = {"real-time colour batch"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool same(const SRcvCardTemperature& a, const SRcvCardTemperature& b)
{
    return a.bValid == b.bValid && a.temperature == b.temperature;
}

void expectStored(uint16_t port, const std::vector<SRcvCardTemperature>& want)
{
    const Temperatures t = stored();
    ASSERT_EQ(t.count(kBoard), 1u);
    ASSERT_EQ(t.at(kBoard).count(port), 1u);
    const std::vector<SRcvCardTemperature>& got = t.at(kBoard).at(port);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(same(got[i], want[i])) << "entry " << i << ": " << got[i].bValid << " " << got[i].temperature;
    }
}

class RcvCardColour : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The translator's follow-ups, and the dispatcher's device model as the one read.
        installHardwareHooksRecordingPushes();
        CMiravoBase::getInstance();
        emptyWall();
        device()->SetDynaColorTempAdjust(false);
        helper().getRcvCardSimulator()->ClearRcvCardSimulator();
        m_recorder = std::make_unique<FrameRecorder>();
        recorder() = m_recorder.get();
        clearCalls();
    }
    void TearDown() override
    {
        recorder() = nullptr;
        m_recorder.reset();
        installHardwareHooks();
        clearPushedMasks();
    }

    // Cards 0 to 2 on port 1, stored by a first pass with the set changed.
    void storedThree(double temperature)
    {
        for (int i = 0; i < 3; ++i) {
            addReading(1, i, true, temperature);
        }
        helper().DealParamRcvCardChange(1);
        clearCalls();
    }

    std::unique_ptr<FrameRecorder> m_recorder;
};

TEST_F(RcvCardColour, SetOfCardsChangedWithAdjustmentOff)
{
    addReading(1, 0, true, 30.5);
    addReading(1, 1, false, 12.0);
    addReading(2, 0, true, 41.0);
    LogCapture log;
    helper().DealParamRcvCardChange(1);
    EXPECT_EQ(calls(), join(kGainAndColour, kColourRefresh));
    EXPECT_EQ(log.count("bRcvCardCntChanged = 1,temperature change = 0"), 1u);
    expectStored(1, {{1, 30.5f}, {0, 12.0f}});
    expectStored(2, {{1, 41.0f}});

    // A read-back with the adjustment off changes nothing at all.
    clearCalls();
    addReading(1, 0, true, 60.0);
    LogCapture quiet;
    helper().DealParamRcvCardChange(0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(quiet.count("bRcvCardCntChanged"), 0u);
    expectStored(1, {{1, 30.5f}, {0, 12.0f}});
}

TEST_F(RcvCardColour, TemperatureMovesWithAdjustmentOn)
{
    storedThree(30.0);
    device()->SetDynaColorTempAdjust(true);

    addReading(1, 1, true, 30.1);
    helper().DealParamRcvCardChange(0);
    EXPECT_TRUE(calls().empty()) << "a move of 0.1 is no change";
    expectStored(1, {{1, 30.0f}, {1, 30.0f}, {1, 30.0f}});

    addReading(1, 1, true, 30.25);
    LogCapture log;
    helper().DealParamRcvCardChange(0);
    EXPECT_EQ(calls(), kColourRefresh);
    EXPECT_EQ(log.count("portIdx = 1,rcvIdx = 1,portTemps[portIdx][rcvIdx].temperature = 30,temperature= 30.25"), 1u);
    EXPECT_EQ(log.count("bRcvCardCntChanged = 0,temperature change = 1"), 1u);
    expectStored(1, {{1, 30.0f}, {1, 30.25f}, {1, 30.0f}});
}

TEST_F(RcvCardColour, ValidFlagChangeCounts)
{
    storedThree(30.0);
    device()->SetDynaColorTempAdjust(true);
    addReading(1, 2, false, 30.0);
    LogCapture log;
    helper().DealParamRcvCardChange(0);
    EXPECT_EQ(calls(), kColourRefresh);
    EXPECT_EQ(log.count("portIdx = 1,rcvIdx = 2,bValid = 1,bTemperatureValid= 0"), 1u);
    expectStored(1, {{1, 30.0f}, {1, 30.0f}, {0, 30.0f}});
}

TEST_F(RcvCardColour, NewCardIndexGrowsTheStoredVector)
{
    storedThree(30.0);
    device()->SetDynaColorTempAdjust(true);
    device()->RemoveReceiverInfo(maskOf(1), 1);
    addReading(1, 5, true, 35.0);
    helper().DealParamRcvCardChange(0);
    EXPECT_EQ(calls(), kColourRefresh);
    // Entries 1, 3 and 4 have no receiver now: zero records.
    expectStored(1, {{1, 30.0f}, {0, 0.0f}, {1, 30.0f}, {0, 0.0f}, {0, 0.0f}, {1, 35.0f}});

    // Stored entries of cards that are gone do not count.
    clearCalls();
    device()->RemoveReceiverInfo(maskOf(1), 5);
    helper().DealParamRcvCardChange(0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(RcvCardColour, NothingStoredYetCountsAsChange)
{
    device()->SetDynaColorTempAdjust(true);
    addReading(3, 0, true, 28.0);
    helper().DealParamRcvCardChange(0);
    EXPECT_EQ(calls(), kColourRefresh);
    expectStored(3, {{1, 28.0f}});

    // A port the stored map lacks under a known board counts too.
    clearCalls();
    addReading(2, 0, true, 28.0);
    helper().DealParamRcvCardChange(0);
    EXPECT_EQ(calls(), kColourRefresh);
    expectStored(2, {{1, 28.0f}});
}

TEST_F(RcvCardColour, DeviceWithoutReceivers)
{
    storedThree(30.0);
    device()->ClearReceiverInfos();
    helper().DealParamRcvCardChange(1);
    EXPECT_EQ(calls(), join(kGainAndColour, kColourRefresh));
    EXPECT_TRUE(stored().empty());

    clearCalls();
    device()->SetDynaColorTempAdjust(true);
    helper().DealParamRcvCardChange(0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(RcvCardColour, BrightnessChangeReappliesGainAndColourOnly)
{
    addReading(1, 0, true, 30.0);
    helper().DealRcvBrightnessChange(0);
    EXPECT_TRUE(calls().empty());
    helper().DealRcvBrightnessChange(1);
    EXPECT_EQ(calls(), kGainAndColour);
    EXPECT_TRUE(stored().empty());
}

} // namespace

}  // namespace rcv_card_colour_test
