#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device/CInputSignal.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "hardware/RecordBuilder.h"
#include "hardware/HardwareConversions.h"
#include "core/SimulatorModel.h"

namespace input_board_test {

namespace {

using testmodel::model;

template <typename Board = CInputBoardSimulator>
std::shared_ptr<Board> applyRecord(RecordBuilder& record)
{
    tagSBoardInfo info = record.view();
    tagSBoardHotPlug plug;
    model()->updateSubBoardSimulator(&info, plug);
    return std::dynamic_pointer_cast<Board>(model()->getSubBoardSimulator(info.slot(), info.boardType(), 1));
}

constexpr size_t kInputRecord = 440;

TEST(InputBoardHdr, ColourSpaceCodesCaseByCase)
{
    struct Case {
        uint8_t type;
        uint8_t encoding;     // byte 33
        uint8_t colorimetry;  // byte 34
        uint8_t code;
    };
    const Case cases[] = {
        // HDMI AVI: C = 0 none, 1 SMPTE 170M, 2 BT.709, 3 extended (EC).
        {17, 0, 0x00, 3}, {17, 0, 0x01, 6}, {17, 0, 0x02, 3},
        {17, 0, 0x03 | (0 << 2), 2},  // xvYCC601
        {17, 0, 0x03 | (1 << 2), 3},  // xvYCC709
        {17, 0, 0x03 | (2 << 2), 2},  // sYCC601
        {17, 0, 0x03 | (3 << 2), 2},  // opYCC601
        {32, 0, 0x03 | (4 << 2), 5},  // opRGB
        {35, 0, 0x03 | (5 << 2), 4},  // BT.2020 cYCC
        {36, 0, 0x03 | (6 << 2), 4},  // BT.2020 YCC/RGB
        {17, 0, 0x03 | (7 << 2), 1},  // reserved (additional colorimetry)
        // DP VSC SDP, YCbCr: 0 ITU-601, 1 ITU-709, 2 xvYCC601, 3 xvYCC709, 4 sYCC601, 5 opYCC601, 6 BT.2020 YcCbcCrc, 7 BT.2020 YCbCr.
        {33, 1, 0, 2}, {33, 1, 1, 3}, {33, 1, 2, 2}, {33, 1, 3, 3}, {33, 1, 4, 2}, {33, 1, 5, 2}, {33, 1, 6, 4},
        {33, 1, 7, 4}, {33, 1, 8, 0},
        // DP RGB: 0 sRGB, 1 RGB wide fixed, 2 RGB wide float, 3 opRGB, 4 DCI-P3, 5 custom, 6 BT.2020 RGB.
        {33, 0, 0, 3}, {33, 0, 1, 0}, {33, 0, 2, 0}, {33, 0, 3, 5}, {33, 0, 4, 7}, {33, 0, 5, 0}, {33, 0, 6, 4},
        {33, 0, 7, 0},
        {18, 0, 0x0F, 3}, {34, 0, 0, 3}, {16, 0, 0x0F, 0}, {99, 0, 0x01, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInputBoardSimulator::hdrColorSpaceCode(c.type, c.encoding, c.colorimetry), c.code)
            << int(c.type) << "/" << int(c.encoding) << "/" << int(c.colorimetry);
    }
}

TEST(InputBoard, SignalHdrAndHdcpFromTheRecord)
{
    RecordBuilder record(kInputRecord, 3, 17);
    record.u16(6, 0x0101).u8(32, 3).u8(35, 3).u8(424, 1).u32(425, 11).u32(429, 12).u32(433, 13);
    record.u8(21, 0xA1).u8(28, 0xA8);
    // Port 3: HDMI with a 60 Hz signal and an HDR record; port 1: SDI speed 5; port 2: DP, period 0.
    record.port(0, 17, 3, 0x01 | (1 << 1)).u32(40 + 3, 2083333).u16(40 + 11, 1080).u16(40 + 13, 1920).u8(40 + 15, 0x15);
    record.u8(40 + 16, 7).u8(40 + 32, 1).u8(40 + 34, 0x0F).u8(40 + 43, 2).u16(40 + 60, 1000).u16(40 + 66, 400);
    record.port(1, 18, 1, 0x01).u16(136 + 15, 5 << 6).u8(136 + 16, 9);
    record.port(2, 33, 2, 0x01 | (2 << 1)).u8(232 + 33, 0).u8(232 + 34, 4);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    auto ports = board->getInputPortSimulators();
    ASSERT_EQ(ports.size(), 3u);
    // Positions follow creation order, not the port indexes.
    EXPECT_EQ(ports[0]->GetPortIdx(), 3);
    EXPECT_EQ(ports[0]->GetPortIdxToFPGA(), 0);
    EXPECT_EQ(ports[1]->GetPortIdxToFPGA(), 1);
    EXPECT_EQ(ports[0]->GetChipTypeToFpga(), 0x0101);

    tagSVibEachSignalInfo hdmi = ports[0]->getVideoSource()->GetSignalInfo();
    EXPECT_EQ(+hdmi.signal, 1);
    EXPECT_EQ(+hdmi.interfaceCode, 1);
    EXPECT_EQ(+hdmi.width, 1920);
    EXPECT_EQ(+hdmi.height, 1080);
    EXPECT_NEAR(+hdmi.frameRate, 60.0F, 0.001F);
    EXPECT_EQ(+hdmi.format, 0x15);
    tagSVibVideoHDRInfo hdr = ports[0]->getVideoSource()->GetHdrInfo();
    EXPECT_EQ(+hdr.hdrFlag, 1);
    EXPECT_EQ(+hdr.hdrFlag2, 1);
    EXPECT_EQ(+hdr.eotf, 2);
    EXPECT_EQ(+hdr.maxMasteringLuminance, 1000);
    EXPECT_EQ(+hdr.maxFALL, 400);
    EXPECT_EQ(+hdr.colorSpace, 2);
    EXPECT_EQ(ports[0]->getVideoSource()->GetHdcpMessage(), 7);

    EXPECT_EQ(+ports[1]->getVideoSource()->GetSignalInfo().interfaceCode, 2);
    EXPECT_EQ(ports[1]->getVideoSource()->GetHdcpMessage(), 0);  // SDI keeps its HDCP state
    EXPECT_EQ(+ports[1]->getVideoSource()->GetHdrInfo().colorSpace, 3);
    tagSVibEachSignalInfo dp = ports[2]->getVideoSource()->GetSignalInfo();
    EXPECT_EQ(+dp.interfaceCode, 255);
    EXPECT_EQ(+dp.frameRate, 0.0F);
    EXPECT_EQ(+ports[2]->getVideoSource()->GetHdrInfo().colorSpace, 7);

    auto lanes = board->GetBoardErrorRateSerdesInfo();
    EXPECT_EQ(+lanes[0].bTx_pll, 1);
    EXPECT_EQ(+lanes[2].iIssuedPack, 13u);
    EXPECT_EQ(+lanes[3].iIssuedPack, 0u);
    auto uid = board->getUid();
    EXPECT_EQ(+uid[0], 0x01);
    EXPECT_EQ(+uid[2], 0xA1);
    EXPECT_EQ(+uid[9], 0xA8);

    // Five port records change nothing, not even the lanes or the id.
    RecordBuilder five(kInputRecord, 3, 17);
    five.u8(32, 5).u8(35, 1).u32(425, 99).u8(21, 0x55).port(0, 17, 3, 0);
    applyRecord(five);
    EXPECT_EQ(board->getInputPortSimulators().size(), 3u);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].iIssuedPack, 11u);
    EXPECT_EQ(+board->getUid()[2], 0xA1);
    EXPECT_EQ(+ports[0]->getVideoSource()->GetSignalInfo().signal, 1);
    // Nine lanes leave the lanes as they were.
    RecordBuilder nine(kInputRecord, 3, 17);
    nine.u8(32, 0).u8(35, 9).u32(425, 77);
    applyRecord(nine);
    EXPECT_EQ(+board->GetBoardErrorRateSerdesInfo()[0].iIssuedPack, 11u);
}

