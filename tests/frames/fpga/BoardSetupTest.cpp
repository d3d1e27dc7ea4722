// Board detection, the input EDIDs, output timing and clock, and the
// output-port and net-port backups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calc/Edid.h"
#include "calc/Si5338Register.h"
#include "core/LogCapture.h"
#include "frames/fpga/InputPictureSupport.h"
#include "hardware/CMainBoardSimulator.h"
#include "hardware/COutputGroup.h"

namespace board_setup_test {

namespace {

// Board type code of the 3-in-1 board. The skip flag of setInputVideoEDID leaves boards of this
// type out.
constexpr uint8_t k3In1 = 0x60;

// Both ends are inclusive, so range(p, 24, 279) gives the 256 EDID bytes. Nothing checks the
// bounds: to must be below b.size().
Bytes range(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to + 1); }

std::string hexLine(const Bytes& b)
{
    std::string out;
    // Two hex digits and the terminating zero that snprintf writes.
    char two[3];
    for (uint8_t v : b) {
        std::snprintf(two, sizeof(two), "%02x", v);
        out += two;
    }
    return out;
}

// The EDID CalEDID gives for a port of the test boards.
Bytes edidOf(uint8_t boardType, const CInputPortSimulator& port)
{
    // Two EDID blocks of 128 bytes. The frames are compared with CalEDID's own result, which shows
    // that the right port's data is in the right frame. The block headers and sums are checked
    // apart from it, by the Python script.
    Bytes out(256, 0);
    const tagSVibVideoEDID edid = port.getVideoSource()->getVideoEDID();
    CalEDID(boardType, port.GetPortType(), port.GetPortIdxToFPGA(),
            static_cast<uint8_t>(CSubBoardSimulator::getVideoEdidType(port.GetPortType())), &edid, out.data());
    return out;
}

using BoardDetection = InputPicture;

TEST_F(BoardDetection, RequestGoesToAllBoardsOverSpi)
{
    CArmToFpgaFrame::detectAllBoardInfo(0x5A);
    const Wrappers sent = this->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->channelType, FrameChannelType_ATF_SPI);
    // The whole SPI frame, which starts at byte 0 of the buffer. Bytes 14 and 15 hold the length
    // after the first 16 bytes, low byte first: 22 - 16 = 6. The command 0x09 follows at byte 16
    // and the argument 0x5A at byte 18. The slot and board type fields, bytes 1 and 6, both hold
    // 0xF1.
    EXPECT_EQ(Bytes(sent[0]->data, sent[0]->data + sent[0]->bufferSize),
              (Bytes{0x01, 0xF1, 0, 0, 0, 0, 0xF1, 0, 0, 0, 0, 0, 0, 0, 0x06, 0, 0x09, 0, 0x5A, 0, 0, 0}));
    EXPECT_EQ(sent[0]->debug, "detectAllBoardInfo");
}

using InputEdid = InputPicture;

