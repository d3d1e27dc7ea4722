// Board-information reports in packets, the reports the intake ignores or
// cannot name, and the board notices to the application side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/LogCapture.h"
#include "core/frameWrapper.h"
#include "core/parser.h"
#include "device/CurrentDevice.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "frames/fpga/FpgaToArmFrame0a.h"
#include "frames/fpga/FrameRecorder.h"
#include "frames/fpga/SeedReport.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"

namespace board_report_test {

namespace {

constexpr uint8_t kInputType = 17;

// One packet of a report: count and index, then the records, padded to the
// 57 bytes a packet takes at least.
std::shared_ptr<_stFrameWrapper> packet(uint8_t count, uint8_t index, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> bytes(24, 0);
    bytes[16] = 0x0a;
    bytes[17] = count;
    bytes[18] = index;
    for (const auto& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    const auto length = static_cast<uint16_t>(bytes.size() - 24);
    bytes[22] = static_cast<uint8_t>(length & 0xFF);
    bytes[23] = static_cast<uint8_t>(length >> 8);
    bytes.resize(std::max<size_t>(bytes.size(), 57), 0);
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->channelType = FrameChannelType_FTA_SPI;
    wrapper->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    return wrapper;
}

std::vector<uint8_t> inputBoard(uint16_t slot, size_t length = 440)
{
    RecordBuilder record(length, slot, kInputType);
    return record.bytes();
}

std::vector<uint16_t> inputSlots()
{
    std::vector<uint16_t> slots;
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        slots.push_back(board->GetSlot());
    }
    return slots;
}

void removeInputBoards()
{
    for (uint16_t slot : inputSlots()) {
        CDeviceSimulator::getInstance()->DeleteSubBoardSimulator(static_cast<uint8_t>(slot), 0);
    }
}

// Every plug-in board and the back board out of the model.
void removeBoards()
{
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& board : model->getSubBoardSimulators(0)) {
        if (board->GetSlot() != 0xF0 && board->GetSlot() != 0xF8) {
            model->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()), 0);
        }
    }
}

}  // namespace

// Each step hands one packet to a fresh report object and applies the report
// when it is complete.
TEST(BoardReportPackets, SequencesOfPackets)
{
    struct Step {
        uint8_t count;
        uint8_t index;
        std::vector<std::vector<uint8_t>> records;
        bool complete;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<uint16_t> applied;  // input board slots in the model's order
        const char* log;                // a line the sequence must leave
    };
    RecordBuilder tooLong(60, 9, kInputType);
    tooLong.u16(0, 1536);
    const std::vector<Case> cases = {
        {"three packets apply once, on the last, in arrival order",
         {{3, 0, {inputBoard(5)}, false}, {3, 1, {inputBoard(3)}, false}, {3, 2, {inputBoard(4)}, true}},
         {5, 3, 4},
         nullptr},
        {"count 1 index 0 is a report by itself", {{1, 0, {inputBoard(6), inputBoard(2)}, true}}, {6, 2}, nullptr},
        {"one 20-byte record in a 57-byte packet", {{1, 0, {inputBoard(7, 20)}, true}}, {7}, nullptr},
        {"a record length of 1536 is refused, the held packet stays",
         {{2, 0, {inputBoard(3)}, false}, {2, 1, {tooLong.bytes()}, false}, {2, 1, {inputBoard(4)}, true}},
         {3, 4},
         "Fpga Frame each board len error, len = 1536\n"},
        {"index 0 after an unfinished report drops the held packets",
         {{3, 0, {inputBoard(3)}, false},
          {3, 1, {inputBoard(4)}, false},
          {2, 0, {inputBoard(5)}, false},
          {2, 1, {inputBoard(6)}, true}},
         {5, 6},
         "2 held packets dropped"},
        {"another count after an unfinished report drops the held packets",
         {{3, 0, {inputBoard(3)}, false}, {3, 1, {inputBoard(4)}, false}, {2, 1, {inputBoard(5)}, true}},
         {5},
         "2 held packets dropped"},
        {"an index that skips one starts again",
         {{4, 0, {inputBoard(3)}, false}, {4, 2, {inputBoard(4)}, false}, {4, 3, {inputBoard(5)}, true}},
         {4, 5},
         "1 held packets dropped"},
    };
    removeBoards();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeInputBoards();
        LogCapture capture;
        CFpgaToArmFrame0a frame("CFpgaToArmFrame0a");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            frame.setFrameWrapper(packet(step.count, step.index, step.records));
            const bool complete = frame.isComplete();
            EXPECT_EQ(complete, step.complete) << "step " << i;
            if (complete) {
                frame.process();
                EXPECT_EQ(frame.packetCount(), 0u);
            } else {
                EXPECT_TRUE(inputSlots().empty()) << "applied early at step " << i;
            }
        }
        EXPECT_EQ(inputSlots(), c.applied);
        if (c.log != nullptr) {
            EXPECT_EQ(capture.count(c.log), 1u) << c.log;
        } else {
            EXPECT_EQ(capture.count("held packets dropped"), 0u);
        }
    }
    removeInputBoards();
}