TEST(InputBoard, InterfaceCodesAndClasses)
{
    const std::pair<uint8_t, uint8_t> sdi[] = {{1, 3}, {2, 4}, {3, 0}, {4, 1}, {5, 2}, {0, 255}, {6, 255}, {7, 255}};
    for (const auto& c : sdi) {
        EXPECT_EQ(CInputBoardSimulator::TransSDISpeedToSoftwareNeed(34, c.first), c.second) << int(c.first);
    }
    EXPECT_EQ(CInputBoardSimulator::TransSDISpeedToSoftwareNeed(17, 1), 255);
    struct Mode {
        uint8_t type, mode, code;
    };
    const Mode modes[] = {{16, 3, 0}, {17, 0, 0}, {32, 1, 1}, {17, 2, 255}, {18, 0, 0}, {34, 1, 2}, {18, 2, 255}, {33, 0, 255}};
    for (const auto& c : modes) {
        EXPECT_EQ(CInputBoardSimulator::TransFpgaPortSpeedToSoftwareNeed(0, c.type, c.mode), c.code) << int(c.type);
    }
    uint32_t w = 0;
    uint32_t h = 0;
    CInputPortSimulator(33, 0, 0, 0, 0).GetInportMaxEDIDSize(w, h);
    EXPECT_EQ(w, 7680u);
    CInputPortSimulator(16, 0, 0, 0, 0).GetInportMaxEDIDSize(w, h);
    EXPECT_EQ(h, 0u);
}