TEST_F(InputEdid, EveryPortOfEveryBoardCarriesItsOwnEdid)
{
    // A port with settings of its own: its EDID differs from its neighbours'.
    tagSVibVideoEDID own;
    // Rates are in hundredths of a hertz, so this is 50 Hz.
    own.rate = 5000;
    own.width = 3840;
    own.height = 2160;
    source(kSlots[1], 4).setVideoEDID(own);

    // Slot 0xFFFF addresses all boards. Type 0 and port 0 then do not narrow the choice: both
    // boards send all six ports.
    CArmToFpgaFrame::setInputVideoEDID(0xFFFF, 0, 0, 0, false);
    const std::vector<Bytes> p = payloads();
    ASSERT_EQ(p.size(), 12u);
    std::string lines;
    for (size_t i = 0; i < p.size(); ++i) {
        // Frames come board by board and port by port, so frame 7 is port 1 of the second board.
        const uint8_t slot = kSlots[i / 6];
        const auto port = static_cast<uint8_t>(i % 6);
        const CInputPortSimulator& input = *model()->getInputPortSimulator(slot, kType, port, 1);
        SCOPED_TRACE("slot " + std::to_string(slot) + " port " + std::to_string(port));
        ASSERT_EQ(p[i].size(), 280u);
        // The length field leaves out the first 16 bytes: 280 - 16 = 264, which is 8 bytes of
        // command header and 256 of EDID.
        EXPECT_EQ(u16At(p[i], 14), 264);
        EXPECT_EQ(p[i].at(16), 0x69);
        EXPECT_EQ(p[i].at(18), port);
        EXPECT_EQ(u16At(p[i], 22), 256);
        EXPECT_EQ(u16At(p[i], 1), slot);
        EXPECT_EQ(p[i].at(6), kType);
        EXPECT_EQ(p[i].at(7), 0x10);
        // Three ports share a chip: ports 0 to 2 are on chip 0, ports 3 to 5 on chip 1.
        EXPECT_EQ(p[i].at(8), port / 3);
        EXPECT_EQ(range(p[i], 24, 279), edidOf(kType, input));
        lines += hexLine(p[i]) + "\n";
    }
    // Frame 10 is port 4 of the second board (6 + 4), the one with its own settings, and frame 9
    // is its neighbour. This fails if one EDID is sent for all ports.
    EXPECT_NE(range(p[10], 24, 279), range(p[9], 24, 279));

    // Each 280-byte payload: two EDID blocks that open with the EDID
    // header and whose bytes sum to 0 modulo 256.
    const std::string file = (TestHome::path() / "edid_payloads.txt").string();
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs(lines.c_str(), f);
        std::fclose(f);
    }
    // The script reads one hex line per payload and prints how many passed and how many failed. It
    // shares no code with the frame builder, so a wrong offset in the C++ helpers cannot hide
    // here.
    const std::string script = R"(import sys
good = bad = 0
for line in open(sys.argv[1]):
    b = bytes.fromhex(line.strip())
    ok = len(b) == 280 and b[16] == 0x69 and int.from_bytes(b[22:24], 'little') == 256
    ok = ok and b[24:32] == bytes([0, 255, 255, 255, 255, 255, 255, 0])
    for block in (b[24:152], b[152:280]):
        ok = ok and sum(block) % 256 == 0
    good, bad = (good + 1, bad) if ok else (good, bad + 1)
print(good, bad)
)";
    EXPECT_EQ(python3("edid_check.py", script, "'" + file + "'"), "12 0\n");
}

// Each case makes one call and compares the slot and port pairs read back from the payloads, order
// included.
TEST_F(InputEdid, WhichPortsAreSent)
{
    // A four-port board and a 3-in-1 board beside the two six-port boards.
    makeInputBoard(0x32, 0x22, {{0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 0}});
    makeInputBoard(0x33, k3In1, {{0x10, 0}, {0x10, 0}, {0x10, 0}});
    struct Case {
        const char* what;
        uint16_t slot;
        uint8_t type;
        uint16_t port;
        bool skip;
        std::vector<std::pair<uint16_t, uint8_t>> sent; // slot, port
    };
    // The frames expected for slot 0xFFFF, by rising slot and then rising port: 6 + 6 + 4 + 3 = 19
    // with the 3-in-1 board and 16 without it. The slots are written out here, so they must agree
    // with kSlots.
    const auto all = [](bool with3In1) {
        std::vector<std::pair<uint16_t, uint8_t>> out;
        for (uint16_t slot : {0x30, 0x31}) {
            for (uint8_t p = 0; p < 6; ++p) {
                out.emplace_back(slot, p);
            }
        }
        for (uint8_t p = 0; p < 4; ++p) {
            out.emplace_back(0x32, p);
        }
        // The flag is part of the loop condition, so false drops all three ports of the board.
        for (uint8_t p = 0; with3In1 && p < 3; ++p) {
            out.emplace_back(0x33, p);
        }
        return out;
    };
    // Board type 0 is accepted together with slot 0xFFFF but matches nothing once a slot is named.
    // The port limit is that of the board addressed: port 4 exists on a six-port board and not on
    // the four-port one. A request that matches nothing sends no frame.
    const Case cases[] = {
        {"every board", 0xFFFF, 0, 0, false, all(true)},
        {"power-on passes over the 3-in-1 board", 0xFFFF, 0, 0, true, all(false)},
        {"one port", 0x31, kType, 5, false, {{0x31, 5}}},
        {"one port of the 3-in-1 board", 0x33, k3In1, 2, false, {{0x33, 2}}},
        {"port beyond 5", 0x30, kType, 6, false, {}},
        {"board type 0", 0x30, 0, 1, false, {}},
        {"port beyond the four-port board", 0x32, 0x22, 4, false, {}},
        {"no such board", 0x3A, kType, 0, false, {}},
    };
    for (const Case& c : cases) {
        clearSent();
        CArmToFpgaFrame::setInputVideoEDID(c.slot, c.type, 0, c.port, c.skip);
        std::vector<std::pair<uint16_t, uint8_t>> got;
        for (const Bytes& p : payloads()) {
            got.emplace_back(u16At(p, 1), p.at(18));
        }
        EXPECT_EQ(got, c.sent) << c.what;
    }
}

