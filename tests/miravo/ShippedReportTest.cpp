#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/fpgaTestFile.h"
#include "core/frameWrapper.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/ShippedChassis.h"

namespace {

const auto& g_shippedReportHome = TestHome::path();

using shippedchassis::applyShippedReport;

// The report, then the first copy of the hardware model into the device model.
TEST(ShippedReport, SetsTheSixtyHertzVsyncRate)
{
    (void)g_shippedReportHome;
    applyShippedReport();
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    ASSERT_NE(model->getBackBoardSimulator(1), nullptr);
    const tagSBoardCntAndSlot ranges = model->getBackBoardSimulator(1)->getBoardCntAndSlot();
    EXPECT_EQ(ranges.inputBoardCnt, 1);
    EXPECT_EQ(ranges.inputSlotStart, 1);
    EXPECT_EQ(ranges.inputSlotEnd, 2);
    EXPECT_EQ(ranges.outputBoardCnt, 1);
    EXPECT_EQ(ranges.outputSlotStart, 7);
    EXPECT_EQ(ranges.outputSlotEnd, 8);
    EXPECT_NE(model->getInputBoardSimulator(1, 17, 1), nullptr);
    EXPECT_NE(model->getOutputBoardSimulator(7, 131, 1), nullptr);
    EXPECT_NEAR(CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().outputFrameInterval, 60.0f, 1e-4f);

    CDeviceBase* device = CMiravoBase::getInstance()->getHelper()->getDeviceBase();
    CTrans2Miravo trans(device);
    trans.InitParamToMiravo();
    EXPECT_EQ(static_cast<int>(device->GetProcessorVsyncFrameRate() * 1000.0), 60000);
}

// The parameter initialisation over the shipped chassis pushes the
// parameter set into the hardware model and queues no frame.
TEST(ShippedReport, StartUpPushQueuesNothing)
{
    applyShippedReport();
    FrameRecorder recorder;
    LogCapture log;
    CMiravoBase::getInstance()->getHelper()->InitParamInfo();
    EXPECT_EQ(log.count("InitParamInfo SetParamInfoToProcessor"), 1u);
    EXPECT_EQ(recorder.total(), 0u);
    // The push reached the hardware model: the group's maximum brightness
    // follows the (absent) cabinet parameters.
    EXPECT_EQ(CDeviceSimulator::m_helper.currentOutputGroup()->GetOGMaxBright(), 0);
}

}  // namespace