TEST(InputBoard, FirstTypeWinsAndChipsCloseOnTheirHighestPort)
{
    RecordBuilder record(kInputRecord, 3, 17);
    record.u8(32, 2).port(0, 17, 0, 1).port(1, 17, 2, 1);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    RecordBuilder later(kInputRecord, 3, 17);
    later.u8(32, 1).port(0, 18, 0, 1).u16(40 + 15, 4 << 6);
    applyRecord(later);
    ASSERT_EQ(board->getInputPortSimulators().size(), 2u);
    EXPECT_EQ(board->getInputPortSimulator(0)->GetPortType(), 17);
    // The later record is read as SDI: speed code 4 gives 1.
    EXPECT_EQ(+board->getInputPortSimulator(0)->getVideoSource()->GetSignalInfo().interfaceCode, 1);
    EXPECT_FALSE(board->isToSendOneChip(0, 0, 0));
    EXPECT_TRUE(board->isToSendOneChip(0, 0, 2));
    EXPECT_TRUE(board->isToSendOneChip(7, 7, 0));
    EXPECT_FALSE(board->isToSendOneChip(7, 7, 1));
    EXPECT_EQ(board->getBoardSetIdx(), 0);
    auto back = std::static_pointer_cast<CBackBoardSimulator>(model()->createSubBoardSimulator(241, 241, EBoardSet_BackBoard, 1));
    tagSBoardCntAndSlot ranges;
    ranges.inputSlotStart = 1;
    back->SetBoardCntAndSlot(ranges);
    EXPECT_EQ(board->getBoardSetIdx(), 2);
}