// The net-port chassis of NetportChassis (two boards of type 131, slots 7
// and 8, board-set indexes 0 and 1, two chip entries and four ports each).
class OutputSide : public NetportChassis {
protected:
    // Puts back what the tests change in the model and the helper before the base class tears
    // down. Only the first output group is kept; ParameterPushSendsTheBackupOfItsOutputType adds
    // two that are popped here.
    void TearDown() override
    {
        model()->getMainBoardSimulator(0)->SetOutputType(0);
        while (helper().m_outputGroups.size() > 1) {
            helper().m_outputGroups.pop_back();
        }
        setGroupPorts(group(), {});
        NetportChassis::TearDown();
    }

    // One port record of an output group. Its place in the list is the record number, while slot
    // and entry say which board port it stands for.
    struct SGroupPort {
        uint16_t slot;
        uint8_t entry;
        tagSOGOutputPortBackUp backup;
    };
    static void setGroupPorts(COutputGroup& og, const std::vector<SGroupPort>& ports)
    {
        tagSOGOutputPortJoint joint;
        // The count is stored in one byte, so a list may hold at most 255 ports. An empty list
        // sets the count to 0 and writes no record.
        joint.outputPortCnt = static_cast<uint8_t>(ports.size());
        og.SetOGOutputPortJoint(joint);
        for (size_t i = 0; i < ports.size(); ++i) {
            tagSVideoPortIdx idx;
            idx.slot = ports[i].slot;
            // The type is the same for each record, so a record for slot 9 misses its board
            // through the slot alone.
            idx.boardType = kBoardType;
            idx.videoIdx = ports[i].entry;
            og.SetOGOutputPortVideoIdx(static_cast<uint8_t>(i), idx);
            og.SetOGOutputPortBackUp(static_cast<uint8_t>(i), ports[i].backup);
        }
    }
    // A group custom timing of 1920 x 1080 at 60 Hz.
    static tagSOGEDID customTiming()
    {
        tagSOGEDID edid;
        edid.rate = 6000;
        edid.width = 1920;
        edid.height = 1080;
        // The timing source is kept in the bits of mode that start at kEdidModeSourceShift; the
        // other bits stay 0.
        edid.mode = static_cast<uint16_t>(kEdidSourceCustomTiming << kEdidModeSourceShift);
        // With the blanking a line has 1920 + 88 + 44 + 148 = 2200 pixels and a frame 1080 + 4 + 5
        // + 36 = 1125 lines. The expected timing words and the clock below follow from these
        // totals.
        edid.custom.timing.hFrontPorch = 88;
        edid.custom.timing.hSync = 44;
        edid.custom.timing.hBackPorch = 148;
        edid.custom.timing.vFrontPorch = 4;
        edid.custom.timing.vSync = 5;
        edid.custom.timing.vBackPorch = 36;
        return edid;
    }
    std::vector<Bytes> payloads() const
    {
        std::vector<Bytes> out;
        for (const auto& w : m_route.wrappers()) {
            out.push_back(payloadOf(w));
        }
        return out;
    }
    // Clears the route first, so that frames of earlier calls are not taken for frames of this
    // one.
    template <typename Call>
    void clearAndExpectNothing(Call call)
    {
        m_route.clear();
        call();
        EXPECT_TRUE(m_route.wrappers().empty());
    }
};

