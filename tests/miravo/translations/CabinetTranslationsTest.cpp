// Cabinet translations: the area-and-layout push of the ports the cabinets
// hang on, the cards' colour resend, and the target gamut of the parameters
// in use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/CMiravoTransDataConverter.h"
#include "miravo/MiravoTypes.h"
#include "miravo/TransWall.h"

namespace cabinet_translations_test {

namespace {

using namespace transwall;

using CabinetTranslations = TransWall;

// The ports of the "setRealRcvParam" lines, in order.
std::vector<std::string> realParamPorts(const LogCapture& log)
{
    // Takes the text between the key and the next comma, or the rest of the line if there is no
    // comma. Ports stay strings in log order and repeats are kept, so a port handled twice shows
    // up twice.
    std::vector<std::string> out;
    const std::string key = "setRealRcvParam: netportIdx = ";
    for (const std::string& line : log.lines()) {
        const size_t at = line.find(key);
        if (at != std::string::npos) {
            const size_t from = at + key.size();
            out.push_back(line.substr(from, line.find(',', from) - from));
        }
    }
    return out;
}

// Computes areas and then layouts for all ports ahead of the call under test, so that call finds
// nothing outstanding and only its own change can cause a push.
void settle()
{
    trans()->CalcNetportArea(CMiravoTrans::kAllPorts);
    trans()->CalcCabinetLayout(CMiravoTrans::kAllPorts);
}

TEST_F(CabinetTranslations, NothingToRecomputeStillResendsTheColour)
{
    // A typed cabinet whose port a shutter sync of every port would evaluate.
    cabinet(3, 0, 0x00123407);
    // Needed for the last case: without it port 3 would still have its area to compute, and adding
    // it would push.
    settle();
    const struct {
        const char* what;
        std::function<bool()> run;
        bool result;
    } cases[] = {
        {"add, empty list", [] { return trans()->AddNewCabinet({}); }, false},
        {"delete, empty list", [] { return trans()->DeleteCabinet({}); }, false},
        {"delete and set layout", [] { return trans()->DelteCabinetAndSetLayout({}); }, true},
        {"positions, empty list", [] { return trans()->SetCabinetPosition({}); }, false},
        {"string indexes, empty list", [] { return trans()->SetCabinetStringIndex({}); }, false},
        {"add, settled port", [] { return trans()->AddNewCabinet({3}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Recorder and log are made anew for each case, so the counts of one do not add to the
        // next.
        FrameRecorder recorder;
        LogCapture log;
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u) << "mask 0 sends nothing";
        EXPECT_EQ(log.count("setShutterSync"), 0u) << "no port listed";
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 1u);
        EXPECT_GT(log.count("setGamutConversionCoefficient"), 0u);
    }
}

// The list names port 6 twice and out of order, yet one batch goes out and the card parameters are
// set for 3 and then 6.
TEST_F(CabinetTranslations, AddedCabinetsPushTheirPortsOnceInAscendingOrder)
{
    cabinet(6, 0);
    const SUUID second = cabinet(3, 0);
    {
        FrameRecorder recorder;
        LogCapture log;
        EXPECT_TRUE(trans()->AddNewCabinet({6, 3, 6}));
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 1u);
        // Ascending, each once (backup 43 of flat 3 carries no cabinet of its own).
        EXPECT_EQ(realParamPorts(log), (std::vector<std::string>{"3", "6"}));
    }
    // Neither port was settled beforehand, so a width other than 0 shows that the call computed
    // both areas.
    EXPECT_NE(port(3)->GetFobOrNobOutputPortArea().width, 0u);
    EXPECT_NE(port(6)->GetFobOrNobOutputPortArea().width, 0u);

    // The cabinet has to leave the device model first. The translator is only given the port
    // number and works out the area from the cabinets still on it.
    ASSERT_TRUE(device()->DeleteCabinet(second));
    FrameRecorder recorder;
    LogCapture log;
    EXPECT_TRUE(trans()->DeleteCabinet({3}));
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 1u);
    // Port 3 has no cabinet left, so its area shrinks to width 0, which is itself a change and is
    // pushed.
    EXPECT_EQ(port(3)->GetFobOrNobOutputPortArea().width, 0u);
    EXPECT_TRUE(realParamPorts(log).empty()) << "no card parameters on deletion";
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 1u);
}

// The result of SetCabinetPosition reports a change of area, not whether something was sent: it is
// false here while one batch goes out. A caller must not take false for nothing done.
TEST_F(CabinetTranslations, MovedCabinetPushesItsPortLayoutWithoutAreaChange)
{
    const SUUID moved = cabinet(4, 0);
    const SUUID neighbour = cabinet(4, 1);
    settle();
    FrameRecorder recorder;
    EXPECT_FALSE(trans()->SetCabinetPosition({SRkCabinetPosition(moved.ToString(), 5, 9)}));
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 1u) << "the port's layout goes";

    // The recorder is emptied for reuse and the log starts only now, so both cover the string
    // index call alone.
    recorder.clear();
    LogCapture log;
    EXPECT_FALSE(trans()->SetCabinetStringIndex(
        {SRkCabinetStringIndex(moved.ToString(), 1), SRkCabinetStringIndex(neighbour.ToString(), 0)}));
    EXPECT_EQ(log.count("SetCabinetStringIndex portIndex: 4,cabinetid"), 2u);
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u) << "nothing changed";
}

