/*
 * Feeds hand-built board records to the simulator model and checks the output ports, network
 * ports, link flags and error counters that result. A back board has to be set up first, because
 * the range of output slots it holds decides the port numbers: a board's distance from the first
 * output slot shifts its numbering. The tests share the model returned by model(), and the network
 * port test needs it to hold no back board at its start. The remaining tests call the speed code
 * table, the setters of a single port and the firmware pack check directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "upgrade/CKestinFwUnpack.h"
#include "core/SimulatorModel.h"

namespace output_board_test {

namespace {

using testmodel::model;

// The end slot is inclusive: 2 boards from slot 7 give slots 7 to 8. A count of 0 would put the
// end before the start.
void backBoard(uint16_t outputBoards, uint16_t outputSlotStart)
{
    auto back = std::static_pointer_cast<CBackBoardSimulator>(model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    tagSBoardCntAndSlot ranges;
    ranges.outputBoardCnt = outputBoards;
    ranges.outputSlotStart = outputSlotStart;
    ranges.outputSlotEnd = static_cast<uint16_t>(outputSlotStart + outputBoards - 1);
    back->SetBoardCntAndSlot(ranges);
}

// Slot and type are read back from the record, so the lookup finds the board that the update
// addressed. The result can be null, so callers assert it before use.
std::shared_ptr<COutputBoardSimulator> applyRecord(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
    return model()->getOutputBoardSimulator(info.slot(), info.boardType(), 1);
}

// Keeps the order of the list, so the comparisons check the order of the ports as well as their
// numbers. The pointers must not be null.
std::vector<uint8_t> indexes(const std::vector<COutputPortSimulator*>& ports)
{
    std::vector<uint8_t> out;
    for (const auto* p : ports) {
        out.push_back(p->GetPortIdx());
    }
    return out;
}

// Both ends are included, and from greater than to gives an empty list. The counter is an int so
// that a range ending at 255 still stops.
std::vector<uint8_t> range(int from, int to)
{
    std::vector<uint8_t> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(static_cast<uint8_t>(i));
    }
    return out;
}

TEST(OutputBoard, FibreBoardNumbering)
{
    backBoard(2, 7);
    RecordBuilder record(100, 8, 128);  // d = 1
    // Slot 8 is one past the first output slot, so four fibre ports start at 1 * 4 = 4 and forty
    // network ports at 1 * 4 * 10 = 40. In byte 38, 0x05 sets bits 0 and 2 for the fibre
    // positions. The 16-bit word at 40 + 2 * 2 belongs to position 2 and marks its first two
    // network ports.
    record.u8(32, 4).u8(33, 10).u8(38, 0x05).u16(40 + 2 * 2, 0x0003);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(indexes(board->getOutputPortSimulators()), range(4, 7));
    EXPECT_EQ(indexes(board->getNetportSimulators()), range(40, 79));
    EXPECT_TRUE(board->isWithNextLevelPort());
    EXPECT_EQ(board->getFiberCntOfFiberBoard(), 4);
    EXPECT_EQ(board->getNetportCntOfFiberPort(), 10);
    EXPECT_EQ(board->getNetportCntOfNetportBoard(), 0);
    EXPECT_EQ(board->getBoardSetIdx(), 1);
    COutputPortSimulator* fibre6 = board->getOutputPortSimulator(6);
    ASSERT_NE(fibre6, nullptr);
    auto behind = fibre6->getOutputPortSimulators();
    ASSERT_EQ(behind.size(), 10u);
    // Towards the FPGA the count starts at the board, not at the slot range: position 2 with ten
    // ports per fibre gives 20 to 29, although fibre 6 itself is numbered across boards.
    EXPECT_EQ(behind.front()->GetPortIdxToFPGA(), 20);
    EXPECT_EQ(behind.back()->GetPortIdxToFPGA(), 29);
    EXPECT_EQ(behind.front()->GetUpLevelPortIdx(), 6);
    // The unary plus makes a temporary of the field, so the macro binds no reference to the field
    // itself and a uint8_t prints as a number instead of a character.
    EXPECT_EQ(+fibre6->GetPortInfo().connected, 1);  // bit 2 of byte 38
    EXPECT_EQ(+fibre6->GetPortInfo().nextLevelType, 130);
    EXPECT_EQ(+fibre6->GetPortInfo().nextLevelCnt, 10);
    EXPECT_EQ(+behind[1]->GetPortInfo().connected, 1);
    EXPECT_EQ(+behind[2]->GetPortInfo().connected, 0);
    EXPECT_EQ(fibre6->GetBackup(), 1);  // position 2
    EXPECT_EQ(board->getOutputPortSimulator(4)->GetBackup(), 0);
    EXPECT_EQ(behind[0]->GetBackup(), 0);
}

TEST(OutputBoard, FibreBoardWithBackup)
{
    backBoard(2, 7);
    RecordBuilder record(100, 8, 135);
    record.u8(32, 4).u8(33, 0);  // 0 means ten
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    // The four fibres are two main ports, 2 and 3, and their backups 4 higher, 6 and 7. Each owns
    // the ten network ports from its own number times ten, which gives 20 to 39 and 60 to 79 with
    // a gap between them.
    EXPECT_EQ(indexes(board->getOutputPortSimulators()), (std::vector<uint8_t>{2, 3, 6, 7}));
    std::vector<uint8_t> expected = range(20, 39);
    for (uint8_t i : range(60, 79)) {
        expected.push_back(i);
    }
    auto netports = board->getNetportSimulators();
    EXPECT_EQ(indexes(netports), expected);
    for (const auto* p : netports) {
        EXPECT_EQ(p->GetBackup(), p->GetPortIdx() >= 60 ? 1 : 0) << int(p->GetPortIdx());
    }
    EXPECT_EQ(board->getOutputPortSimulator(6)->GetBackup(), 1);
    EXPECT_EQ(board->getOutputPortSimulator(7)->GetBackup(), 1);
}

TEST(OutputBoard, NetportBoardAndRefusedRecords)
{
    RecordBuilder record(120, 8, 131);
    // 0x81 sets bits 0 and 7, the first and last of the eight ports, which become numbers 8 and 15
    // once the back board is known. Bytes 64, 68 and 70 start the three counters checked below.
    record.u8(32, 8).u32(38, 0x81).u8(62, 2).u8(63, 0xFF).u32(64, 77).u16(68, 3).u16(70, 4);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    // Without a back board only the SerDes receive halves are stored.
    EXPECT_TRUE(board->getOutputPortSimulators().empty());
    auto lanes = board->GetBoardErrorRateSerdesInfo();
    EXPECT_EQ(+lanes[0].statue, 1);
    EXPECT_EQ(+lanes[0].rxPackCnt, 77u);
    EXPECT_EQ(+lanes[0].FEErrorPackCnt, 3);
    EXPECT_EQ(+lanes[0].checkAndErroPackCnt, 4);
    EXPECT_EQ(board->getBoardSetIdx(), 0);

    backBoard(2, 7);
    // The same record now yields ports, and they show up through the pointer fetched earlier, so
    // the model updates the existing board instead of replacing it.
    applyRecord(record);
    EXPECT_EQ(indexes(board->getOutputPortSimulators()), range(8, 15));
    EXPECT_FALSE(board->isWithNextLevelPort());
    EXPECT_EQ(indexes(board->getNetportSimulators()), range(8, 15));
    EXPECT_EQ(board->getNetportCntOfNetportBoard(), 8);
    for (const auto* p : board->getOutputPortSimulators()) {
        EXPECT_EQ(+p->GetPortInfo().speed, 1);
    }
    EXPECT_EQ(+board->getOutputPortSimulator(8)->GetPortInfo().connected, 1);
    EXPECT_EQ(+board->getOutputPortSimulator(15)->GetPortInfo().connected, 1);
    EXPECT_EQ(+board->getOutputPortSimulator(9)->GetPortInfo().connected, 0);

    // Chip index 1, or a fibre board with five fibre ports, changes nothing, not even the lanes.
    RecordBuilder chip1(120, 8, 131, true, 1);
    chip1.u8(32, 8).u8(62, 1).u32(64, 1);
    applyRecord(chip1);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].rxPackCnt, 77u);
    RecordBuilder five(120, 9, 128);
    five.u8(32, 5).u8(62, 1).u32(64, 5);
    auto fibre = applyRecord(five);
    ASSERT_NE(fibre, nullptr);
    // The lookup still finds a board for the refused record, but one without ports and with its
    // counters at zero.
    EXPECT_TRUE(fibre->getOutputPortSimulators().empty());
    EXPECT_EQ(+fibre->GetBoardErrorRateSerdesInfo()[0].rxPackCnt, 0u);

    tagSBoardErrorRateEachSerdesInfo in[5];
    in[0].bTx_pll = 1;
    // Counts of 0 and 5 are both refused, and the array has five entries so that even the refused
    // count stays inside it. A count of 1 is then accepted and changes the transmit half alone.
    board->SetBoardErrorRateSerdesInfo(in, 0, 0);
    board->SetBoardErrorRateSerdesInfo(in, 5, 0);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].bTx_pll, 0);
    board->SetBoardErrorRateSerdesInfo(in, 1, 0);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].bTx_pll, 1);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].rxPackCnt, 77u);  // receive half kept
}

TEST(OutputBoard, SpeedCodes)
{
    struct Case {
        uint8_t board, port, fpga, code;
    };
    // A code exists for a pair of board and port type, not for either alone: 128 with 129 gives 0,
    // but 130 with 129 and 128 with 5 give 255. For 134 with 130 the FPGA value matters too: 1 and
    // 2 map to themselves and 3 gives 255.
    const Case cases[] = {{128, 129, 0, 0}, {130, 129, 0, 255}, {129, 130, 0, 0},  {131, 130, 0, 1},
                          {132, 130, 0, 255}, {134, 130, 1, 1}, {134, 130, 2, 2}, {134, 130, 3, 255},
                          {1, 160, 1, 1},     {1, 161, 2, 255}, {140, 129, 0, 255}, {128, 5, 0, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(COutputBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(c.board, c.port, c.fpga), c.code)
            << int(c.board) << "/" << int(c.port) << "/" << int(c.fpga);
    }
}

TEST(OutputPort, SettersAndDefaults)
{
    COutputPortSimulator port(130, 3, 0, 0, 0);
    EXPECT_EQ(port.name(), "OUTPUT_PORT_SIMULATOR");
    // Card indexes run from 0 to 127, and the setters answer 0 both for an index beyond that and
    // for a value already stored. The first call for card 127 therefore returns 1 and its repeat
    // 0.
    EXPECT_EQ(port.SetRcvCardBright(128, 5), 0);
    EXPECT_EQ(port.SetRcvCardColor(128, 0.5F, 0.5F, 0.5F), 0);
    EXPECT_EQ(port.SetRcvCardBrightGain(200, 0.5F), 0);
    EXPECT_EQ(port.SetRcvCardPQGain(128, 0.5F), 0);
    EXPECT_EQ(port.SetRcvCardColorTemperature(128, 5000), 0);
    EXPECT_EQ(port.SetRcvCardColorTemperatureEnable(128, 1), 0);
    EXPECT_EQ(port.SetRcvCardBright(127, 5), 1);
    EXPECT_EQ(port.SetRcvCardBright(127, 5), 0);
    EXPECT_EQ(port.SetRcvCardPQGain(0, 1.0F), 1);  // always stored
    // Reading a card outside the range gives the default colour record and no error.
    tagSRcvCardRGB def = port.getRcvCardColor(200);
    EXPECT_EQ(+def.colorTempEnable, 0u);
    EXPECT_EQ(+def.bright, 10000);
    EXPECT_EQ(+def.colorTemperature, 6504);
    EXPECT_EQ(+def.r, 1.0F);
    EXPECT_EQ(+def.pqGain, 1.0F);

    // The buffer really holds 1281 bytes, so the oversized length is refused for its value and the
    // test itself never offers memory it does not own.
    std::vector<uint8_t> layout(1281, 1);
    EXPECT_EQ(port.SetComplexLayout(129, layout.data(), 10), 0);
    EXPECT_EQ(port.SetComplexLayout(5, nullptr, 10), 0);
    EXPECT_EQ(port.SetComplexLayout(5, layout.data(), 1281), 0);
    EXPECT_EQ(port.SetComplexLayout(5, layout.data(), 20), 1);
    std::vector<uint8_t> shorter(5, 2);
    EXPECT_EQ(port.SetComplexLayout(5, shorter.data(), 5), 1);
    tagSComplexLayout stored = port.getComplexLayout();
    EXPECT_EQ(+stored.data[4], 2);
    EXPECT_EQ(+stored.data[5], 1);  // behind the shorter layout: kept
    tagSFobOrNobOutputPortArea area;
    area.width = 10;
    EXPECT_EQ(port.SetFobOrNobOutputPortArea(area), 1);
    EXPECT_EQ(port.SetFobOrNobOutputPortArea(area), 0);
    port.Init();
    EXPECT_EQ(+port.GetFobOrNobOutputPortArea().width, 0u);
    EXPECT_EQ(+port.getRcvCardColor(127).bright, 10000);

    COutputPortSimulator fibre(129, 1, 3, 0, 0);
    // The third argument is the position on the board: 3 is a backup and 1 is not, in line with
    // the fibre board above, where positions 0 and 2 give 0 and 1.
    EXPECT_EQ(fibre.GetBackup(), 1);
    COutputPortSimulator fibre1(129, 1, 1, 0, 0);
    EXPECT_EQ(fibre1.GetBackup(), 0);
}

TEST(OutputBoard, FirmwarePackLengthForEveryKind)
{
    RecordBuilder record(100, 8, 131);
    record.u16(12, 0).u8(14, 0);  // recorded length 0
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    tagSFirmwarePack pack;
    pack.chipType = 1;
    pack.boardType = 131;
    pack.PCBHVersion = 1;
    pack.programLength = 0;
    SRkUpgradeProcessor target{8, 131, 0, 1, 0};
    // The pack passes with length 0 because that equals the recorded length. With everything else
    // the same, 4 fails, so the length is compared even when the record holds zero.
    EXPECT_TRUE(board->isValidFirmwarePack(&pack, target));
    pack.programLength = 4;  // a zero length is not excused here
    EXPECT_FALSE(board->isValidFirmwarePack(&pack, target));
}

}  // namespace

}  // namespace output_board_test
