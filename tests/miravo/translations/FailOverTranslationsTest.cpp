// Fail-over translations: the re-marking decides whether anything is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/MiravoTypes.h"
#include "miravo/TransWall.h"

namespace {

using namespace transwall;

size_t framesOf(const FrameRecorder& recorder, uint8_t code)
{
    const std::vector<uint8_t> codes = recorder.codes();
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

using FailOverTranslations = TransWall;

TEST_F(FailOverTranslations, RefreshRunsOnlyWhenTheMarkingChanges)
{
    const struct {
        const char* what;
        bool (*run)();
    } operations[] = {
        {"role", [] { return trans()->SetFailOverRole(); }},
        {"behaviour", [] { return trans()->SetFailOverBehavior(77); }},
        {"backup pairs", [] { return trans()->SetNetportBackup({SRkPortBackup{3, true, 2}}); }},
    };
    // Areas and layouts settled first: the refresh below changes no area.
    trans()->CalcNetportArea(CMiravoTrans::kAllPorts);
    trans()->CalcCabinetLayout(CMiravoTrans::kAllPorts);
    int role = 0;
    for (const auto& op : operations) {
        role = role == 1 ? 0 : 1;
        device()->SetFailOverRole(role);
        {
            FrameRecorder recorder;
            LogCapture log;
            EXPECT_TRUE(op.run()) << op.what;
            // No cabinets: no area or layout changed, so no batch; the
            // pairing, the prohibited ports and the cards' colour data go.
            EXPECT_GT(framesOf(recorder, 0x36), 0u) << op.what;
            EXPECT_GT(framesOf(recorder, 0x38), 0u) << op.what;
            EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u) << op.what;
            // The colour resend ran (here without a layer 0 input to read).
            EXPECT_GT(log.count("setGamutConversionCoefficient"), 0u) << op.what;
        }
        FrameRecorder again;
        EXPECT_FALSE(op.run()) << op.what << ": the same request again";
        EXPECT_EQ(again.total(), 0u) << op.what;
    }
}

TEST_F(FailOverTranslations, ForbiddenVsyncSwitchSendsTheStoredFlag)
{
    for (bool stored : {true, false}) {
        device()->SetForbiddenVSyncSwitch(stored);
        FrameRecorder recorder;
        EXPECT_TRUE(trans()->SetForbiddenVSyncSwitch(!stored));
        const auto frames = recorder.by("setProhibitVsyncSwitch");
        ASSERT_FALSE(frames.empty());
        const size_t at = frames[0]->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
        EXPECT_EQ(frames[0]->data[at + 16], 0x74);
        EXPECT_EQ(frames[0]->data[at + 25], stored ? 1 : 0);
    }
}

}  // namespace