// Values are scaled by 100 000, luminance included: 68000 stands for 0.68 and 24400000 for 244.0.
// Red and green carry different achievable and custom coordinates while choosing different ones,
// so reading the wrong set would show in the result.
SRkUsedParamColorSpace usedSpace()
{
    SRkUsedParamColorSpace e;
    e.colorSpace = 2;
    e.redSpace = 1;  // achievable
    e.achievableRedX = 68000;
    e.achievableRedY = 31000;
    e.achievableRedL = 24400000;
    e.customRedX = 64000;
    e.customRedY = 33000;
    e.greenSpace = 2;  // custom
    e.achievableGreenX = 17000;
    e.achievableGreenY = 72000;
    e.customGreenX = 30000;
    e.customGreenY = 60000;
    e.blueSpace = 1;
    e.achievableBlueX = 13500;
    e.achievableBlueY = 5000;
    e.achievableWhiteX = 31270;
    e.achievableWhiteY = 32900;
    e.achievableWhiteL = 88300000;
    return e;
}

// The primaries come from the request, but the target white depends on the output colour space of
// the group. Space 4 has a white of its own, 15 takes the group's custom white of 0.28 and 0.29,
// and 0 gives 0.3127 and 0.329.
TEST_F(CabinetTranslations, UsedParamColorSpaceSetsTheFirstGroupsTarget)
{
    const struct {
        uint8_t outputSpace;
        float whiteX;
        float whiteY;
    } cases[] = {{4, 0.31F, 0.316F}, {15, 0.28F, 0.29F}, {0, 0.3127F, 0.329F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.outputSpace));
        tagSOGPreciseColorManagement precise;
        precise.outputColorSpace = c.outputSpace;
        precise.customOutputColorSpace.whiteX = 0.28F;
        precise.customOutputColorSpace.whiteY = 0.29F;
        precise.customTargetColorSpace.whiteX = 0.5F;  // stale: differs from every white above
        // Overwrites the target left by the case before; the request is the same in each case, so
        // a target left in place could make it look unchanged.
        m_group->SetOGPreciseColorManagement(precise);
        FrameRecorder recorder;
        LogCapture log;
        EXPECT_TRUE(trans()->SetUsedParamColorSpace({usedSpace()}));
        const tagSOGPreciseColorManagement got = m_group->GetOGpreciseColorManagement();
        EXPECT_EQ(got.targetColorSpace, CMiravoTransDataConverter().TransOutputColorSpace(2));
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.redX, 0.68F) << "red's achievable";
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.redY, 0.31F);
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.greenX, 0.30F) << "green's custom";
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.greenY, 0.60F);
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.blueX, 0.135F);
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.whiteX, c.whiteX);
        EXPECT_FLOAT_EQ(got.customTargetColorSpace.whiteY, c.whiteY);
        EXPECT_EQ(got.afterCaliScreenLxyMode, 1);
        // The luminances go into a separate structure that is used with mode 1, next to the target
        // gamut.
        EXPECT_FLOAT_EQ(got.afterCaliScreenCustomLxy.redL, 244.0F);
        EXPECT_FLOAT_EQ(got.afterCaliScreenCustomLxy.whiteL, 883.0F);
        EXPECT_GT(log.count("setGamutConversionCoefficient"), 0u);
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColorSpace), 1u);
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 1u);

        // A second recorder beside the first, so the total of 0 covers the repeated call alone.
        // The result is true all the same.
        FrameRecorder again;
        EXPECT_TRUE(trans()->SetUsedParamColorSpace({usedSpace()}));
        EXPECT_EQ(again.total(), 0u) << "unchanged: nothing sent";
    }
    FrameRecorder recorder;
    EXPECT_TRUE(trans()->SetUsedParamColorSpace({})) << "an empty list changes nothing";
    // Comes last, because the cases above need the first group. With no group the same request
    // fails, where the empty list just before still succeeded.
    CDeviceSimulator::m_helper.m_outputGroups.clear();
    EXPECT_FALSE(trans()->SetUsedParamColorSpace({usedSpace()})) << "no output group";
    // Covers both calls above: neither the empty list nor the failed request sends a frame.
    EXPECT_EQ(recorder.total(), 0u);
}

// Only the override gain has something to send. The setters below it accept their values and
// return true without queuing a frame.
TEST_F(CabinetTranslations, OverrideGainResendsTheTouchedPortsOnly)
{
    const SUUID id = cabinet(4, 0);
    {
        FrameRecorder recorder;
        // Turning the override off with all gains at 0 still resends the colour.
        EXPECT_TRUE(trans()->SetCabinetOverrideGain({id.ToString()}, false, 0, 0, 0, 0));
        EXPECT_GT(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 0u);
    }
    // A new recorder after the block, so the colour frames of the gain call do not count toward
    // the total of 0.
    FrameRecorder recorder;
    EXPECT_TRUE(trans()->SetCabinetZOrder(id.ToString()));
    EXPECT_TRUE(trans()->SetCabinetBelongLayer({id.ToString()}, "l"));
    EXPECT_TRUE(trans()->SetCabinetBelongGroup({id.ToString()}, "g"));
    EXPECT_TRUE(trans()->SetCabinetParamType({id.ToString()}, 1, 2, 3));
    EXPECT_TRUE(trans()->SetCabinetLocked({id.ToString()}, true));
    EXPECT_TRUE(trans()->SetNetworkPortColor(1, 2, 3, 4, 5));
    EXPECT_EQ(recorder.total(), 0u);
}

}  // namespace

}  // namespace cabinet_translations_test