// One frame goes out per board type that has ports, not per board. The two boards of type 131
// share a frame addressed to slot 0xFFFF, type 135 gets the second, and type 133, without ports,
// gets none.
TEST_F(OutputSide, TimingPerOutputBoardType)
{
    // A third board of another type, and a fourth type without ports.
    auto other = std::static_pointer_cast<COutputBoardSimulator>(
        model()->createSubBoardSimulator(9, 135, EBoardSet_VideoOutputBoard, 1));
    other->createOutputPortSimulator(130, 8, 0, 0);
    model()->createSubBoardSimulator(10, 133, EBoardSet_VideoOutputBoard, 1);
    group().SetOGEDID(customTiming());

    CArmToFpgaFrame::setOutputVideoTiming(0);
    const std::vector<Bytes> p = payloads();
    ASSERT_EQ(p.size(), 2u);
    const uint8_t types[2] = {kBoardType, 135};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(p[i].size(), 46u);
        EXPECT_EQ(u16At(p[i], 14), 30);
        EXPECT_EQ(p[i].at(16), 0x68);
        EXPECT_EQ(p[i].at(18), 0xFF);
        EXPECT_EQ(u16At(p[i], 1), 0xFFFF);
        EXPECT_EQ(p[i].at(6), types[i]);
        // Nine words, low byte first. 0x3A02 is 14850, the 148.5 MHz clock in units of 10 kHz.
        // Then come width 1920, horizontal blanking 280 (88 + 44 + 148), height 1080 and vertical
        // blanking 45 (4 + 5 + 36), and last the front porch and sync of each direction: 88, 44,
        // 4, 5.
        EXPECT_EQ(range(p[i], 24, 41), (Bytes{0x02, 0x3A, 0x80, 0x07, 0x18, 0x01, 0x38, 0x04, 0x2D, 0x00, 0x58,
                                              0x00, 0x2C, 0x00, 0x04, 0x00, 0x05, 0x00}));
        EXPECT_EQ(range(p[i], 42, 45), Bytes(4, 0));
    }
    // The fixture starts with one output group, so index 1 names none and nothing is sent.
    clearAndExpectNothing([] { CArmToFpgaFrame::setOutputVideoTiming(1); });
    // DeleteSubBoardSimulator is given the board type plus one: 136 for type 135 and 134 for type
    // 133.
    model()->DeleteSubBoardSimulator(9, 136);
    model()->DeleteSubBoardSimulator(10, 134);
}

// One call sends a complete register image of 350 bytes for each of the two clock outputs. Byte 19
// tells the outputs apart, and bytes 24 and 25 give the image length.
TEST_F(OutputSide, ClockRegistersForBothOutputs)
{
    group().SetOGEDID(customTiming());
    CArmToFpgaFrame::setPLLConfig(0);
    const std::vector<Bytes> p = payloads();
    ASSERT_EQ(p.size(), 2u);
    for (uint8_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].size(), 376u);
        EXPECT_EQ(u16At(p[i], 14), 360);
        EXPECT_EQ(p[i].at(16), 0x6a);
        EXPECT_EQ(p[i].at(18), 1);
        EXPECT_EQ(p[i].at(19), i);
        EXPECT_EQ(u16At(p[i], 24), 350);
        EXPECT_EQ(u16At(p[i], 1), 0);
        EXPECT_EQ(p[i].at(6), 0);
        Bytes image(350, 0);
        // The clock in hertz from the custom timing: 2200 x 1125 x 60 = 148500000.
        GetSi5338Register(image.data(), i, 148500000);
        EXPECT_EQ(range(p[i], 26, 375), image);
    }
    clearAndExpectNothing([] { CArmToFpgaFrame::setPLLConfig(3); });
    // Without output boards neither call sends anything, although the group still has its timing.
    for (const auto& board : model()->getOutputBoardSimulators(0)) {
        model()->DeleteSubBoardSimulator(static_cast<uint8_t>(board->GetSlot()),
                                         static_cast<uint8_t>(board->GetBoardType() + 1));
    }
    clearAndExpectNothing([] { CArmToFpgaFrame::setPLLConfig(0); });
    clearAndExpectNothing([] { CArmToFpgaFrame::setOutputVideoTiming(0); });
}

