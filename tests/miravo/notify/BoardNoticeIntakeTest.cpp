// The board notices through the installed hooks into the port and signal
// intakes of the dispatcher's helper.
#include "core/LogCapture.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/SeedReport.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/InstallHardwareHooks.h"
#include "miravo/notify/IntakeFixture.h"

namespace {

// The seed chassis: a back board, input board 17 in slot 1, fibre boards
// 128 in slot 7 (net ports 0 to 39) and 135 in slot 8 (fibres 2, 3, 6, 7).
void applySeedChassis()
{
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(seedReport("back_board_chassis"), plug);
}

void setConnected(COutputPortSimulator* port, bool connected)
{
    tagSFobNetportOrNobInfoData info = port->GetPortInfo();
    info.connected = static_cast<uint8_t>((info.connected & ~1) | (connected ? 1 : 0));
    port->SetPortInfo(info);
}

class BoardNoticeIntake : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        installHardwareHooks();
        applySeedChassis();
        model = CDeviceSimulator::getInstance();
    }
    CDeviceSimulator* model = nullptr;
};

}  // namespace

TEST_F(BoardNoticeIntake, OutputPortsReachTheDeviceModel)
{
    for (const auto& board : model->getOutputBoardSimulators(1)) {
        for (COutputPortSimulator* fibre : board->getOutputPortSimulators()) {
            setConnected(fibre, false);
            for (COutputPortSimulator* net : fibre->getOutputPortSimulators()) {
                setConnected(net, false);
            }
        }
    }
    helper->GetTrans2Miravo()->SetOutputPortInfos();
    CFpgaBoardInfoProcessor::notifyOutputPortConnected();  // the stored states as the model has them
    pushed();

    auto fibreBoard = model->getOutputBoardSimulator(8, 135, 1);
    ASSERT_NE(fibreBoard, nullptr);
    COutputPortSimulator* fibre3 = fibreBoard->getOutputPortSimulator(3);
    ASSERT_TRUE(fibre3 != nullptr && !fibre3->getOutputPortSimulators().empty());
    setConnected(fibre3, true);
    setConnected(fibre3->getOutputPortSimulators().front(), true);

    CFpgaBoardInfoProcessor::notifyOutputPortConnected();
    SOutputMask net{8, 135, 0, 30};
    EXPECT_TRUE(device->IsPortConnected(net));
    EXPECT_FALSE(device->IsPortConnected(SOutputMask{8, 135, 0, 31}));
    EXPECT_TRUE(device->GetFiberInfo(SOutputMask{8, 135, 0, 3}).bConnected);
    EXPECT_EQ(ids(pushed()), (std::vector<uint32_t>{0x010401u}));

    setConnected(fibre3->getOutputPortSimulators().front(), false);
    CFpgaBoardInfoProcessor::notifyOutputPortConnected();
    EXPECT_FALSE(device->IsPortConnected(net));
    EXPECT_EQ(ids(pushed()), (std::vector<uint32_t>{0x010402u}));
}

TEST_F(BoardNoticeIntake, InputSignalsReachTheDeviceModel)
{
    auto board = model->getInputBoardSimulator(1, 17, 1);
    ASSERT_NE(board, nullptr);
    std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
    ASSERT_FALSE(ports.empty());
    for (CInputPortSimulator* port : ports) {
        tagSVibEachSignalInfo none;
        port->getVideoSource()->SetSignalInfo(none);
    }
    helper->GetTrans2Miravo()->SetInputSignalInfos();
    CFpgaBoardInfoProcessor::notifyInputSignalChanged();  // every input without a signal
    pushed();
    std::vector<SInputSignal> stored;
    device->GetInputSignalInfos(stored);
    ASSERT_EQ(stored.size(), ports.size());
    for (const SInputSignal& signal : stored) {
        EXPECT_FALSE(signal.bConnected);
    }

    tagSVibEachSignalInfo shown;
    shown.signal = 1;
    shown.width = 3840;
    shown.height = 2160;
    shown.frameRate = 50.0F;
    shown.format = 0x01 | (0x02 << 2);  // 10 bits, sampling code 2
    ports[0]->getVideoSource()->SetSignalInfo(shown);
    CFpgaBoardInfoProcessor::notifyInputSignalChanged();

    SSignalMask mask;
    mask.slotNum = 1;
    mask.boardType = 17;
    mask.sourceIndex = ports[0]->GetPortIdx();
    mask.eSignalType = CTrans2Miravo::TransSignalType(ports[0]->GetPortType());
    stored.clear();
    device->GetInputSignalInfos(stored);
    size_t connected = 0;
    for (const SInputSignal& signal : stored) {
        if (!signal.bConnected) {
            continue;
        }
        ++connected;
        EXPECT_TRUE(signal.mask.IsSameSignal(mask));
        EXPECT_EQ(signal.status.iWidth, 3840);
        EXPECT_EQ(signal.status.iHeight, 2160);
        EXPECT_DOUBLE_EQ(signal.status.dFrameRate, 50.0);
        EXPECT_EQ(signal.status.iColorDepth, 10);
        EXPECT_EQ(signal.status.iSampling, 3);
    }
    EXPECT_EQ(connected, 1u);
    EXPECT_FALSE(pushed().empty());
}