TEST(InputBoardVariants, ThreeInOneChips)
{
    RecordBuilder record(kInputRecord, 4, 96);
    record.u8(32, 3).u8(17, 0x11).u8(20, 1).port(0, 32, 0).port(1, 33, 1).port(2, 18, 2);
    record.u8(40 + 17, 4).u8(40 + 18, 9).u16(40 + 19, 0x0010).u16(40 + 21, 0x0002);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    applyRecord(record);
    auto chips = board->getChips();
    ASSERT_EQ(chips.size(), 3u);  // the record's chip 0, then chips 1 and 2
    EXPECT_EQ(+chips[1].chipIdx, 1);
    EXPECT_EQ(+chips[2].chipIdx, 2);
    const tagSEachFpgaVersion* v = board->GetChipVersionInfo(1, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(+v->mianVer, 9);
    EXPECT_EQ(+v->subVer, 4);
    EXPECT_EQ(+v->flag, 0x09);
    EXPECT_EQ(+v->pcbVersion, 2);
    EXPECT_EQ(+v->programLenBase, 0x10u << 12);
    EXPECT_EQ(+v->further2, 0x40);
    EXPECT_NE(board->GetChipVersionInfo(1, 2), nullptr);
    EXPECT_EQ(board->getActualChipType(tagEBoardChipType{1}, 2), 3);
    EXPECT_EQ(board->getActualChipType(tagEBoardChipType{1}, 0), 1);
    EXPECT_EQ(board->getChipType(tagEBoardActualChipType{5}, 0), 1);
}

TEST(InputBoardVariants, HdmiIteChipsPerPort)
{
    RecordBuilder record(700, 2, 46);
    record.u8(32, 3).port(0, 35, 0, 1).port(1, 35, 1, 1).port(2, 35, 2, 1);
    const size_t b0 = 476;
    const size_t b2 = 476 + 64;
    record.u8(b0, 1).u16(b0 + 13, 0x0A0A).u16(b0 + 10, 0xA000 | 2600).u8(b0 + 1, 5);
    record.u8(b2, 2).u16(b2 + 13, 0x0C0C).u16(b2 + 4, 0x0003).u8(b2 + 6, 1);
    record.u16(469, static_cast<uint16_t>(-5)).u8(461, 7).u8(462, 8);
    auto board = applyRecord(record);
    ASSERT_NE(board, nullptr);
    applyRecord(record);
    auto chips = board->getChips();
    ASSERT_EQ(chips.size(), 4u);  // record chip 0, chips 1 and 3, chip 5
    EXPECT_EQ(+chips[1].chipIdx, 1);
    EXPECT_EQ(+chips[2].chipIdx, 3);
    EXPECT_EQ(+chips[3].chipIdx, 5);
    EXPECT_EQ(+chips[3].chipType, 2);
    EXPECT_EQ(+chips[3].fpgaChipType, 0x0C0C);
    CInputPortSimulator* third = board->getInputPortSimulator(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetChipIdxToFPGA(), 3);
    EXPECT_EQ(third->GetChipTypeToFpga(), 0x0C0C);
    EXPECT_EQ(+third->getVideoSource()->GetSignalInfo().signal, 1);
    bool found = false;
    for (uint8_t i = 0; i < board->GetChipTempCnt(); ++i) {
        const tagSBoardTempChipInfo* t = board->GetChipTempInfo(i);
        if (t->chipType == 2) {
            found = true;
            EXPECT_EQ(+t->flags, 0x03);
            EXPECT_EQ(+t->magnitude, 5);
        }
    }
    EXPECT_TRUE(found);
    const tagSEachFpgaVersion* second = board->GetChipVersionInfo(2, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(+second->mianVer, 7);
    EXPECT_EQ(board->GetChipVersionInfo(1, 3)->programLength(), (3u << 16) + 1u);
    EXPECT_EQ(board->getSameChipTypeIdxs(1, 1), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(board->getActualChipType(tagEBoardChipType{2}, 5), 2);
    EXPECT_EQ(board->getActualChipType(tagEBoardChipType{1}, 4), 4);
}

TEST(InputBoardVariants, St2110PortsAndStatus)
{
    RecordBuilder record(700, 4, 45);
    record.u8(32, 2).port(0, 36, 0, 1).port(1, 17, 1, 1);
    record.u8(461 + 6, 0x00);
    auto board = applyRecord<CInputBoardST2110Simulator>(record);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->getInputPortSimulators().size(), 1u);
    CInputPortSimulator* port = board->getInputPortSimulators()[0];
    EXPECT_EQ(port->GetPortTypeName(), "ST2110");
    EXPECT_EQ(+port->getVideoSource()->GetSignalInfo().signal, 0);  // no SFP connected

    RecordBuilder connected(700, 4, 45);
    connected.u8(32, 1).port(0, 36, 0, 1);
    const size_t u = 461;
    connected.u8(u + 0, 1).u8(u + 1, 0x01).u8(u + 2, 0x02).u8(u + 3, 3).u8(u + 4, 4).u8(u + 5, 5);
    connected.u8(u + 6, 0x02).u8(u + 7, 0x01 | 0x08 | 0x10).u8(u + 8, 0x03).u32(u + 31, 0x0A000001).u16(u + 47, 5004);
    connected.u8(328, 6).u8(329, 1).u8(330, 2).u8(331, 3).u16(332, 400).u8(334, 0x81);
    applyRecord(connected);
    EXPECT_EQ(+port->getVideoSource()->GetSignalInfo().signal, 1);
    EXPECT_EQ(board->GetSubFpgaVersionStr(), "4.5.6");
    EXPECT_EQ(board->GetSubPcbVersionStr(), "1.258.3");
    EXPECT_EQ(board->GetSubSwMatroxVersionStr(), "1.2.3.400");
    EXPECT_EQ(board->GetSubFpgaVersionNumber(), (std::vector<uint16_t>{0x0504}));

    SInputSignal signal;
    signal.mask.boardType = 45;
    EXPECT_EQ(board->UpdateSt2110Info2Miravo(signal), 1);
    const SST2110Status& st = signal.status.st2110Status;
    EXPECT_EQ(+st.iCurrentSFP, 2);
    EXPECT_TRUE(st.bRJ45Connected);
    EXPECT_EQ(+st.iNetworkProtocol, 1);
    EXPECT_FALSE(st.sfp[0].bConnected);
    EXPECT_TRUE(st.sfp[1].bConnected);
    EXPECT_TRUE(st.sfp[1].bHasVideo);
    EXPECT_TRUE(st.sfp[1].bHasAudio);
    EXPECT_EQ(+st.sfp[1].iVideoAddress, 0x0100000A);
    EXPECT_EQ(+st.sfp[1].iVideoPort, 5004);
    EXPECT_TRUE(st.bPTPOnline);
    EXPECT_TRUE(st.bPTPSync);
    SInputSignal other;
    other.mask.boardType = 17;
    const SInputSignal before = other;
    EXPECT_EQ(board->UpdateSt2110Info2Miravo(other), 1);
    EXPECT_TRUE(other == before);

    // A record of chip 1 changes neither the unique information nor the signals.
    RecordBuilder chip1(700, 4, 45, true, 1);
    chip1.u8(32, 1).port(0, 36, 0, 0).u8(u + 4, 9);
    applyRecord(chip1);
    EXPECT_EQ(board->GetSubFpgaVersionStr(), "4.5.6");

    std::vector<SInputSignal> signals(3);
    signals[0].mask = {0, 45, 0, 0, 3};
    signals[1].mask = {0, 45, 0, 1, 1};
    signals[2].mask = {0, 17, 0, 0, 1};
    CInputBoardST2110Simulator::FilterST2110HDMInfo(signals);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(+signals[0].mask.eSignalType, 3);
    EXPECT_EQ(+signals[1].mask.boardType, 17);
    // Only ST 2110 ports stay in the list; a port made another way is taken out.
    CInputPortSimulator* made = board->CInputBoardSimulator::CreateInputPortSimulator(17, 5, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(board->CInputBoardSimulator::getInputPortSimulators().size(), 2u);
    board->FilterSt2110HdmiInfo();
    EXPECT_EQ(board->CInputBoardSimulator::getInputPortSimulators().size(), 1u);
    EXPECT_EQ(made->GetPortIdx(), 5);  // still allocated
    EXPECT_EQ(TransSFPSelected(0), 1u);
    EXPECT_EQ(TransSFPSelected(1), 2u);
    EXPECT_EQ(TransSFPSelected(2), 0u);
}

TEST(InputBoardVariants, SixSel4SevenPortRecords)
{
    RecordBuilder record(1040, 6, 48);
    record.u8(32, 2);
    const size_t at[] = {40, 136, 232, 328, 493, 589, 685};
    for (uint8_t i = 0; i < 7; ++i) {
        record.u8(at[i], 36).u8(at[i] + 1, i).u8(at[i] + 2, 1);
    }
    record.u8(973 + 4, 8);
    auto board = applyRecord<CInputBoard6SEL4Simulator>(record);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getInputPortSimulators().size(), 7u);
    EXPECT_EQ(board->GetSubFpgaVersionNumber(), (std::vector<uint16_t>{8}));
    EXPECT_EQ(+board->getRecordCopy()[0], 2);
    // N = 8: only the copy and the ST 2110 information change.
    RecordBuilder eight(1040, 6, 48);
    eight.u8(32, 8).u8(973 + 4, 9).u8(at[0], 36).u8(at[0] + 1, 0).u8(at[0] + 2, 0);
    applyRecord(eight);
    EXPECT_EQ(+board->getRecordCopy()[0], 8);
    EXPECT_EQ(board->GetSubFpgaVersionNumber(), (std::vector<uint16_t>{9}));
    EXPECT_EQ(+board->getInputPortSimulator(0)->getVideoSource()->GetSignalInfo().signal, 1);
}

}  // namespace

}  // namespace input_board_test
