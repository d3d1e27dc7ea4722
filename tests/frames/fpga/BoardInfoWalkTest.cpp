#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "frames/fpga/SeedReport.h"
#include "hardware/CDeviceSimulator.h"

namespace {

// The seed report of a whole chassis: the walk creates the back board first,
// so the output boards after it number their ports from its slot record.
TEST(BoardInfoWalk, ReportWithABackBoardNumbersThePorts)
{
    auto packet = seedReport("back_board_chassis");
    ASSERT_TRUE(CFpgaToArmFrame0a::isFrameValid(packet));
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(packet, plug);

    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    ASSERT_NE(model->getBackBoardSimulator(1), nullptr);
    EXPECT_EQ((tagSBoardCntAndSlot{6, 2, 1, 6, 7, 8}), model->getBackBoardSimulator(1)->getBoardCntAndSlot());
    std::shared_ptr<COutputBoardSimulator> second = model->getOutputBoardSimulator(8, 135, 1);
    ASSERT_NE(second, nullptr);
    std::vector<uint8_t> fibres;
    for (const auto* port : second->getOutputPortSimulators()) {
        fibres.push_back(port->GetPortIdx());
    }
    EXPECT_EQ(fibres, (std::vector<uint8_t>{2, 3, 6, 7}));
    EXPECT_EQ(CDeviceSimulator::m_helper.getOutputPortCntInfo()[4], 8u);
    EXPECT_EQ(CDeviceSimulator::m_helper.GetBoardsIncludeInValid().size(), 11u);
    EXPECT_EQ(+CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().genlock.present, 1);
}

}  // namespace