// The processor's own walk: a list of packets in order, the plug summary of
// all their records.
TEST(BoardReportPackets, ProcessSumsThePlugChangesOfEveryPacket)
{
    removeInputBoards();
    const tagSBoardHotPlug first = CFpgaBoardInfoProcessor::process({packet(2, 0, {inputBoard(3)}), packet(2, 1, {inputBoard(4)})});
    EXPECT_EQ(inputSlots(), (std::vector<uint16_t>{3, 4}));
    EXPECT_NE(first.inputBoardPlugIn, 0);
    // Both boards again: nothing is plugged in, and one removal is kept even
    // though a refresh follows it.
    RecordBuilder gone(20, 3, kInputType, false);
    const tagSBoardHotPlug second = CFpgaBoardInfoProcessor::process({packet(1, 0, {gone.bytes(), inputBoard(4)})});
    EXPECT_EQ(second.inputBoardPlugIn, 0);
    EXPECT_NE(second.inputBoardPlugOut, 0);
    EXPECT_EQ(inputSlots(), (std::vector<uint16_t>{4}));
    removeInputBoards();
}

TEST(FpgaReportIntake, IgnoredAndUnnamedReports)
{
    FrameRecorder recorder;
    LogCapture capture;
    std::vector<uint8_t> bytes(64, 0);
    bytes[16] = 0x08;
    auto ignored = std::make_shared<_stFrameWrapper>();
    ignored->channelType = FrameChannelType_FTA_LAN;
    ignored->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    CFtaParser::getInstance()->setInputFrame(ignored);
    CFtaParser::getInstance()->setInputFrame(ignored);
    EXPECT_EQ(recorder.total(), 0u);
    // One object per class for the life of the parser.
    const auto first = CFtaParser::getInstance()->getBaseFrame(ignored);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getClassName(), "CFpgaToArmFrame08");
    EXPECT_EQ(CFtaParser::getInstance()->getBaseFrame(ignored), first);
    EXPECT_EQ(capture.count("Failed to create frame"), 0u);

    bytes[16] = 0x09;
    auto unnamed = std::make_shared<_stFrameWrapper>();
    unnamed->channelType = FrameChannelType_FTA_SPI;
    unnamed->setData(bytes.data(), static_cast<int64_t>(bytes.size()));
    CFtaParser::getInstance()->setInputFrame(unnamed);
    EXPECT_EQ(capture.count("Failed to create frame: CFpgaToArmFrame09"), 1u);
    EXPECT_EQ(recorder.total(), 0u);
}

namespace {

// Records what the notices hand the application side.
struct NoticeLog {
    std::vector<std::string> calls;
    std::vector<std::pair<SOutputMask, bool>> fibres;
    std::vector<std::pair<SOutputMask, bool>> ports;
    int temperature = 0;
    int genlock = 0;
};

SBoardNoticeHooks recordingHooks(NoticeLog& log)
{
    SBoardNoticeHooks hooks;
    hooks.portConnectBegin = [&log] { log.calls.push_back("begin"); };
    hooks.fiberConnect = [&log](const SOutputMask& m, bool on) { log.fibres.emplace_back(m, on); };
    hooks.portConnect = [&log](const SOutputMask& m, bool on) { log.ports.emplace_back(m, on); };
    hooks.portConnectFinished = [&log] { log.calls.push_back("finished"); };
    hooks.signalUpdateBegin = [&log] { log.calls.push_back("signal begin"); };
    hooks.temperatureInfo = [&log](bool push, bool replace) {
        EXPECT_TRUE(push);
        EXPECT_FALSE(replace);
        ++log.temperature;
    };
    hooks.curGenlockInfo = [&log](bool push) {
        EXPECT_TRUE(push);
        ++log.genlock;
    };
    return hooks;
}


class BoardNotices : public ::testing::Test {
protected:
    void SetUp() override
    {
        removeBoards();
        CFpgaBoardInfoProcessor::setNoticeHooks(recordingHooks(log));
    }
    void TearDown() override
    {
        CFpgaBoardInfoProcessor::setNoticeHooks({});
        removeBoards();
    }
    NoticeLog log;
};

}  // namespace

