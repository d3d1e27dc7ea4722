/*
 * Checks shutter synchronisation in two halves: the decision whether a board needs new data, read
 * from log lines, and the 0x4C frames, read from payload bytes. setShutterSync first maps each
 * board to one port with cabinets, then compares the current settings with the records stored for
 * that board's FPGA slot. The frame builders work from an SRcvGetShutterSyncData record that the
 * tests fill by hand, and split it over as many frames as it needs.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "device/CGlobalColor.h"
#include "device/CNetwork.h"
#include "frames/fpga/RcvColourSupport.h"
#include "hardware/HardwareConversions.h"

namespace {

// A memberwise copy would leave two records owning the same blocks, so copying has to stay
// impossible at compile time.
static_assert(!std::is_copy_constructible_v<SRcvGetShutterSyncData>, "the record owns its blocks");
static_assert(!std::is_copy_assignable_v<SRcvGetShutterSyncData>, "the record owns its blocks");

class ShutterSync : public RcvColourChassis {
protected:
    void SetUp() override
    {
        // Has to come first: it sets m_device and builds the boards that the lines below rely on.
        RcvColourChassis::SetUp();
        m_device->DeleteAllCabinet(false);
        cards().ClearRcvCardSimulator();
        m_device->SetShuttersync(SShuttersync{});
        m_device->SetGlobalHDRInfo(SGlobalHDRInfo{});
        helper().getBasicData()->SetOutputBitWidth(0);
    }
    // A cabinet of that parameter type on device port e.
    void cabinetOn(uint8_t e, uint32_t paramType) { ASSERT_TRUE(addTestCabinet(*m_device, e, paramType, ++m_nextId)); }
    // Incremented before use, so cabinets get the ids 1, 2, 3 and no two in a test share one.
    uint32_t m_nextId = 0;
    // Stored records and the board map are keyed by this FPGA slot number, not by the chassis slot
    // 7 or 8.
    static uint16_t slotOf(uint16_t slot) { return model()->getSubBoardSimulator(slot, 131, 1)->GetSlotToFPGA(); }
    // Every 0x4C payload of a list.
    static std::vector<Bytes> payloads(const Wrappers& wrappers)
    {
        // There is no filter on the command code, so entry i is the payload of wrapper i.
        std::vector<Bytes> out;
        for (const auto& w : wrappers) {
            out.push_back(payloadOf(w));
        }
        return out;
    }
};

TEST_F(ShutterSync, RefusedWhileAnotherProgramIsConnected)
{
    cabinetOn(0, 5);
    // Set after the cabinet is in place, so there is a board to send for and only the flag stops
    // the call. The missing fileChange line shows that it returns before any evaluation.
    CArmToFpgaFrame::m_bOtherSoftWareConnect = true;
    LogCapture log;
    CArmToFpgaFrame::setShutterSync(1, {}, 0);
    EXPECT_EQ(log.count("setShutterSync send failed,other software exist"), 1u);
    EXPECT_EQ(log.count("setShutterSync fileChange"), 0u);
}

TEST_F(ShutterSync, BoardMapTakesTheFirstPortWithCabinets)
{
    cabinetOn(3, 5);
    cabinetOn(6, 5);
    // With 1 as first argument the empty list does not matter and all ports are searched. Ports 3
    // and 6 both belong to slot 7, and the lower one is taken.
    const std::map<uint16_t, uint16_t> all = CArmToFpgaFrame::whichPortNeedSendShutterSync(1, {});
    EXPECT_EQ(all, (std::map<uint16_t, uint16_t>{{slotOf(7), 3}}));
    cabinetOn(9, 5);
    cabinetOn(10, 5);
    // Listed ports: a port without cabinets is skipped, the first of a board wins.
    const std::map<uint16_t, uint16_t> listed = CArmToFpgaFrame::whichPortNeedSendShutterSync(0, {2, 6, 3, 10, 9, 99});
    // List order decides, not port number: 6 beats 3 and 10 beats 9. Port 2 has no cabinets, and
    // 99 lies beyond the 16 ports and adds nothing.
    EXPECT_EQ(listed, (std::map<uint16_t, uint16_t>{{slotOf(7), 6}, {slotOf(8), 10}}));
}

TEST_F(ShutterSync, EvaluationLogsPerBoard)
{
    // Both logged values have a single bit set: widths 0, 1 and 2 give videoBit 1, 2 and 4, and
    // HDR formats 1, 2 and 3 give gammaType 1, 2 and 4.
    struct Case {
        const char* what;
        uint8_t bitWidth;
        int32_t hdrFormat;
        std::string line;
    } cases[] = {
        {"8-bit", 0, 1, "setShutterSync videoBit = 1,gammaType = 1,"},
        {"10-bit", 1, 1, "setShutterSync videoBit = 2,gammaType = 1,"},
        {"12-bit, HDR 3", 2, 3, "setShutterSync videoBit = 4,gammaType = 4,"},
        {"HDR 2", 0, 2, "setShutterSync videoBit = 1,gammaType = 2,"},
    };
    cabinetOn(0, 7);
    // Puts a cabinet on the second board too. Were it not skipped, each log line below would be
    // counted twice.
    cabinetOn(8, 0);  // parameter type 0: skipped
    m_device->SetGamma(2.2);
    for (const auto& c : cases) {
        helper().getBasicData()->SetOutputBitWidth(c.bitWidth);
        SGlobalHDRInfo hdr;
        hdr.eHDRFormat = c.hdrFormat;
        m_device->SetGlobalHDRInfo(hdr);
        LogCapture log;
        CArmToFpgaFrame::setShutterSync(1, {}, 0);
        EXPECT_EQ(log.count("setShutterSync fileChange = 1"), 1u) << c.what;
        EXPECT_EQ(log.count(c.line), 1u) << c.what;
        // HDR format 2 logs a fixed gamma of 2.4 in place of the device's 2.2.
        EXPECT_EQ(log.count(",gamma = 2.4"), c.hdrFormat == 2 ? 1u : 0u) << c.what;
        EXPECT_EQ(log.count(",gamma = 2.2"), c.hdrFormat == 2 ? 0u : 1u) << c.what;
        EXPECT_EQ(log.count("setShutterSync has sent"), 0u) << c.what;
        EXPECT_EQ(log.count("shutter_frame_adapte"), 1u) << c.what;
    }
    EXPECT_TRUE(queued().empty());
}

TEST_F(ShutterSync, StoredRecordsEqualToTheCurrentOnesAreReportedSent)
{
    cabinetOn(0, 7);
    helper().getBasicData()->SetOutputFrameInterval(50.0f);
    // The record must match the present settings field by field, or the call would log fileChange
    // = 1; the 50.0 here repeats the output frame interval set above.
    tagSRcvInitShutterSync init;
    init.shutterMode = 2;
    init.videoFrame = 50.0f;
    init.cameraFrame = 60.0f;
    init.angleSpeed = 360.0f;
    init.reserved1 = 1;
    tagSRcvGetShutterSync sent;
    sent.positionFlag = TransShutterPosition(SShuttersync{}.eShutterPos) != 0 ? 1 : 0;
    sent.gamma = static_cast<float>(m_device->GetGamma()) + 0.000001f;  // within 1e-5
    sent.maxLuminance = CArmToFpgaFrame::CalcMaxCLL();
    sent.videoBit = 1;
    sent.gammaType = 1;
    sent.gammaBright = helper().getBasicData()->GetGammaBirght();
    // Must equal the parameter type of the cabinet on port 0, since the sent record is compared
    // for that type.
    sent.cabinetParamType = 7;
    cards().SetShuttersyncFileParam(slotOf(7), init);
    cards().setShutterSyncSent(slotOf(7), sent);
    LogCapture log;
    CArmToFpgaFrame::setShutterSync(0, {0}, 0);
    EXPECT_EQ(log.count("setShutterSync FileParam is same last"), 1u);
    EXPECT_EQ(log.count("setShutterSync fileChange = 0"), 1u);
    EXPECT_EQ(log.count("setShutterSync has sent,type = 7"), 1u);

    // Angle mode: another setting, so the file parameters changed.
    SShuttersync angle;
    angle.eMode = 2;
    m_device->SetShuttersync(angle);
    CArmToFpgaFrame::setShutterSync(0, {0}, 0);
    EXPECT_EQ(log.count("setShutterSync fileChange = 1"), 1u);
    EXPECT_EQ(log.count("setShutterSync shutterMode = 0,"), 1u);
    // The capture spans both calls, so a count still at 1 means that the second call did not
    // report the data as sent again.
    EXPECT_EQ(log.count("setShutterSync has sent,type = 7"), 1u);
}

TEST_F(ShutterSync, EnableFrame)
{
    const Wrappers all = CArmToFpgaFrame::setShutterSyncEnable_ex(0xFFFF, 1);
    // The first argument is a device-wide port: 9 lies in 8-15 and so leads to the board in slot
    // 8. Port 40 does not exist and gives nothing, while 0xFFFF addresses all boards.
    const Wrappers one = CArmToFpgaFrame::setShutterSyncEnable_ex(9, 0);
    ASSERT_EQ(all.size(), 1u);  // one output board type, one chip entry
    ASSERT_EQ(one.size(), 1u);
    const Bytes p = payloadOf(all[0]);
    EXPECT_EQ(p.size(), 43u);
    EXPECT_EQ(u16At(p, 14), 27);
    EXPECT_EQ(p.at(16), 0x4C);
    EXPECT_EQ(p.at(23), 0);
    EXPECT_EQ(u16At(p, 24), 1);
    EXPECT_EQ(u16At(p, 32), 9);
    EXPECT_EQ(p.at(42), 1);
    EXPECT_EQ(all[0]->slot, 0xFFFF);
    EXPECT_EQ(one[0]->slot, slotOf(8));
    EXPECT_EQ(payloadOf(one[0]).at(42), 0);
    EXPECT_TRUE(CArmToFpgaFrame::setShutterSyncEnable_ex(40, 1).empty());
    CArmToFpgaFrame::setShutterSyncEnable(1);
    EXPECT_EQ(m_route.wrappers().size(), 1u);
}

TEST_F(ShutterSync, BlockOffsetsRoundUpTo32)
{
    SRcvGetShutterSyncData data;
    ASSERT_EQ(data.capacity, SRcvGetShutterSyncData::kDefaultBlocks);
    data.count = 3;
    data.sizes[0] = 33;
    data.sizes[1] = 32;
    data.sizes[2] = 1;
    data.blocks[1][0] = 0xAB;
    const std::vector<Bytes> frames = payloads(CArmToFpgaFrame::setShutterSyncParam_ex(0xFFFF, data));
    ASSERT_EQ(frames.size(), 3u);
    const uint32_t sizes[] = {33, 32, 1};
    // Each block starts at the next multiple of 32: 33 bytes take up 64, and the following 32
    // bytes fit exactly, so the third block starts at 64 + 32 = 96.
    const uint32_t offsets[] = {0, 64, 96};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].size(), 42u + sizes[i]);
        EXPECT_EQ(frames[i].at(23), 1);
        EXPECT_EQ(u16At(frames[i], 24), 3);
        EXPECT_EQ(u16At(frames[i], 26), i);
        EXPECT_EQ(u16At(frames[i], 38) | (u16At(frames[i], 40) << 16), offsets[i]) << i;
    }
    EXPECT_EQ(frames[1].at(42), 0xAB);
    // A block larger than a frame is not sent.
    data.sizes[0] = 2048;
    EXPECT_EQ(payloads(CArmToFpgaFrame::setShutterSyncParam_ex(0xFFFF, data)).size(), 2u);
}

TEST_F(ShutterSync, PiecesOfOrderSchedulingAndLengthIndication)
{
    SRcvGetShutterSyncData data;
    // One more than 512 and than 4 * 128, so both builders end with a piece holding a single
    // entry.
    data.count = 513;
    for (int i = 0; i < data.count; ++i) {
        data.sizes[i] = 40;  // 64 bytes apart
    }
    const std::vector<Bytes> order = payloads(CArmToFpgaFrame::setShutterSyncOrderScheduling_ex(0xFFFF, data));
    ASSERT_EQ(order.size(), 2u);
    // 46 header bytes and 512 entries of two bytes make 1070. An entry is the block index with the
    // top bit set, and the word at 44 is a quarter of the entry count, rounded up: 512 gives 128
    // and 1 gives 1.
    EXPECT_EQ(order[0].size(), 1070u);
    EXPECT_EQ(u16At(order[0], 42), 512);
    EXPECT_EQ(u16At(order[0], 44), 128);
    EXPECT_EQ(u16At(order[0], 46 + 2 * 511), 511 | 0x8000);
    EXPECT_EQ(u16At(order[1], 26), 1);
    EXPECT_EQ(u16At(order[1], 42), 1);
    EXPECT_EQ(u16At(order[1], 44), 1);
    EXPECT_EQ(u16At(order[1], 46), 512 | 0x8000);
    const std::vector<Bytes> lengths = payloads(CArmToFpgaFrame::setShuttreSyncLengthIndication_ex(0xFFFF, data));
    ASSERT_EQ(lengths.size(), 5u);
    const int n[] = {128, 128, 128, 128, 1};
    for (size_t p = 0; p < 5; ++p) {
        EXPECT_EQ(lengths[p].at(23), 3);
        EXPECT_EQ(u16At(lengths[p], 24), 5);
        EXPECT_EQ(u16At(lengths[p], 42), 513);
        EXPECT_EQ(u16At(lengths[p], 44), n[p]);
        // Blocks of 40 bytes lie 64 apart, so piece p starts at p * 128 * 64, for example 8192 for
        // piece 1. An entry is a 32-bit offset, low word first, followed by the length at byte 50.
        const uint32_t first = static_cast<uint32_t>(p * 128 * 64);
        EXPECT_EQ(u16At(lengths[p], 46) | (u16At(lengths[p], 48) << 16), first) << p;
        EXPECT_EQ(u16At(lengths[p], 50), 40);
    }
    // The plain form walks the board types, chip 0.
    CArmToFpgaFrame::setShutterSyncOrderScheduling(data);
    // One board type with two pieces gives two wrappers.
    EXPECT_EQ(m_route.wrappers().size(), 2u);
    data.count = 0;
    EXPECT_TRUE(CArmToFpgaFrame::setShuttreSyncLengthIndication_ex(0xFFFF, data).empty());
}

TEST(ShutterSyncIndices, WildcardsBecomeMinusOne)
{
    struct Case {
        uint16_t port, card;
        // A wildcard port makes the card -1 as well, even when a card is named: 0xFFFF with 3
        // gives -1 and -1. A wildcard card leaves the port alone.
        int wantPort, wantCard;
    } cases[] = {{0xFFFF, 3, -1, -1}, {0xFFFF, 0xFFFF, -1, -1}, {4, 0xFFFF, 4, -1}, {4, 7, 4, 7}};
    for (const auto& c : cases) {
        int port = 0;
        int card = 0;
        CArmToFpgaFrame::TransParamToSdkNeed(c.port, c.card, port, card);
        EXPECT_EQ(port, c.wantPort);
        EXPECT_EQ(card, c.wantCard);
    }
    EXPECT_TRUE(CArmToFpgaFrame::LoadRcvCardOriginalParam(0, 0));
}

} // namespace
