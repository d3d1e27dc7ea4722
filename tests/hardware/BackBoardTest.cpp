/*
 * Feeds hand-built back-board records into the device model and checks where their fields end up:
 * on the back board, the main board, the input and output boards and in the device-wide data. A
 * record is filled by byte offset with RecordBuilder and handed over by apply(); results are then
 * read back through model(), helper() and back(). Boards that should receive data from a chassis
 * record have to be applied before it, while boards numbered by the chassis layout are applied
 * after it. Short records, a missing output group and firmware length checks are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/LogCapture.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "upgrade/CKestinFwUnpack.h"
#include "core/SimulatorModel.h"

namespace back_board_test {

namespace {

using testmodel::model;
CDeviceSimulatorHelper& helper() { return CDeviceSimulator::m_helper; }

// Just large enough for the last field the tests write: the output frame ticks, four bytes at
// offset 618, end at 622.
constexpr size_t kBackRecordSize = 622;

// The record goes in with a default-constructed hot-plug block, so the tests depend on the
// record's bytes alone.
void apply(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
}

// A back-board record of a chassis with 6 input boards in slots 1 to 6 and
// 2 output boards in slots 7 and 8.
RecordBuilder chassisRecord()
{
    // From offset 32 the 16-bit fields run input count, first and last input slot, output count,
    // first and last output slot. The stored struct puts both counts first, which is why the tests
    // expect {6, 2, 1, 6, 7, 8}. The layer count follows at 44.
    RecordBuilder record(kBackRecordSize, 241, 241);
    record.u16(32, 6).u16(34, 1).u16(36, 6).u16(38, 2).u16(40, 7).u16(42, 8);
    record.u16(44, 9);
    return record;
}

// Looked up afresh on each call, because the board may not exist until a record has been applied;
// tests check for null before using it.
std::shared_ptr<CBackBoardSimulator> back() { return model()->getBackBoardSimulator(1); }

TEST(BackBoard, ReportCreatesItWithOneChipAndStoresTheSlotRecord)
{
    RecordBuilder record = chassisRecord();
    apply(record);
    ASSERT_NE(back(), nullptr);
    EXPECT_EQ(back()->className(), "CBackBoardSimulator");
    EXPECT_EQ(back()->getBoardSet(), EBoardSet_BackBoard);
    const std::vector<tagSBoardAndSlotChip> chips = back()->getChips();
    ASSERT_EQ(chips.size(), 1u);
    // The unary plus makes a promoted copy, so gtest prints a byte-sized field as a number, not as
    // a character, and takes no reference into the struct.
    EXPECT_EQ(+chips[0].chipIdx, 0);
    EXPECT_EQ(+chips[0].chipType, 1);
    EXPECT_EQ(+chips[0].fpgaChipType, 0);
    EXPECT_EQ((tagSBoardCntAndSlot{6, 2, 1, 6, 7, 8}), back()->getBoardCntAndSlot());
    EXPECT_EQ((tagSBoardCntAndSlot{6, 2, 1, 6, 7, 8}), helper().getBoardCntAndSlot());

    // A layer count of 9 counts as 4, on the main board and in the device-wide data.
    EXPECT_EQ(model()->getMainBoardSimulator(1)->getMaxLayerCnt(), 4);
    EXPECT_EQ(helper().getMaxLayerCnt(), 4);
    // The layer count is also published as word 0 of these flags, so the limited value 4 has to
    // arrive there too.
    EXPECT_EQ(+helper().getBasicData()->getULbSupportFlag().words[0], 4u);
    EXPECT_EQ(helper().GetOutputType(), 0);

    // A record of another chip changes nothing.
    RecordBuilder chip1(kBackRecordSize, 241, 241, true, 1);
    // Both values differ from those of the first record, so taking them over by mistake would show
    // in the checks below.
    chip1.u16(32, 1).u16(44, 2);
    apply(chip1);
    EXPECT_EQ(+back()->getBoardCntAndSlot().inputBoardCnt, 6);
    EXPECT_EQ(helper().getMaxLayerCnt(), 4);
}

TEST(BackBoard, SensorsFrequenciesModesAndSupportFlags)
{
    struct Sensor {
        uint8_t whole, fraction, valid;
        int16_t temperature;
    };
    // Temperatures are in hundredths of a degree. The expected values equal the signed whole byte
    // plus the second byte divided by 16 without remainder: 35 and 8 give 35 + 0 = 3500, 0xFB is
    // -5 and gives -500, and 127 with 254 gives 127 + 15 = 14200. The pair 127, 255 marks a sensor
    // without a reading.
    for (const Sensor& c : {Sensor{127, 255, 0, 0}, Sensor{35, 8, 1, 3500}, Sensor{0xFB, 4, 1, -500},
                            Sensor{0, 15, 1, 0}, Sensor{127, 254, 1, 14200}}) {
        const tagSTemperatureEnv got = CBackBoardSimulator::sensorFromBytes(c.whole, c.fraction);
        EXPECT_EQ(+got.valid, c.valid) << int(c.whole) << "," << int(c.fraction);
        EXPECT_EQ(+got.temperature, c.temperature) << int(c.whole) << "," << int(c.fraction);
    }

    // 2500000 ticks for 50 Hz means about 125 million ticks a second. The literal rounds to the
    // float two steps above 50, so the exact comparison also pins that small excess. Zero ticks
    // must give 0, not a division by zero.
    EXPECT_EQ(CBackBoardSimulator::frequencyOfTicks(2500000), 50.000009f);
    EXPECT_FLOAT_EQ(CBackBoardSimulator::frequencyOfTicks(2500000), 50.000008f);
    EXPECT_EQ(CBackBoardSimulator::frequencyOfTicks(0), 0.0f);

    // Only the low two bits select the mode. Bit 2 is ignored, so 7 acts like 3 and gives mode 1.
    const uint8_t modes[4] = {0, 2, 0, 1};
    for (uint8_t bits = 0; bits < 8; ++bits) {
        EXPECT_EQ(CBackBoardSimulator::vsyncModeFromBits(bits), modes[bits & 3]) << int(bits);
    }

    struct Flags {
        uint8_t b604, b605, b606;
        uint32_t word;
    };
    // Bit 3 of the word is set even when all three bytes are zero. Each other case isolates one
    // bit or group: in the first byte the low nibble lands in bits 4 to 7 and the top three bits
    // in 0 to 2, while 0x10 there and 0x0D in the third byte add nothing.
    for (const Flags& c : {Flags{0, 0, 0, 0x8}, Flags{0x01, 0, 0, 0x88}, Flags{0x10, 0, 0, 0x8},
                           Flags{0xE0, 0, 0, 0x0F}, Flags{0, 0x10, 0, 0x208}, Flags{0, 0x80, 0, 0x108},
                           Flags{0, 0x0F, 0, 0xF008}, Flags{0, 0x60, 0, 0xC08}, Flags{0, 0, 0x02, 0x400008},
                           Flags{0, 0, 0x0D, 0x8}, Flags{0, 0, 0xF0, 0xF0008}, Flags{0x0F, 0, 0, 0xF8}}) {
        EXPECT_EQ(CBackBoardSimulator::supportFlagsFromBytes(c.b604, c.b605, c.b606), c.word)
            << int(c.b604) << " " << int(c.b605) << " " << int(c.b606);
    }
}

TEST(BackBoard, RecordDistributesVsyncSensorsAndFlags)
{
    // The source board has to exist before the chassis record names slot 3 and port 2, since the
    // board type and port type in the vsync result are looked up from it.
    RecordBuilder input(200, 3, 17);
    input.u8(32, 1).port(0, 17, 2);
    apply(input);

    RecordBuilder record = chassisRecord();
    // Byte 48 holds the two delay flags, 49 the source mode bits, 50 the source slot, 52 its port
    // and 53 the source ticks. Genlock presence and ticks follow at 65 and 66.
    record.u8(48, 0x03).u8(49, 0x07).u16(50, 3).u8(52, 2).u32(53, 2500000);
    record.u8(65, 1).u32(66, 2500000).u32(618, 2083333);
    record.u8(584, 35).u8(585, 8).u8(586, 0xFB).u8(587, 4);
    // 0x01 becomes bit 7 and 0x80 becomes bit 0; with the fixed bit 3 that makes the 0x89 expected
    // below.
    record.u8(604, 0x81).u8(605, 0).u8(606, 0);
    apply(record);

    const tagSVsyncInfo vsync = helper().getBasicData()->GetVsyncInfo();
    EXPECT_EQ(+vsync.genlock.present, 1);
    EXPECT_EQ(+vsync.genlock.frameRate, 50.000009f);
    EXPECT_EQ(+vsync.curSource.mode, 1);  // bits 0-1 = 3
    EXPECT_EQ(+vsync.curSource.slot, 3);
    EXPECT_EQ(+vsync.curSource.boardType, 17);
    EXPECT_EQ(+vsync.curSource.portType, 17);
    EXPECT_EQ(+vsync.curSource.portIdx, 2);
    EXPECT_EQ(+vsync.curSource.frequency, 50.000009f);
    EXPECT_NEAR(vsync.outputFrameInterval, 60.0, 0.001);
    EXPECT_EQ(helper().getBasicData()->GetVpSupportFlag() >> 31, 0x3u);  // zero-delay and low-delay
    EXPECT_EQ(helper().getBasicData()->getUDlSupporttFlag(), 0x89u);
    const tagSTemperatureEnv env = back()->GetTemperatureEnv();
    EXPECT_EQ(+env.valid, 1);
    EXPECT_EQ(+env.temperature, 3500);

    // No input board in the source slot: type 255, port type 0; mode 2 from bits = 1.
    record.u8(49, 0x01).u16(50, 5).u8(48, 0);
    apply(record);
    const tagSVsyncInfo other = helper().getBasicData()->GetVsyncInfo();
    EXPECT_EQ(+other.curSource.mode, 2);
    EXPECT_EQ(+other.curSource.boardType, 255);
    EXPECT_EQ(+other.curSource.portType, 0);
    // The first record set bits 31 and 32; a zero in byte 48 has to clear them again, not merely
    // leave them alone.
    EXPECT_EQ(helper().getBasicData()->GetVpSupportFlag() >> 31, 0u);
}

// Of two valid sensors the one further from zero wins, so -40 beats 35. A sensor marked 127, 255
// takes no part, whatever its bytes would amount to, and two such sensors give valid 0 and
// temperature 0. The last case also shows that an earlier reading is not kept.
TEST(BackBoard, TemperatureEnvPicksTheLargerMagnitude)
{
    struct Case {
        uint8_t w1, f1, w2, f2;
        uint8_t valid;
        int16_t temperature;
    };
    // 0xD8 is -40 degrees.
    for (const Case& c : {Case{35, 0, 0xD8, 0, 1, -4000}, Case{30, 0, 30, 0, 1, 3000}, Case{127, 255, 0xD8, 0, 1, -4000},
                          Case{20, 0, 127, 255, 1, 2000}, Case{127, 255, 127, 255, 0, 0}}) {
        RecordBuilder record = chassisRecord();
        record.u8(584, c.w1).u8(585, c.f1).u8(586, c.w2).u8(587, c.f2);
        apply(record);
        const tagSTemperatureEnv env = back()->GetTemperatureEnv();
        EXPECT_EQ(+env.valid, c.valid) << int(c.w1) << " " << int(c.w2);
        EXPECT_EQ(+env.temperature, c.temperature) << int(c.w1) << " " << int(c.w2);
    }
}

TEST(BackBoard, LanesReachTheInputAndOutputBoards)
{
    // The boards are created first because the chassis record passes lane data on to boards
    // already present. The record carries lanes for six input boards, though only slots 1 and 3
    // are set up here.
    for (uint16_t slot : {1, 3}) {
        RecordBuilder input(200, slot, 17);
        apply(input);
    }
    for (uint16_t slot : {7, 8}) {
        RecordBuilder output(100, slot, 131);
        apply(output);
    }
    RecordBuilder record = chassisRecord();
    // Lanes per input board, then lanes per output board.
    record.u8(70, 8).u8(71, 4);
    for (uint32_t i = 0; i < 6; ++i) {
        for (uint32_t j = 0; j < 8; ++j) {
            // Each input board has 72 bytes, eight lanes of nine: a state byte, a 32-bit packet
            // count and two 16-bit error counts. Board 2, lane 3 starts at 72 + 144 + 27 = 243 and
            // carries 2003.
            const size_t at = 72 + 72 * i + 9 * j;
            record.u8(at, 0x03).u32(at + 1, 1000 * i + j).u16(at + 5, static_cast<uint16_t>(j)).u16(at + 7, 7);
        }
    }
    // Output blocks start where the six input blocks end, 72 + 6 * 72 = 504. Each has one state
    // byte and four 32-bit counts, 17 bytes, so the second begins at 521.
    record.u8(504, 0x01).u8(521, 0x00);
    for (uint32_t j = 0; j < 4; ++j) {
        record.u32(505 + 4 * j, 500 + j).u32(522 + 4 * j, 600 + j);
    }
    apply(record);

    auto slot3 = model()->getInputBoardSimulator(3, 17, 1);
    ASSERT_NE(slot3, nullptr);
    const auto inLanes = slot3->GetBoardErrorRateSerdesInfo();
    ASSERT_EQ(inLanes.size(), 8u);
    for (uint32_t j = 0; j < 8; ++j) {
        // The state byte 0x03 written above reads back as 1.
        EXPECT_EQ(+inLanes[j].statue, 1);
        EXPECT_EQ(+inLanes[j].rxPackCnt, 2000 + j);  // input board 2: slot 1 + 2
        EXPECT_EQ(+inLanes[j].FEErrorPackCnt, j);
        EXPECT_EQ(+inLanes[j].checkAndErroPackCnt, 7);
    }
    EXPECT_EQ(+model()->getInputBoardSimulator(1, 17, 1)->GetBoardErrorRateSerdesInfo()[5].rxPackCnt, 5u);
    for (uint16_t k = 0; k < 2; ++k) {
        const auto outLanes = model()->getOutputBoardSimulator(7 + k, 131, 1)->GetBoardErrorRateSerdesInfo();
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(+outLanes[j].bTx_pll, k == 0 ? 1 : 0);
            EXPECT_EQ(+outLanes[j].iIssuedPack, (k == 0 ? 500u : 600u) + j);
        }
    }
}

TEST(BackBoard, WithoutTheCurrentOutputGroupOnlyTheChassisRecordIsStored)
{
    // Sets known values first, so that the later checks can tell a kept value from one taken from
    // the second record.
    RecordBuilder first = chassisRecord();
    first.u8(65, 1).u32(66, 2500000).u8(584, 35).u8(585, 0).u8(604, 0x01);
    apply(first);

    // The helper is static, so the groups are copied before clearing and put back before the
    // checks; otherwise later tests would run without a current group.
    auto groups = helper().m_outputGroups;
    helper().m_outputGroups.clear();
    RecordBuilder input(200, 1, 17);
    apply(input);
    RecordBuilder second(kBackRecordSize, 241, 241);
    second.u16(32, 1).u16(34, 1).u16(36, 1).u16(38, 1).u16(40, 2).u16(42, 2).u16(44, 2);
    // One lane per input board, in state 1 with 42 packets. It must still reach slot 1, as lanes
    // don't depend on the output group.
    second.u8(70, 1).u8(72, 1).u32(73, 42);
    second.u8(65, 0).u32(66, 0).u8(584, 10).u8(585, 0).u8(604, 0);
    apply(second);
    helper().m_outputGroups = groups;

    EXPECT_EQ((tagSBoardCntAndSlot{1, 1, 1, 1, 2, 2}), back()->getBoardCntAndSlot());
    EXPECT_EQ(helper().getMaxLayerCnt(), 2);
    EXPECT_EQ(+model()->getInputBoardSimulator(1, 17, 1)->GetBoardErrorRateSerdesInfo()[0].rxPackCnt, 42u);
    const tagSVsyncInfo vsync = helper().getBasicData()->GetVsyncInfo();
    EXPECT_EQ(+vsync.genlock.present, 1);
    EXPECT_EQ(+vsync.genlock.frameRate, 50.000009f);
    EXPECT_EQ(+back()->GetTemperatureEnv().temperature, 3500);
    // Still the first record's word, 0x80 plus the fixed 0x08; the second record's zero bytes
    // would have given 0x08.
    EXPECT_EQ(helper().getBasicData()->getUDlSupporttFlag(), 0x88u);
}

TEST(BackBoard, ShortRecordsStopAtTheFirstStepThatDoesNotFit)
{
    // 44 bytes end right before the layer count at offset 44, so the board counts are stored while
    // the layer count stays as it was.
    RecordBuilder counts(44, 241, 241);
    counts.u16(32, 2).u16(38, 1);
    apply(counts);
    ASSERT_NE(back(), nullptr);
    EXPECT_EQ(+back()->getBoardCntAndSlot().inputBoardCnt, 2);
    EXPECT_EQ(helper().getMaxLayerCnt(), 4);  // the main board's own default

    // Long enough for the layer count and the genlock bytes but not for the flags at 604. The
    // layer count is taken, yet genlock stays 0 although its own bytes are present.
    RecordBuilder noStates(600, 241, 241);
    noStates.u16(44, 1).u8(65, 1).u32(66, 1000);
    apply(noStates);
    EXPECT_EQ(helper().getMaxLayerCnt(), 1);
    EXPECT_EQ(+helper().getBasicData()->GetVsyncInfo().genlock.present, 0);
}

// Ports numbered from a back board that read its own record.
TEST(BackBoard, NumbersTheOutputAndInputBoards)
{
    // Applied first because port numbers are derived from the first output slot and board indexes
    // from the first input slot.
    RecordBuilder chassis = chassisRecord();
    apply(chassis);

    RecordBuilder fibre(100, 8, 128);  // d = 1
    // Four fibres with ten network ports each. At distance 1 from slot 7 the fibres start at 1 * 4
    // = 4 and the network ports at 1 * 40 = 40.
    fibre.u8(32, 4).u8(33, 10);
    apply(fibre);
    std::shared_ptr<COutputBoardSimulator> board = model()->getOutputBoardSimulator(8, 128, 1);
    ASSERT_NE(board, nullptr);
    std::vector<uint8_t> fibres;
    for (const auto* p : board->getOutputPortSimulators()) {
        fibres.push_back(p->GetPortIdx());
    }
    EXPECT_EQ(fibres, (std::vector<uint8_t>{4, 5, 6, 7}));
    const auto netports = board->getNetportSimulators();
    ASSERT_EQ(netports.size(), 40u);
    EXPECT_EQ(netports.front()->GetPortIdx(), 40);
    EXPECT_EQ(netports.back()->GetPortIdx(), 79);
    // Looked up by port index, not position. Port 6 is the board's third fibre, so its FPGA
    // indexes start at 2 * 10 = 20; unlike the port indexes they count from the board's own start.
    const auto behind6 = board->getOutputPortSimulator(6)->getOutputPortSimulators();
    ASSERT_EQ(behind6.size(), 10u);
    EXPECT_EQ(behind6.front()->GetPortIdxToFPGA(), 20);
    EXPECT_EQ(behind6.back()->GetPortIdxToFPGA(), 29);

    RecordBuilder backup(100, 8, 135);
    backup.u8(32, 4).u8(33, 10);
    apply(backup);  // replaces the type-128 board in slot 8
    std::shared_ptr<COutputBoardSimulator> withBackup = model()->getOutputBoardSimulator(8, 135, 1);
    ASSERT_NE(withBackup, nullptr);
    int backups = 0;
    for (const auto* p : withBackup->getNetportSimulators()) {
        if (p->GetPortIdx() >= 60) {
            EXPECT_EQ(p->GetBackup(), 1) << int(p->GetPortIdx());
            ++backups;
        }
    }
    // The upper half of ports 40 to 79 are backups, 60 to 79. Counting them keeps the loop from
    // passing when no port qualifies.
    EXPECT_EQ(backups, 20);

    RecordBuilder net(100, 8, 131);
    net.u8(32, 8);
    apply(net);
    std::shared_ptr<COutputBoardSimulator> netBoard = model()->getOutputBoardSimulator(8, 131, 1);
    ASSERT_NE(netBoard, nullptr);
    const auto direct = netBoard->getOutputPortSimulators();
    ASSERT_EQ(direct.size(), 8u);
    for (size_t i = 0; i < direct.size(); ++i) {
        // Without fibres the same rule applies to the network ports themselves: 1 * 8 = 8 is the
        // first index.
        EXPECT_EQ(direct[i]->GetPortIdx(), 8 + i);
        EXPECT_EQ(+direct[i]->GetPortInfo().speed, 1);
    }

    RecordBuilder input(200, 3, 17);
    apply(input);
    // Counted from the first input slot: 3 - 1 = 2.
    EXPECT_EQ(model()->getInputBoardSimulator(3, 17, 1)->getBoardSetIdx(), 2);
}

TEST(BackBoard, FirmwarePackComparesTheLengthOfEveryKind)
{
    // Created without a record, so the board has no version data yet. The raw pointer is usable
    // only while the model holds the board.
    auto* board = static_cast<CBackBoardSimulator*>(
        model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1).get());
    tagSFirmwarePack pack;
    // Type, chip and hardware version stay fixed and agree with the target, leaving the length as
    // the only thing that changes between the later checks.
    pack.chipType = 1;
    pack.boardType = 241;
    pack.PCBHVersion = 1;
    SRkUpgradeProcessor target{241, 241, 0, 1, 0};
    {
        LogCapture capture;
        EXPECT_FALSE(board->isValidFirmwarePack(&pack, target));  // no version record yet
        EXPECT_EQ(capture.count("fpgaVersion is nullptr"), 1u);
    }
    RecordBuilder record(kBackRecordSize, 241, 241);
    record.u16(12, 0).u8(14, 0);  // recorded length 0
    apply(record);
    pack.programLength = 0;
    // A recorded length of 0 is compared like any other value, so a pack of length 0 matches and
    // one of length 4 does not.
    EXPECT_TRUE(board->isValidFirmwarePack(&pack, target));
    pack.programLength = 4;
    LogCapture capture;
    EXPECT_FALSE(board->isValidFirmwarePack(&pack, target));
    EXPECT_EQ(capture.count("CBackBoardSimulator fpgaVersion program leng :0 4"), 1u);
}

TEST(BackBoard, RecordSetsTheGroupsZeroDelayEthernetCount)
{
    RecordBuilder record = chassisRecord();
    record.u8(46, 4);
    apply(record);
    // The count sits in the high byte: 4 becomes 4 << 8 = 0x0400. A later count of 0 clears it.
    EXPECT_EQ(helper().currentOutputGroup()->GetOG0Delay(), 0x0400);
    record.u8(46, 0);
    apply(record);
    EXPECT_EQ(helper().currentOutputGroup()->GetOG0Delay(), 0);
}

}  // namespace

}  // namespace back_board_test