// A board that has records of the group gets one frame with all its ports, and a port without a
// record is sent as zeros. Frames go out in slot order, whatever the order of the records.
TEST_F(OutputSide, BackupFrames)
{
    using Ports = std::vector<SGroupPort>;
    struct Case {
        const char* what;
        Ports ports;
        std::vector<Bytes> expected; // whole payloads
        size_t warnings;
    };
    // Command 0x22 of a four-port board with the entries given.
    const auto backupFrame = [](uint16_t slot, const Bytes& entries) {
        // 22 bytes of header and four ports of 4 bytes make 38; the length at byte 14 is 38 - 16 =
        // 22. Only the low byte of the slot is written, which is enough for the slots used here.
        Bytes p(38, 0);
        p[0] = 1;
        p[1] = static_cast<uint8_t>(slot);
        p[6] = kBoardType;
        p[14] = 22;
        p[16] = 0x22;
        p[20] = 4;
        for (size_t j = 0; j < 4; ++j) {
            // The pair of port j goes into the first two of its four bytes, so port 2 has bytes 30
            // and 31. The other two stay 0.
            p[22 + 4 * j] = entries[2 * j];
            p[23 + 4 * j] = entries[2 * j + 1];
        }
        return p;
    };
    // A four-port board has entries 0 to 3, so entry 4 is dropped while the other record of that
    // case is still sent. The warning is expected once in the two cases where no record names slot
    // 7, and not in the others.
    const Case cases[] = {
        {"ports 0 and 2 of the first board",
         {{7, 0, {1, 3}}, {7, 2, {1, 1}}},
         {backupFrame(7, {1, 3, 0, 0, 1, 1, 0, 0})},
         0},
        {"both boards, record 0 first",
         {{8, 1, {1, 2}}, {7, 3, {1, 0}}},
         {backupFrame(7, {0, 0, 0, 0, 0, 0, 1, 0}), backupFrame(8, {0, 0, 1, 2, 0, 0, 0, 0})},
         0},
        {"entry 4 is left out", {{7, 4, {1, 1}}, {7, 1, {1, 5}}}, {backupFrame(7, {0, 0, 1, 5, 0, 0, 0, 0})}, 0},
        {"only the second board: record 0 has no board",
         {{8, 0, {1, 4}}},
         {backupFrame(8, {1, 4, 0, 0, 0, 0, 0, 0})},
         1},
        {"a port of no present board", {{9, 0, {1, 1}}}, {}, 1},
    };
    for (const Case& c : cases) {
        m_route.clear();
        setGroupPorts(group(), c.ports);
        // A new capture for each case, so the warnings are counted from zero.
        LogCapture log;
        CArmToFpgaFrame::setOutputportBackup(0);
        EXPECT_EQ(payloads(), c.expected) << c.what;
        EXPECT_EQ(log.count("cant find OutputBoard:slot 0 type 0"), c.warnings) << c.what;
    }
    m_route.clear();
    CArmToFpgaFrame::setOutputportBackup(5);
    EXPECT_TRUE(payloads().empty());
}