TEST_F(BoardNotices, TemperatureEveryFifthCallGenlockEveryCall)
{
    const int before = log.temperature;
    std::vector<int> seen;
    for (int i = 0; i < 15; ++i) {
        CFpgaBoardInfoProcessor::notifyTemperatureChanged();
        seen.push_back(log.temperature - before);
    }
    // The counter is shared by the whole service: find the phase, then the period.
    size_t firstCall = 0;
    while (firstCall < seen.size() && seen[firstCall] == 0) {
        ++firstCall;
    }
    ASSERT_LT(firstCall, 5u);
    EXPECT_EQ(seen[firstCall], 1);
    EXPECT_EQ(seen[firstCall + 4], 1);
    EXPECT_EQ(seen[firstCall + 5], 2);
    EXPECT_EQ(seen[firstCall + 10], 3);
    EXPECT_EQ(log.temperature - before, 3);

    CFpgaBoardInfoProcessor::notifyActualGenlockChanged();
    CFpgaBoardInfoProcessor::notifyActualGenlockChanged();
    EXPECT_EQ(log.genlock, 2);
}

TEST_F(BoardNotices, InputSignalsNeedTheDeviceModel)
{
    // Other cases of the program may have made a device model current.
    CDeviceBase* const current = currentDevice();
    setCurrentDevice(nullptr);
    LogCapture capture;
    CFpgaBoardInfoProcessor::notifyInputSignalChanged();
    setCurrentDevice(current);
    EXPECT_EQ(capture.count("pDeviceBase is nullptr"), 1u);
    EXPECT_TRUE(log.calls.empty()) << "no update is opened without a device model";
}

// The seed chassis: a back board, output board 128 in slot 7 with four net
// ports and output board 135 in slot 8 with fibre ports 2, 3, 6 and 7.
TEST_F(BoardNotices, OutputPortsOfEveryPresentBoard)
{
    tagSBoardHotPlug plug;
    CFpgaBoardInfoProcessor::parseFrame(seedReport("back_board_chassis"), plug);
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    std::shared_ptr<COutputBoardSimulator> fibreBoard = model->getOutputBoardSimulator(8, 135, 1);
    ASSERT_NE(fibreBoard, nullptr);
    ASSERT_TRUE(fibreBoard->isWithNextLevelPort());
    // Only fibre 3 and the first net port behind fibre 6 connected.
    auto setConnected = [](COutputPortSimulator* port, bool connected) {
        tagSFobNetportOrNobInfoData info = port->GetPortInfo();
        info.connected = static_cast<uint8_t>((info.connected & ~1) | (connected ? 1 : 0));
        port->SetPortInfo(info);
    };
    for (const auto& board : model->getOutputBoardSimulators(1)) {
        for (COutputPortSimulator* port : board->getOutputPortSimulators()) {
            setConnected(port, false);
            for (COutputPortSimulator* net : port->getOutputPortSimulators()) {
                setConnected(net, false);
            }
        }
    }
    COutputPortSimulator* fibre3 = fibreBoard->getOutputPortSimulator(3);
    COutputPortSimulator* fibre6 = fibreBoard->getOutputPortSimulator(6);
    ASSERT_TRUE(fibre3 && fibre6 && !fibre6->getOutputPortSimulators().empty());
    setConnected(fibre3, true);
    COutputPortSimulator* behind6 = fibre6->getOutputPortSimulators().front();
    setConnected(behind6, true);

    CFpgaBoardInfoProcessor::notifyOutputPortConnected();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "finished"}));

    using Port = std::tuple<int, int, int, bool>;  // slot, board type, global index, connected
    std::vector<Port> fibres;
    for (const auto& [mask, connected] : log.fibres) {
        fibres.emplace_back(mask.slot_number, mask.board_type, mask.global_port_index, connected);
    }
    EXPECT_EQ(fibres, (std::vector<Port>{{7, 128, 0, false},
                                         {7, 128, 1, false},
                                         {7, 128, 2, false},
                                         {7, 128, 3, false},
                                         {8, 135, 2, false},
                                         {8, 135, 3, true},
                                         {8, 135, 6, false},
                                         {8, 135, 7, false}}));

    // Every net port of both boards, in board and port order: ten behind
    // each fibre port.
    std::vector<Port> expected;
    for (int index = 0; index < 40; ++index) {
        expected.emplace_back(7, 128, index, false);
    }
    for (int first : {20, 30, 60, 70}) {
        for (int index = first; index < first + 10; ++index) {
            expected.emplace_back(8, 135, index, index == 60);
        }
    }
    std::vector<Port> ports;
    for (const auto& [mask, connected] : log.ports) {
        ports.emplace_back(mask.slot_number, mask.board_type, mask.global_port_index, connected);
    }
    EXPECT_EQ(ports, expected);
}

}  // namespace board_report_test
