// Project, canvas-layout import and cabinet-pack translations.
#include <gtest/gtest.h>

#include <string>

#include "core/LogCapture.h"
#include "frames/fpga/FrameRecorder.h"
#include "miravo/TransWall.h"

namespace project_translations_test {

namespace {

using namespace transwall;

// Checks how project operations change the current project id and the canvas, how removing a
// cabinet pack empties the receiver-card model, and how an imported layout reaches the ports.
// Results are read back from the device data, the group and the card model, while a FrameRecorder
// and a log capture show what was sent and how often.
const std::string kProject = "0123ABCD-0000-1111-2222333344445555";

using ProjectTranslations = TransWall;

TEST_F(ProjectTranslations, CurrentProject)
{
    CBasicData& basic = *CDeviceSimulator::m_helper.getBasicData();
    tagSOGCanvasSize size;
    // 640 is a marker: opening a project replaces it with 3840, while adding one leaves it.
    size.canvasWidth = 640;
    m_group->SetOGCanvasSize(size);
    EXPECT_TRUE(trans()->OpenProject(kProject));
    EXPECT_EQ(basic.GetCurrentProjectUUID(), SUUID(kProject));
    EXPECT_EQ(m_group->GetOGCanvas().size.canvasWidth, 3840u) << "factory values";

    EXPECT_TRUE(trans()->CloseCurProject());
    EXPECT_EQ(basic.GetCurrentProjectUUID(), GetNULL_UUID());
    // Set again because the open above reset the canvas.
    m_group->SetOGCanvasSize(size);
    EXPECT_TRUE(trans()->AddNewProject(kProject));
    EXPECT_EQ(basic.GetCurrentProjectUUID(), SUUID(kProject));
    EXPECT_EQ(m_group->GetOGCanvas().size.canvasWidth, 640u) << "a new project resets nothing";

    FrameRecorder recorder;
    EXPECT_TRUE(trans()->DeleteProject(kProject));
    EXPECT_TRUE(trans()->ImportProject("x", 1));
    EXPECT_TRUE(trans()->ExportProject(kProject));
    EXPECT_TRUE(trans()->RenameProject(kProject, "n"));
    EXPECT_TRUE(trans()->SaveAsCurProject("f"));
    EXPECT_TRUE(trans()->ImportCabinetParamPack("x", 1));
    EXPECT_TRUE(trans()->ExportCabinetParamPack("p"));
    EXPECT_TRUE(trans()->SetCabinetParamPackZOrder("p", 2));
    EXPECT_EQ(recorder.total(), 0u);
    // Even deleting the project that is open leaves it current.
    EXPECT_EQ(basic.GetCurrentProjectUUID(), SUUID(kProject));
    trans()->CloseCurProject();
}

TEST_F(ProjectTranslations, PackRemovalEmptiesTheCardModel)
{
    for (bool restore : {false, true}) {
        // Filled again in each round, since the previous removal emptied both records.
        cards()->SetRcvCabinetPQGain(7, 1.5F);
        cards()->SetRcvCardParamSent(3, 7);
        EXPECT_TRUE(restore ? trans()->RestoreDefaultParamPack() : trans()->DeleteCabinetParamPack("p"));
        EXPECT_TRUE(cards()->GetRcvCabinetsPQGain().empty()) << restore;
        EXPECT_FALSE(cards()->IsRcvCardParamSent(3, 7)) << restore;
    }
}

TEST_F(ProjectTranslations, ImportedLayoutPushesItsPortsOnce)
{
    int index = 0;
    // Port 3 appears three times, with port 6 in between, so handling it once takes more than
    // skipping adjacent repeats.
    for (int flat : {3, 3, 6, 3}) {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(0x7100 + index);
        c.iPortIndex = flat;
        c.iStringIndex = index;
        // The cabinets step right by 128 and sit in a row given by their port: y is 384 for port 3
        // and 768 for port 6.
        c.position = {index * 128, flat * 128};
        c.size = {128, 128};
        ASSERT_TRUE(device()->AddNewCabinet(c));
        ++index;
    }
    {
        FrameRecorder recorder;
        LogCapture log;
        trans()->ImportCanvasLayout();
        // Card parameters once for each port of the layout.
        EXPECT_EQ(log.count("setRealRcvParam: netportIdx = 3,"), 1u);
        EXPECT_EQ(log.count("setRealRcvParam: netportIdx = 6,"), 1u);
        // One batch covers both changed ports.
        EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 1u);
        EXPECT_GT(recorder.batchesOfType(FrameCompositeType_RcvCardRealTimeColor), 0u);
    }
    EXPECT_NE(port(3)->GetFobOrNobOutputPortArea().width, 0u);
    EXPECT_NE(port(6)->GetFobOrNobOutputPortArea().width, 0u);
    // Nothing changed: the batch goes with mask 0 and sends nothing.
    FrameRecorder recorder;
    trans()->ImportCanvasLayout();
    EXPECT_EQ(recorder.batchesOfType(FrameCompositeType_NetportAreaAndLayout), 0u);
}

}  // namespace

}  // namespace project_translations_test