// A chip entry gives one command with one bit per net port, lowest bit first. The first part calls
// netportBackupCmds on boards made by hand, the last part goes through the chassis.
TEST_F(OutputSide, NetportBackupBitmaps)
{
    struct Case {
        size_t ports;
        std::vector<size_t> backups;
        Bytes bitmap;
    };
    // Port 9 falls into byte 9 / 8 = 1, bit 9 % 8 = 1, hence 0x02 in the second byte. Nine ports
    // need two bytes and eight need one. No ports still give a command, with its 30 bytes of
    // header and no bitmap.
    const Case cases[] = {
        {10, {0, 9}, {0x01, 0x02}},
        {8, {7}, {0x80}},
        {9, {1, 8}, {0x02, 0x01}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SA2FOutputBoard board;
        board.slotToFpga = 7;
        board.boardType = kBoardType;
        SA2FOutputChip chip;
        chip.chipIdx = 1;
        chip.netports.resize(c.ports);
        for (size_t b : c.backups) {
            chip.netports[b].backup = 1;
        }
        board.chips.push_back(chip);
        const std::vector<tagSA2FCmdDeal> cmds = CArmToFpgaFrame::netportBackupCmds({board});
        ASSERT_EQ(cmds.size(), 1u) << c.ports;
        const Bytes p(cmds[0].payload, cmds[0].payload + cmds[0].length);
        EXPECT_EQ(p.size(), 30 + c.bitmap.size()) << c.ports;
        EXPECT_EQ(u16At(p, 14), 14 + c.bitmap.size());
        EXPECT_EQ(p.at(16), 0x36);
        EXPECT_EQ(p.at(8), 1);
        EXPECT_EQ(range(p, 20, 23), (Bytes{0x3C, 0x1E, 0x10, 0x04}));
        EXPECT_EQ(u16At(p, 28), c.ports);
        EXPECT_EQ(Bytes(p.begin() + 30, p.end()), c.bitmap) << c.ports;
    }
    // An empty entry counts but takes no bit.
    SA2FOutputBoard board;
    board.chips.push_back({0, std::vector<SA2FNetport>(3)});
    // The backup flag is set, but the first field marks the entry as empty. The port count stays 3
    // and bit 1 stays 0.
    board.chips[0].netports[1] = {false, 0, 0, 1};
    const tagSA2FCmdDeal cmd = CArmToFpgaFrame::netportBackupCmds({board}).at(0);
    EXPECT_EQ(u16At(Bytes(cmd.payload, cmd.payload + 31), 28), 3);
    EXPECT_EQ(cmd.payload[30], 0);

    // The chassis: board by board, chip entry by chip entry.
    port(0)->SetOutputPortBackup({1});
    port(7)->SetOutputPortBackup({1});
    CArmToFpgaFrame::setNetportBackup();
    const std::vector<Bytes> p = payloads();
    ASSERT_EQ(p.size(), 4u);
    const uint16_t slots[4] = {7, 7, 8, 8};
    const uint8_t bits[4] = {0x01, 0x01, 0x08, 0x08};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(u16At(p[i], 1), slots[i]);
        EXPECT_EQ(p[i].at(8), i % 2);
        EXPECT_EQ(u16At(p[i], 28), 4);
        EXPECT_EQ(p[i].at(30), bits[i]) << i;
    }
    port(0)->SetOutputPortBackup({0});
    port(7)->SetOutputPortBackup({0});
}

// Bit 15 of the mask asks for the backup settings. Output type 1 sends the 0x22 frames of all
// groups and type 0 the 0x36 bitmaps of the chassis, and neither sends the other kind.
TEST_F(OutputSide, ParameterPushSendsTheBackupOfItsOutputType)
{
    helper().CreateOutputGroup();
    helper().CreateOutputGroup();
    ASSERT_EQ(helper().m_outputGroups.size(), 3u);
    for (uint8_t g = 0; g < 3; ++g) {
        // Each group has its own port and value, so its frame can be recognised: group 2 sends 1
        // and 3 at bytes 30 and 31.
        setGroupPorts(*helper().m_outputGroups[g], {{7, g, {1, static_cast<uint8_t>(g + 1)}}});
    }
    const auto backups = [this](uint8_t code) {
        std::vector<Bytes> out;
        for (const Bytes& p : payloads()) {
            if (p.at(16) == code) {
                out.push_back(p);
            }
        }
        return out;
    };
    model()->getMainBoardSimulator(0)->SetOutputType(1);
    uint64_t mask = 1ULL << 15;
    LogCapture log;
    // The mask is changed by the call: the handled bit is cleared. It therefore has to be set
    // again before the second push.
    CArmToFpgaFrame::SetParamToFpga(mask, false);
    EXPECT_EQ(mask, 0u);
    const std::vector<Bytes> video = backups(0x22);
    ASSERT_EQ(video.size(), 3u);
    for (uint8_t g = 0; g < 3; ++g) {
        EXPECT_EQ(video[g].at(22 + 4 * g), 1) << int(g);
        EXPECT_EQ(video[g].at(23 + 4 * g), g + 1) << int(g);
    }
    EXPECT_TRUE(backups(0x36).empty());
    EXPECT_EQ(log.count("output-port backup not sent"), 0u);

    m_route.clear();
    model()->getMainBoardSimulator(0)->SetOutputType(0);
    mask = 1ULL << 15;
    CArmToFpgaFrame::SetParamToFpga(mask, false);
    // Two boards with two chip entries each.
    EXPECT_EQ(backups(0x36).size(), 4u);
    EXPECT_TRUE(backups(0x22).empty());
}

} // namespace

}  // namespace board_setup_test
