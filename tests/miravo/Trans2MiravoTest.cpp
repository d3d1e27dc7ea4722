// The hardware state copy into the device model, its converters and the
// per-operation copies, on a chassis built for each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "frames/fpga/ArmToFpgaFrame.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CInputBoardVariants.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "hardware/HardwareConversions.h"
#include "miravo/SignalMask.h"
#include "core/SimulatorModel.h"

namespace trans2_miravo_test {

namespace {

using testmodel::model;
// These three shortcuts go through the one CMiravoBase instance, so the device model and the
// copier are shared by the whole process. What a test writes into them is still there for the next
// one, which is why several tests below reset or save values around their checks.
CMiravoHelper* helper() { return CMiravoBase::getInstance()->getHelper(); }
CDeviceBase* device() { return helper()->getDeviceBase(); }
CTrans2Miravo* trans() { return helper()->GetTrans2Miravo(); }

// The back board gets a slot of its own, away from slots 5 to 14 that the tests fill with input
// and output boards, so adding it never replaces a board under test.
constexpr uint8_t kBackSlot = 241;

// A chassis of boards for one test, removed again at its end; the
// notifications of the copy are caught on a push thread that never runs.
class Trans2MiravoTest : public ::testing::Test {
protected:
    // Runs before each test and again by hand between the cases of the port numbering tests. The
    // push thread is told to exit and is never started, so frames the copy pushes stay in its
    // queue until pushedIds() takes them.
    void SetUp() override
    {
        TestHome::path();
        ASSERT_NE(device(), nullptr);
        helper()->SetPushThread(&push);
        push.SetExit();
        // This saves the list of group pointers and the index in use, not the contents of the
        // groups. A test may empty the list and TearDown puts it back, but a test that changes a
        // group's own settings has to restore them itself.
        m_groups = CDeviceSimulator::m_helper.m_outputGroups;
        m_groupIdx = CDeviceSimulator::m_helper.m_curOutputGroupIdx;
    }
    // Undoes SetUp on the shared objects. The helper outlives the fixture while push is a member
    // of it, so the helper must let go of the thread here, before the fixture is destroyed, or it
    // would keep a dangling pointer.
    void TearDown() override
    {
        helper()->SetPushThread(nullptr);
        for (uint16_t slot : m_slots) {
            // The call is repeated until it returns 0, so nothing is left in the slot whatever
            // number of boards was created there. A slot that board() recorded twice simply ends
            // the loop at once on its second visit.
            while (model()->DeleteSubBoardSimulator(static_cast<uint8_t>(slot), 0xFE) != 0) {
            }
        }
        CDeviceSimulator::m_helper.m_outputGroups = m_groups;
        CDeviceSimulator::m_helper.m_curOutputGroupIdx = m_groupIdx;
    }

    // Creates a board in the shared model and gives it back as the class the test needs. The
    // pointer carries no ownership: it is good while the model keeps the board, that is until
    // TearDown. It is null if the model built a board of another class for this type and set.
    template <typename Board>
    Board* board(uint8_t slot, uint8_t type, tagEBoardSET set, uint8_t present = 1)
    {
        // The slot is noted before the board is created, so TearDown clears it even when the cast
        // below gives null and the test stops there.
        m_slots.push_back(slot);
        return dynamic_cast<Board*>(model()->createSubBoardSimulator(slot, type, set, present).get());
    }
    // The slot range is half open: backBoard(2, 5, 7) describes two output boards in slots 5 and
    // 6. The output boards themselves are not created here. Tests that need a back board but no
    // output slots, such as the temperature ones, pass (0, 0, 0).
    CBackBoardSimulator* backBoard(uint16_t outputBoards, uint16_t start, uint16_t end)
    {
        auto* back = board<CBackBoardSimulator>(kBackSlot, 241, EBoardSet_BackBoard);
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = outputBoards;
        ranges.outputSlotStart = start;
        ranges.outputSlotEnd = end;
        back->SetBoardCntAndSlot(ranges);
        return back;
    }
    COutputBoardSimulator* output(uint8_t slot, uint8_t type) { return board<COutputBoardSimulator>(slot, type, EBoardSet_VideoOutputBoard); }
    CInputBoardSimulator* input(uint8_t slot, uint8_t type) { return board<CInputBoardSimulator>(slot, type, EBoardSet_VideoInputBoard); }
    // A net-port board: ports with ids first.. at positions 0.., of that type.
    COutputBoardSimulator* netportBoard(uint8_t slot, uint8_t type, uint8_t first, uint8_t count, uint8_t portType = 129)
    {
        // Ids and positions differ on purpose: netportBoard(6, 7, 20, 16) creates ids 20 to 35,
        // and id 23 is the fourth port created, at position 3. The numbering tests depend on that
        // gap. The id is narrowed to a byte, so first + count must stay within 256.
        COutputBoardSimulator* b = output(slot, type);
        for (uint8_t i = 0; i < count; ++i) {
            b->createOutputPortSimulator(portType, static_cast<uint8_t>(first + i), 0xFF, 0);
        }
        return b;
    }
    // Taking the frames empties the queue, so each call lists what was pushed since the previous
    // call, in order. An expectation of an empty list therefore speaks about the steps just before
    // it, not about the whole test.
    std::vector<uint32_t> pushedIds()
    {
        std::vector<uint32_t> ids;
        for (const auto& frame : push.getPushFrames()) {
            ids.push_back(frame.id);
        }
        return ids;
    }

    CActivePushToHostThread push;
    // Filled by board() and read by TearDown, which does not empty it. A test that calls TearDown
    // by hand has to clear it before building the next chassis.
    std::vector<uint16_t> m_slots;
    std::vector<std::shared_ptr<COutputGroup>> m_groups;
    uint8_t m_groupIdx = 0;
};

// Builds the key of an output port as the copy stores it. The last argument is the flat
// application port number that TransPortIdx gives, not the device port id: on a second board, id
// 20 can be stored under 0.
SOutputMask outMask(int slot, int type, int global)
{
    SOutputMask m;
    m.slot_number = slot;
    m.board_type = type;
    m.port_index = 0;
    m.global_port_index = global;
    return m;
}

// The last argument is the converted signal type, not the port type used to create the input. A
// port created with type 36 is looked up with 3, as TransSignalType(36) gives, and the ports
// created with type 32 are looked up with 1.
SSignalMask sigMask(int slot, int boardType, int index, int signalType)
{
    return TestSignalMask(slot, boardType, index, signalType);
}

// ---- Converters ----

TEST(Trans2MiravoConverters, EveryRowAndDefault)
{
    // The converters in this table work from their arguments alone, so an object without a device
    // model is enough. The one conversion that does read the device model is tested separately,
    // with a second object.
    CTrans2Miravo t(nullptr);
    struct Row {
        std::string what;
        std::function<double()> got;
        // One type serves the whole table: a double holds integers up to 4294967295 exactly and
        // also the fractional speeds and rates. EXPECT_DOUBLE_EQ allows a few units in the last
        // place, which absorbs the rounding of 59.94 but not a difference of 1 in the largest
        // integers.
        double expected;
    };
    // The braces turn a raw byte into the enum, so rows can also pass values at the edges, such as
    // 0 and 6, and check which result they fall back to.
    auto fw = [](uint8_t v) { return CTrans2Miravo::TransFirmwareType(tagEBoardActualChipType{v}); };
    auto tm = [](int v) { return CTrans2Miravo::TransTestMode(v); };
    auto sdi = [](uint8_t v) { return CTrans2Miravo::TransSDISignalSpeed(v); };
    auto gl = [&t](uint8_t v) { return t.TransGenlockSource(tagEVsync{v}); };
    // Tables are checked at their ends and just outside: receiver modes 0 and 20 give 2 and 14,
    // while -1 and 21 give 0. Brightness is a share of 10000, truncated: 5000 x 999 / 10000 =
    // 499.5 gives 499. 20000 x 3000000000 / 10000 would be 6000000000, so it is held at 4294967295
    // instead of wrapping. A speed code depends on the port type too: code 0 is 10.0 for type 129
    // but 1.0 for 130.
    const std::vector<Row> rows = {
        {"proc 12", [&] { return t.TransProcType(12); }, 12},
        {"proc 11", [&] { return t.TransProcType(11); }, 0xFF00},
        {"fw 1", [&] { return fw(1); }, 1},
        {"fw 2", [&] { return fw(2); }, 5},
        {"fw 3", [&] { return fw(3); }, 3},
        {"fw 4", [&] { return fw(4); }, 6},
        {"fw 5", [&] { return fw(5); }, 2},
        {"fw 0", [&] { return fw(0); }, 2},
        {"fw 6", [&] { return fw(6); }, 2},
        {"test 1", [&] { return tm(1); }, 0},
        {"test 2", [&] { return tm(2); }, 1},
        {"test 3", [&] { return tm(3); }, 2},
        {"test 4", [&] { return tm(4); }, 7},
        {"test 5", [&] { return tm(5); }, 255},
        {"test 12", [&] { return tm(12); }, 255},
        {"test 13", [&] { return tm(13); }, 14},
        {"test 14", [&] { return tm(14); }, 6},
        {"test 15", [&] { return tm(15); }, 20},
        {"test 16", [&] { return tm(16); }, 255},
        {"test 21", [&] { return tm(21); }, 255},
        {"test 22", [&] { return tm(22); }, 3},
        {"test 23", [&] { return tm(23); }, 4},
        {"test 24", [&] { return tm(24); }, 5},
        {"test 25", [&] { return tm(25); }, 16},
        {"test 26", [&] { return tm(26); }, 21},
        {"test 0", [&] { return tm(0); }, 255},
        {"test 27", [&] { return tm(27); }, 255},
        {"signal 17", [] { return CTrans2Miravo::TransSignalType(17); }, 1},
        {"signal 33", [] { return CTrans2Miravo::TransSignalType(33); }, 2},
        {"signal 36", [] { return CTrans2Miravo::TransSignalType(36); }, 3},
        {"signal 34", [] { return CTrans2Miravo::TransSignalType(34); }, 0},
        {"quan 1", [&] { return t.TransQuanRange(1); }, 1},
        {"quan 2", [&] { return t.TransQuanRange(2); }, 0},
        {"depth 1", [&] { return t.TransVideoNetworkBitDepth(1); }, 1},
        {"depth 2", [&] { return t.TransVideoNetworkBitDepth(2); }, 2},
        {"depth 3", [&] { return t.TransVideoNetworkBitDepth(3); }, 0},
        {"bright 5000/999", [&] { return t.TransGlobalBrightness(5000, 999); }, 499},
        {"bright 10000/1200", [&] { return t.TransGlobalBrightness(10000, 1200); }, 1200},
        {"bright 0", [&] { return t.TransGlobalBrightness(0, 999); }, 0},
        {"bright past 32 bits", [&] { return t.TransGlobalBrightness(20000, 3000000000u); }, 4294967295.0},
        {"bright at the top", [&] { return t.TransGlobalBrightness(65535, 4294967295u); }, 4294967295.0},
        {"frame rate", [] { return CTrans2Miravo::TransFrameRate(5994.0f); }, 59.94},
        {"sampling 0", [] { return CTrans2Miravo::TransYCbCrSampling(0); }, 1},
        {"sampling 3", [] { return CTrans2Miravo::TransYCbCrSampling(3); }, 4},
        {"sampling 4", [] { return CTrans2Miravo::TransYCbCrSampling(4); }, 0},
        {"hdr 0,3", [] { return CTrans2Miravo::TransSignalHDRFormat(0, 3); }, 1},
        {"hdr 1,1", [] { return CTrans2Miravo::TransSignalHDRFormat(1, 1); }, 1},
        {"hdr 1,2", [] { return CTrans2Miravo::TransSignalHDRFormat(1, 2); }, 2},
        {"hdr 1,3", [] { return CTrans2Miravo::TransSignalHDRFormat(1, 3); }, 3},
        {"cs 2", [] { return CTrans2Miravo::TransHDRColorSpace(2); }, 4},
        {"cs 3", [] { return CTrans2Miravo::TransHDRColorSpace(3); }, 2},
        {"cs 4", [] { return CTrans2Miravo::TransHDRColorSpace(4); }, 0},
        {"cs 5", [] { return CTrans2Miravo::TransHDRColorSpace(5); }, 4},
        {"cs 6", [] { return CTrans2Miravo::TransHDRColorSpace(6); }, 4},
        {"cs 7", [] { return CTrans2Miravo::TransHDRColorSpace(7); }, 1},
        {"cs 8", [] { return CTrans2Miravo::TransHDRColorSpace(8); }, 4},
        {"width 1", [] { return CTrans2Miravo::TransSignalBitWidth(1); }, 10},
        {"width 2", [] { return CTrans2Miravo::TransSignalBitWidth(2); }, 12},
        {"width 0", [] { return CTrans2Miravo::TransSignalBitWidth(0); }, 8},
        {"out 129", [&] { return t.TransOutPortType(129); }, 1},
        {"out 130", [&] { return t.TransOutPortType(130); }, 0},
        {"speed 129/0", [&] { return t.TransNetworkportSpeed(129, 0); }, 10.0},
        {"speed 129/1", [&] { return t.TransNetworkportSpeed(129, 1); }, 5.0},
        {"speed 129/2", [&] { return t.TransNetworkportSpeed(129, 2); }, 1.0},
        {"speed 130/1", [&] { return t.TransNetworkportSpeed(130, 1); }, 5.0},
        {"speed 130/2", [&] { return t.TransNetworkportSpeed(130, 2); }, 2.5},
        {"speed 130/3", [&] { return t.TransNetworkportSpeed(130, 3); }, 10.0},
        {"speed 130/0", [&] { return t.TransNetworkportSpeed(130, 0); }, 1.0},
        {"speed 131/0", [&] { return t.TransNetworkportSpeed(131, 0); }, 1.0},
        {"genlock 0", [&] { return gl(0); }, 2},
        {"genlock 1", [&] { return gl(1); }, 1},
        {"genlock 2", [&] { return gl(2); }, 0},
        {"genlock 3", [&] { return gl(3); }, 2},
        {"genlock 255", [&] { return gl(255); }, 2},
        {"sfp 0", [] { return TransSFPSelected(0); }, 1},
        {"sfp 1", [] { return TransSFPSelected(1); }, 2},
        {"sfp 2", [] { return TransSFPSelected(2); }, 0},
        {"sdi 0", [&] { return sdi(0); }, 2},
        {"sdi 1", [&] { return sdi(1); }, 1},
        {"sdi 2", [&] { return sdi(2); }, 0},
        {"sdi 3", [&] { return sdi(3); }, 4},
        {"sdi 4", [&] { return sdi(4); }, 3},
        {"sdi 5", [&] { return sdi(5); }, 255},
        {"rcv -1", [] { return CTrans2Miravo::TransRcvTestMode(-1); }, 0},
        {"rcv 0", [] { return CTrans2Miravo::TransRcvTestMode(0); }, 2},
        {"rcv 20", [] { return CTrans2Miravo::TransRcvTestMode(20); }, 14},
        {"rcv 21", [] { return CTrans2Miravo::TransRcvTestMode(21); }, 0},
    };
    // The conversions run here, not while the table is built. Many lambdas hold a reference to t
    // or to another lambda, so the rows must not outlive this function. The row's name in the
    // message tells which conversion failed.
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(row.got(), row.expected) << row.what;
    }
    // Texts do not fit the numeric table, so they follow it. Version 1 has its own text, while 2
    // and the unlisted 9 share one.
    EXPECT_EQ(t.TransPcbVersion(1), "027");
    EXPECT_EQ(t.TransPcbVersion(2), "032");
    EXPECT_EQ(t.TransPcbVersion(9), "032");
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // Each byte becomes two lower-case hex digits with a leading zero where needed, joined by
    // dashes: 0x00 gives 00 and 0x1A gives 1a.
    EXPECT_EQ(t.TransMACAddr(mac, 6), "00-1a-2b-3c-4d-5e");
}

TEST(Trans2MiravoConverters, ColourAdjustAndGroupTemperature)
{
    CTrans2Miravo t(nullptr);
    tagSVibVideoColorAdjust adjust;
    adjust.blackLevel = 9999;
    adjust.contrast = 12050;
    adjust.hue = -1500;
    adjust.saturation = 50;
    adjust.brightCompensation = 77;
    // The scales differ by field. Black level, contrast and saturation are divided by 100, so 9999
    // gives 99, 12050 gives 120 and 50 gives 0. Hue is divided by 1000 and cut toward zero, so
    // -1500 gives -1 and not -2. The bright compensation of 77 appears in none of the four
    // results.
    EXPECT_EQ(t.TransSignalColorAdjust(adjust), (SColorAdjust{99, 120, -1, 0}));
    adjust.hue = 2048;
    EXPECT_EQ(t.TransSignalColorAdjust(adjust).iHue, 2);

    tagSOGColorTemperature own;
    own.flags = 0x01;
    own.temperature = 3200;
    // With flags 0x01 the group's own temperature is the answer, and the device model is not
    // needed: t has none.
    EXPECT_EQ(t.TransSetGlobalColorTemperature(own), 3200);
    CTrans2Miravo withDevice(device());
    device()->SetColorTemperature(5600);
    // Only the flags change, and the group still holds 3200. The answer of 5600 therefore has to
    // come from the device model, which is why this step needs an object built with one.
    own.flags = 0x02;
    EXPECT_EQ(withDevice.TransSetGlobalColorTemperature(own), 5600);
}

TEST_F(Trans2MiravoTest, PortIdxCountsTheNetportsOfEarlierSlots)
{
    // One chassis for each case: slot 5 as described, slot 6 with ports from id 20. The expected
    // number is the size of slot 5's block plus position 3 in slot 6: 20 + 3 = 23, then 20 / 2 + 3
    // = 13 for type 135, then 16 + 3 = 19, because an empty slot still takes a block of 16.
    struct Case {
        const char* what;
        uint8_t firstType;  // 0: slot 5 empty
        uint8_t firstPorts;
        uint8_t secondPorts;
        uint16_t expected;
        uint16_t absentId;  // 0: every id below 40 is a port
    };
    const std::vector<Case> cases = {
        {"twenty net ports before", 7, 20, 20, 23, 0},
        {"type 135 before, halved", 135, 20, 20, 13, 0},
        {"slot 5 empty, 16 per board", 0, 0, 16, 19, 37},
    };
    for (const Case& c : cases) {
        backBoard(2, 5, 7);
        if (c.firstType != 0) {
            netportBoard(5, c.firstType, 0, c.firstPorts);
        }
        // The port with id 23 sits at position 3 of the slot-6 board.
        netportBoard(6, 7, 20, c.secondPorts);
        EXPECT_EQ(TransPortIdx(23), c.expected) << c.what;
        // Ids from 20 times the board count upward are outside the numbering and come back
        // unchanged. The limit stays 40 in the third case too, although slot 6 has just 16 ports
        // there.
        EXPECT_EQ(TransPortIdx(40), 40) << c.what;  // 20 x 2 boards
        // In the third case slot 6 holds ids 20 to 35, so 37 is below the limit of 40 but belongs
        // to no port. Such an id gives 80, a number that no port of these two boards can have.
        if (c.absentId != 0) {
            EXPECT_EQ(TransPortIdx(c.absentId), 80) << c.what;
        }
        // The fixture is set up once for the whole test, so the chassis is rebuilt by hand for
        // each case. The order matters: TearDown needs the slot list, the list is then cleared,
        // and SetUp saves the groups again for the final TearDown. After the last case this leaves
        // a chassis without a back board, which the check after the loop uses.
        TearDown();
        m_slots.clear();
        SetUp();
    }
    EXPECT_EQ(TransPortIdx(23), 23);  // no back board
}

// The reverse numbering: application port number to device port id.
TEST_F(Trans2MiravoTest, FlatPortNumberFindsTheDevicePort)
{
    // The same three chassis as in the previous test, read the other way. Slot 5 takes a block of
    // 20, 10 or 16 numbers and slot 6 the block after it, so the flat numbers 23, 13 and 19 all
    // lead to position 3 of slot 6, the port with id 23.
    struct Case {
        const char* what;
        uint8_t firstType;  // 0: slot 5 empty
        uint8_t firstPorts;
        uint8_t secondPorts;
        uint16_t flat;        // the port with id 23
        uint16_t emptyFlat;   // a number of the empty slot, 0: none
        uint16_t pastLast;    // past the last block, below 40
    };
    const std::vector<Case> cases = {
        {"twenty net ports before", 7, 20, 20, 23, 0, 0},
        {"type 135 before, halved", 135, 20, 20, 13, 0, 30},
        {"slot 5 empty, 16 per board", 0, 0, 16, 19, 5, 36},
    };
    for (const Case& c : cases) {
        backBoard(2, 5, 7);
        if (c.firstType != 0) {
            netportBoard(5, c.firstType, 0, c.firstPorts);
        }
        netportBoard(6, 7, 20, c.secondPorts);
        EXPECT_EQ(TransFlatPortIdx(c.flat), 23) << c.what;
        // The two conversions must undo each other for a real port. The device is addressed by id
        // and the application by flat number, so a mismatch would make an operation reach another
        // port than the one shown.
        EXPECT_EQ(TransPortIdx(TransFlatPortIdx(c.flat)), c.flat) << c.what;
        EXPECT_EQ(TransFlatPortIdx(40), 40) << c.what;  // 20 x 2 boards
        // 85 lies beyond both the limit of 40 and the 80 used for a missing port, and still comes
        // back unchanged.
        EXPECT_EQ(TransFlatPortIdx(85), 85) << c.what;
        if (c.emptyFlat != 0) {
            // Number 5 falls into the block of 16 kept for the empty slot 5, so it is a valid
            // position with no port behind it and gives 80.
            EXPECT_EQ(TransFlatPortIdx(c.emptyFlat), 80) << c.what;
        }
        if (c.pastLast != 0) {
            // With type 135 in slot 5 the blocks are 0 to 9 and 10 to 29, so 30 is the first
            // number past them. With slot 5 empty they are 0 to 15 and 16 to 31, so 36 is past
            // them. Both are below 40 and give 80. The first case fills 0 to 39 completely, so it
            // has no such number.
            EXPECT_EQ(TransFlatPortIdx(c.pastLast), 80) << c.what;
        }
        TearDown();
        m_slots.clear();
        SetUp();
    }
    EXPECT_EQ(TransFlatPortIdx(23), 23);  // no back board
}

// ---- Copy at every request ----

tagSBoardTempChipInfo tempRecord(uint8_t type, uint8_t idx, uint8_t flags, uint16_t hundredths)
{
    tagSBoardTempChipInfo r;
    r.chipType = type;
    r.chipIdx = idx;
    // The magnitude has no sign of its own. Bit 0 of the flags marks the reading as valid and bit
    // 1 makes it negative, so flags 0x03 with 2550 means a valid -25.5 degrees.
    r.flags = flags;
    r.magnitude = hundredths;
    return r;
}

// The stored entries of slot 12 and the ambient entry (slot 0), in order.
std::vector<SDeviceTemperature> storedTemperatures()
{
    std::vector<SDeviceTemperature> list;
    device()->GetTemperatureInfo(list);
    std::vector<SDeviceTemperature> ours;
    for (const auto& entry : list) {
        // The device model may hold entries of other boards as well, so the list is cut down to
        // the slot the temperature tests use and the ambient entry. Their relative order is kept,
        // since the tests index the result.
        if (entry.iSlotNum == 12 || entry.iSlotNum == 0) {
            ours.push_back(entry);
        }
    }
    return ours;
}

TEST_F(Trans2MiravoTest, NoBackBoardStoresNoTemperatureButRunsTheRest)
{
    // The device model is shared, so entries left by an earlier test are removed first. The later
    // check that nothing was stored would otherwise see them.
    device()->SetTemperatureInfo(std::vector<SDeviceTemperature>{});
    CInputBoardSimulator* in = input(12, 17);
    in->SetChipTempInfo(tempRecord(1, 0, 0x01, 4000));
    in->CreateInputPortSimulator(32, 0, 0, 0);
    // The request copy updates inputs the device model already knows. This step creates the entry
    // for the input, so that the EDID limits checked below have somewhere to go.
    trans()->SetInputSignalInfos();
    device()->SetPreEchoViewAddress("");
    LogCapture log;
    trans()->SetRealParamInfo();
    // The missing back board is reported once and ends the temperature step alone. The checks
    // after it read values set by other steps of the same copy, to show that the copy did not stop
    // there.
    EXPECT_EQ(log.count("getBackBoardSimulator failed: nullptr!"), 1u);
    EXPECT_TRUE(storedTemperatures().empty());
    // Later steps ran.
    EXPECT_EQ(device()->GetPreEchoViewAddress(), "rtsp://127.0.0.1:8000/preview/data");
    EXPECT_EQ(device()->GetEDIDSupport(sigMask(12, 17, 0, 1)).iMaxWidth, 3840);
    EXPECT_EQ(device()->GetSupportInfos().iMaxPresetCount, 128);
    EXPECT_TRUE(pushedIds().empty());
}

TEST_F(Trans2MiravoTest, TemperatureRecordsSignAndValidity)
{
    // The temperature step needs a back board to run at all, but no output slot, hence the empty
    // range.
    backBoard(0, 0, 0);
    CInputBoardSimulator* in = input(12, 17);
    in->SetChipTempInfo(tempRecord(1, 0, 0x03, 2550));  // valid, negative
    in->SetChipTempInfo(tempRecord(3, 1, 0x00, 4100));  // not valid
    trans()->SetRealParamInfo();
    std::vector<SDeviceTemperature> list = storedTemperatures();
    // Two chip records and the ambient entry. A record marked not valid is still stored, with its
    // reading and bValid 0, and is not left out. The ambient entry comes last and is not valid
    // here, as no ambient reading was set.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].iSlotNum, 12);
    EXPECT_EQ(list[0].iBoardType, 17);
    EXPECT_EQ(list[0].iChipType, 1);  // FPGA kind 1 -> actual 1 -> 1
    EXPECT_EQ(list[0].bValid, 1);
    EXPECT_DOUBLE_EQ(list[0].dTemperature, -25.5);
    EXPECT_EQ(list[1].iChipIndex, 1);
    EXPECT_EQ(list[1].iChipType, 2);  // kind 3 -> actual 5 -> 2
    EXPECT_EQ(list[1].bValid, 0);
    EXPECT_DOUBLE_EQ(list[1].dTemperature, 41.0);
    // The ambient entry of the back board.
    EXPECT_EQ(list[2].iSlotNum, 0);
    EXPECT_EQ(list[2].iChipType, 4);
    EXPECT_EQ(list[2].bValid, 0);
}

TEST_F(Trans2MiravoTest, ChangedTemperaturePushesOnlyFromTheFpgaPath)
{
    backBoard(0, 0, 0);
    CInputBoardSimulator* in = input(12, 17);
    in->SetChipTempInfo(tempRecord(1, 0, 0x01, 3000));
    trans()->SetRealParamInfo();
    // The result is thrown away on purpose: this empties the queue, so the checks below see just
    // the frames of the changes that follow.
    push.getPushFrames();

    in->SetChipTempInfo(tempRecord(1, 0, 0x01, 3100));
    // The request copy stores the new value of 31.0 without a notification. Whether a change is
    // pushed depends on the road it takes into the device model, not on the change itself.
    trans()->SetRealParamInfo();
    EXPECT_DOUBLE_EQ(storedTemperatures()[0].dTemperature, 31.0);
    EXPECT_TRUE(pushedIds().empty());

    in->SetChipTempInfo(tempRecord(1, 0, 0x01, 3200));
    trans()->SetTemperatureInfo(true, false);
    EXPECT_EQ(pushedIds(), (std::vector<uint32_t>{0x010202}));
    EXPECT_DOUBLE_EQ(storedTemperatures()[0].dTemperature, 32.0);
    // The same reading again pushes nothing: the value is compared with the stored one, so
    // repeated reports of an unchanged temperature do not flood the host.
    trans()->SetTemperatureInfo(true, false);  // nothing changed
    EXPECT_TRUE(pushedIds().empty());
}

TEST_F(Trans2MiravoTest, GenlockChangesPushWhenAsked)
{
    tagSVsyncInfoCurVsyncSource record;
    record.mode = 1;
    record.slot = 3;
    record.portType = 36;
    record.portIdx = 2;
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    // The basic data belongs to the shared hardware model, so the source is kept and put back at
    // the end of the test.
    const tagSVsyncInfoCurVsyncSource before = basic->GetVsyncInfo().curSource;
    // A first copy brings the device model level with the hardware model. Changes are found by
    // comparing the two, so a difference left by an earlier test would otherwise be counted with
    // the one made here.
    trans()->SetCurGenlockinfo(false);
    basic->SetCurVsyncSource(record);
    trans()->SetCurGenlockinfo(false);
    EXPECT_TRUE(pushedIds().empty());
    // The stored values are converted ones: mode 1 gives source 1, and port type 36 gives signal
    // type 3.
    EXPECT_EQ(device()->GetCurGenlockSource().source, 1);
    EXPECT_EQ(device()->GetCurGenlockSource().signal.eSignalType, 3);

    record.mode = 2;
    basic->SetCurVsyncSource(record);
    // Source and genlock signal are compared separately. Changing the mode pushes 0x010209 alone,
    // and changing the genlock record afterwards pushes 0x010304 alone, because the source is by
    // then equal to the stored one.
    trans()->SetCurGenlockinfo(true);
    EXPECT_EQ(pushedIds(), (std::vector<uint32_t>{0x010209}));
    tagSVsyncInfoGenlockInfo genlock;
    genlock.present = 1;
    genlock.frameRate = 50.0f;
    basic->SetGenlockInfo(genlock);
    trans()->SetCurGenlockinfo(true);
    EXPECT_EQ(pushedIds(), (std::vector<uint32_t>{0x010304}));
    basic->SetGenlockInfo(tagSVsyncInfoGenlockInfo{});
    basic->SetCurVsyncSource(before);
}

TEST_F(Trans2MiravoTest, St2110PortSignalTypeAndVersionTexts)
{
    auto* st = board<CInputBoardST2110Simulator>(14, 45, EBoardSet_VideoInputBoard);
    ASSERT_NE(st, nullptr);
    st->CreateInputPortSimulator(36, 0, 0, 0);
    tagSEachFpgaVersion version;
    version.chipType = 1;
    version.pcbVersion = 1;
    version.mianVer = 3;
    version.subVer = 4;
    version.svn = 500;
    st->SetChipVersionInfo(version);
    SST2110BoardUniqueInfo unique;
    unique.bytes[0] = 1;
    unique.bytes[2] = 2;
    unique.bytes[3] = 3;
    unique.bytes[6] = 0x01;  // SFP 1 linked
    st->SetSt2110BoardUniqueInfo(unique);
    CInputBoardSimulator* hdmi = input(12, 17);
    version.pcbVersion = 2;
    // The same record is used for the second board with just the PCB version changed, so
    // differences between the two stored entries come from this field or from the kind of board.
    hdmi->SetChipVersionInfo(version);
    hdmi->CreateInputPortSimulator(32, 0, 0, 0);

    // Both copies are needed: the first creates the input entries, with the signal type 3 looked
    // for below, and the second fills the firmware list.
    trans()->SetInputSignalInfos();
    trans()->SetRealParamInfo();
    std::vector<SInputSignal> signals;
    device()->GetInputSignalInfos(signals);
    bool st2110Signal = false;
    for (const auto& s : signals) {
        st2110Signal |= s.mask.slotNum == 14 && s.mask.boardType == 45 && s.mask.eSignalType == 3;
    }
    EXPECT_TRUE(st2110Signal);
    std::vector<SFirmwareInfo> infos;
    device()->GetFirmwareInfos(infos);
    // The list can hold entries of other boards, so both are found by slot. The pointers refer to
    // elements of infos, which must not be changed while they are in use.
    const SFirmwareInfo* stInfo = nullptr;
    const SFirmwareInfo* hdmiInfo = nullptr;
    for (const auto& info : infos) {
        if (info.slot_number == 14) {
            stInfo = &info;
        } else if (info.slot_number == 12) {
            hdmiInfo = &info;
        }
    }
    ASSERT_NE(stInfo, nullptr);
    ASSERT_NE(hdmiInfo, nullptr);
    // This board's PCB version is 1, for which TransPcbVersion gives "027", yet its chip version
    // is "032": an ST 2110 board does not follow that conversion. Its other texts are those the
    // board itself reports. The plain board shows its PCB version as a number text, 2 giving
    // "2.0", and has no software version.
    EXPECT_EQ(stInfo->chip_version, "032");
    EXPECT_EQ(stInfo->pcb_version, st->GetSubPcbVersionStr());
    EXPECT_EQ(stInfo->software_version, st->GetSubSwMatroxVersionStr());
    EXPECT_EQ(stInfo->fpga_version, st->GetSubFpgaVersionStr());
    EXPECT_EQ(stInfo->main_version, 3);
    EXPECT_EQ(stInfo->svn_version, 500);
    EXPECT_EQ(hdmiInfo->pcb_version, "2.0");
    EXPECT_EQ(hdmiInfo->chip_version, "032");
    EXPECT_TRUE(hdmiInfo->software_version.empty());
}

TEST_F(Trans2MiravoTest, LiveSignalStatusFields)
{
    auto* st = board<CInputBoardST2110Simulator>(14, 45, EBoardSet_VideoInputBoard);
    st->CreateInputPortSimulator(36, 0, 0, 0);
    SST2110BoardUniqueInfo unique;
    unique.bytes[6] = 0x01;
    st->SetSt2110BoardUniqueInfo(unique);
    CInputPortSimulator* port = input(12, 17)->CreateInputPortSimulator(32, 1, 0, 0);
    trans()->SetInputSignalInfos();
    tagSVibEachSignalInfo s;
    s.signal = 1;
    s.interfaceCode = 3;
    s.width = 3840;
    s.height = 2160;
    s.frameRate = 50.0f;
    // One byte holds three values. The two low bits are 2, which gives 12 bits of colour depth;
    // the next field is 1, which gives sampling 2; and 0x10 marks the signal as interlaced. The
    // three checks on depth, sampling and interlacing below read them back.
    s.format = 0x02 | (0x01 << 2) | 0x10;
    port->getVideoSource()->SetSignalInfo(s);
    tagSVibVideoHDRInfo h;
    h.hdrFlag = 1;
    h.eotf = 2;
    h.colorSpace = 4;
    const uint16_t xy[8] = {15000, 35500, 6500, 2500, 34000, 16000, 15635, 16450};  // g, b, r, w
    // The coordinates are x, y pairs in steps of 1/50000: the first value, 15000, is green x and
    // gives 0.3, and the last, 16450, is white y and gives 0.329. The checks below take a
    // coordinate from each of the four colours, so a swapped pair or colour would show.
    std::memcpy(h.primaries, xy, sizeof(xy));
    h.maxMasteringLuminance = 4000;
    h.minMasteringLuminance = 50;
    h.maxCLL = 900;
    h.maxFALL = 400;
    port->getVideoSource()->SetHdrInfo(h);

    trans()->SetRealParamInfo();
    const SCnntSignalStatus got = device()->GetInputSignal(sigMask(12, 17, 1, 1)).status;
    EXPECT_EQ(got.iInterfaceType, 4);
    EXPECT_EQ(got.iWidth, 3840);
    EXPECT_EQ(got.iHeight, 2160);
    EXPECT_DOUBLE_EQ(got.dFrameRate, 50.0);
    EXPECT_EQ(got.iColorDepth, 12);
    EXPECT_EQ(got.iSampling, 2);
    EXPECT_TRUE(got.bInterlaced);
    // Flag 1 with EOTF 2 gives format 2, and colour space 4 gives 0. The two mastering luminances
    // have different units: the maximum is stored as it is, while the minimum counts steps of
    // 1/10000, so 50 becomes 0.005.
    EXPECT_EQ(got.hdrStatus.eHDRFormat, 2);
    EXPECT_EQ(got.hdrStatus.eHDRColorSpace, 0);
    EXPECT_DOUBLE_EQ(got.hdrStatus.greenX, 0.3);
    EXPECT_DOUBLE_EQ(got.hdrStatus.blueY, 0.05);
    EXPECT_DOUBLE_EQ(got.hdrStatus.redX, 0.68);
    EXPECT_DOUBLE_EQ(got.hdrStatus.whiteY, 0.329);
    EXPECT_EQ(got.hdrStatus.iMaxMasteringLuminance, 4000);
    EXPECT_DOUBLE_EQ(got.hdrStatus.dMinMasteringLuminance, 0.005);
    EXPECT_EQ(got.hdrStatus.iMaxCLL, 900);
    EXPECT_EQ(got.hdrStatus.iMaxFALL, 400);
    EXPECT_EQ(got.st2110Status.iCurrentSFP, 0);  // not an ST 2110 board
    // The ST 2110 port gets signal type 3 and its board's ST 2110 fields.
    const SCnntSignalStatus st2110 = device()->GetInputSignal(sigMask(14, 45, 0, 3)).status;
    EXPECT_TRUE(st2110.st2110Status.sfp[0].bConnected);
    EXPECT_EQ(st2110.st2110Status.iCurrentSFP, 1);
}

TEST_F(Trans2MiravoTest, NetportSpeedAndConnection)
{
    backBoard(1, 5, 6);
    COutputBoardSimulator* b = output(5, 7);
    b->createOutputPortSimulator(129, 0, 0xFF, 0);
    b->createOutputPortSimulator(130, 1, 0xFF, 0);
    // Creates the two port entries, not connected. The request copy below then fills in speed and
    // connection, so it has to come second.
    trans()->SetOutputPortInfos();
    // Speed code 0, port 0 connected.
    tagSFobNetportOrNobInfoData info;
    info.connected = 1;
    b->getOutputPortSimulator(0)->SetPortInfo(info);
    trans()->SetRealParamInfo();
    // The same speed code 0 reads differently by port type: port 0 has type 129 and gets 10.0,
    // port 1 has type 130 and gets 1.0. Slot 5 is the first output slot, so here the flat numbers
    // equal the port ids.
    EXPECT_DOUBLE_EQ(device()->GetNetworkPortSpeed(outMask(5, 7, 0)), 10.0);
    EXPECT_DOUBLE_EQ(device()->GetNetworkPortSpeed(outMask(5, 7, 1)), 1.0);
    EXPECT_TRUE(device()->IsPortConnected(outMask(5, 7, 0)));
    EXPECT_FALSE(device()->IsPortConnected(outMask(5, 7, 1)));
}

TEST_F(Trans2MiravoTest, WorkTimeTakesTheWholeMicrosecondCount)
{
    const std::vector<std::pair<uint64_t, uint32_t>> cases = {
        {4'400'000'000ULL, 4400},  // past 2^32 µs
        {999'999ULL, 0},
        {4'294'967'296ULL, 4294},
    };
    for (const auto& [stamp, seconds] : cases) {
        // Microseconds become whole seconds, rounded down. The count has to stay 64 bits wide
        // until it is divided: cut to 32 bits, 4400000000 would become 105032704 and give 105
        // seconds instead of 4400.
        trans()->SetProcessorHardwareWorkTime(stamp);
        EXPECT_EQ(device()->GetProcessorHardware().uiWorkTime, seconds) << stamp;
    }
}

TEST_F(Trans2MiravoTest, SupportFlagsSerdesAndCabinetBrightness)
{
    input(12, 17);
    output(5, 7);
    CDeviceSimulator::m_helper.getRcvCardSimulator()->setCabinetScreenActMaxBri(0x1234, 1500);
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    const uint32_t udlBefore = basic->getUDlSupporttFlag();
    // Bits 5 and 22 are the preview and 3D flags, and 5 << 9 puts the extra delay count into bits
    // 9 to 11. Bit 6 stays clear, so echo must be false. Gamma is true although no bit was set for
    // it. The old word is put back below, as the basic data is shared.
    basic->setUDlSupport((1U << 5) | (1U << 22) | (5U << 9));
    trans()->SetRealParamInfo();
    const SProcessorSupportInfo support = device()->GetSupportInfos();
    EXPECT_TRUE(support.bPreview);
    EXPECT_TRUE(support.b3D);
    EXPECT_FALSE(support.bEcho);
    EXPECT_EQ(support.iMaxExtraDelayCount, 5);
    EXPECT_TRUE(support.bGamma);
    EXPECT_EQ(support.iMaxCanvasPixelCount, 33554432);
    basic->setUDlSupport(udlBefore);

    std::vector<STranscFirmInfo> transceivers;
    device()->GetTransceiverInfo(transceivers);
    // One entry for each board with lanes, the input board first. Input boards count as senders
    // and have 8 lanes here, output boards have 4. The lane count comes from the board, with no
    // error-rate record set in this test.
    ASSERT_EQ(transceivers.size(), 2u);
    EXPECT_TRUE(transceivers[0].bSender);
    EXPECT_EQ(transceivers[0].iSlotNum, 12);
    EXPECT_EQ(transceivers[0].vecSerDes.size(), 8u);
    EXPECT_FALSE(transceivers[1].bSender);
    EXPECT_EQ(transceivers[1].vecSerDes.size(), 4u);  // the lanes an output board has
    std::map<uint32_t, int> bright;
    device()->GetCabinetRealMaxBright(bright);
    EXPECT_EQ(bright[0x1234], 1500);
}

// ---- Support record and SerDes lanes ----

using SSupport = SProcessorSupportInfo;

// Names the source word a table row fills: Vp is a 64-bit word of flags, UDl a 32-bit one, and ULb
// an array in which each whole word is one value.
enum class ESupportWord { Vp, UDl, ULb };

// The two lists of member pointers are the single place that names the fields of the record.
// zeroSupport() clears by them and expectSupport() compares by them, so a field added to the
// record has to be added here too, or it goes unchecked.
const std::vector<std::pair<const char*, bool SSupport::*>> kSupportFlags = {
    {"HDR", &SSupport::bHDR},
    {"10bit", &SSupport::b10Bit},
    {"12bit", &SSupport::b12Bit},
    {"OSCM", &SSupport::bOSCM},
    {"Genlock", &SSupport::bGenlock},
    {"ColorMagic", &SSupport::bColorMagic},
    {"ColorCurve", &SSupport::bColorCurves},
    {"3DLUT", &SSupport::b3DLUT},
    {"ColorReplace", &SSupport::bColorReplace},
    {"ShutterSync", &SSupport::bShutterSync},
    {"LowLatency", &SSupport::bLowLatency},
    {"Preview", &SSupport::bPreview},
    {"Echo", &SSupport::bEcho},
    {"Histogram", &SSupport::bHistogram},
    {"Vector", &SSupport::bVector},
    {"GrabImage", &SSupport::bGrabImage},
    {"ImportImage", &SSupport::bImportImage},
    {"VideoBackup", &SSupport::bVideoBackup},
    {"ExtraDelay", &SSupport::bExtraDelay},
    {"PhaseOffset", &SSupport::bPhaseOffset},
    {"Gamma", &SSupport::bGamma},
    {"Scaler", &SSupport::bScaler},
    {"BlankNotLoad", &SSupport::bBlankNotLoad},
    {"OSD", &SSupport::bOSD},
    {"Fan", &SSupport::bFan},
    {"3D", &SSupport::b3D},
};
const std::vector<std::pair<const char*, int32_t SSupport::*>> kSupportCounts = {
    {"signal layers", &SSupport::iMaxSignalLayerCount},
    {"presets", &SSupport::iMaxPresetCount},
    {"canvas width", &SSupport::iMaxCanvasWidth},
    {"canvas height", &SSupport::iMaxCanvasHeight},
    {"canvas pixels", &SSupport::iMaxCanvasPixelCount},
    {"extra-delay count", &SSupport::iMaxExtraDelayCount},
};

// The record of three zero words: no flag but gamma, every count 0.
SSupport zeroSupport()
{
    // The record may start with default values of its own, so every listed field is overwritten
    // instead of relying on them.
    SSupport record;
    for (const auto& [name, flag] : kSupportFlags)
        record.*flag = false;
    for (const auto& [name, count] : kSupportCounts)
        record.*count = 0;
    // Has to follow the loop, which clears gamma with the other flags. Gamma is on whatever the
    // words say.
    record.bGamma = true;
    return record;
}

// Compares field by field, so a failure names the field that differs. The canvas list belongs to
// no row of the table and is expected to be empty each time.
void expectSupport(const SSupport& got, const SSupport& expected)
{
    for (const auto& [name, flag] : kSupportFlags)
        EXPECT_EQ(got.*flag, expected.*flag) << name;
    for (const auto& [name, count] : kSupportCounts)
        EXPECT_EQ(got.*count, expected.*count) << name;
    EXPECT_TRUE(got.vecCanvasSupportList.empty());
}

// Every field of the support record, each from its own bit or word.
TEST(Trans2MiravoSupport, EveryFieldFromItsOwnBitOrWord)
{
    // A row sets one source and names the one field that may react, through either flag or count,
    // with the other null. In the last row both are null: ULb word 5 is filled completely and
    // still must change nothing.
    struct SRow {
        const char* source;
        ESupportWord word;
        int at;          // the bit of Vp or UDl, the word of ULb
        uint32_t value;  // shifted to that bit, or the whole ULb word
        bool SSupport::*flag;
        int32_t SSupport::*count;
    };
    using W = ESupportWord;
    // A ULb flag is any non-zero word: the words given have bit 0 clear.
    const std::vector<SRow> rows = {
        {"Vp 3", W::Vp, 3, 1, &SSupport::bHDR, nullptr},
        {"Vp 5", W::Vp, 5, 1, &SSupport::b10Bit, nullptr},
        {"ULb 6", W::ULb, 6, 0x100, &SSupport::b12Bit, nullptr},
        {"ULb 7", W::ULb, 7, 0x80000000u, &SSupport::bOSCM, nullptr},
        {"Vp 12", W::Vp, 12, 1, &SSupport::bGenlock, nullptr},
        {"ULb 9", W::ULb, 9, 0x200, &SSupport::bColorMagic, nullptr},
        {"Vp 20", W::Vp, 20, 1, &SSupport::bColorCurves, nullptr},
        {"Vp 22", W::Vp, 22, 1, &SSupport::b3DLUT, nullptr},
        {"UDl 4", W::UDl, 4, 1, &SSupport::bColorReplace, nullptr},
        {"ULb 11", W::ULb, 11, 0x10000, &SSupport::bShutterSync, nullptr},
        {"ULb 10", W::ULb, 10, 2, &SSupport::bLowLatency, nullptr},
        {"UDl 5", W::UDl, 5, 1, &SSupport::bPreview, nullptr},
        {"UDl 6", W::UDl, 6, 1, &SSupport::bEcho, nullptr},
        {"UDl 0", W::UDl, 0, 1, &SSupport::bHistogram, nullptr},
        {"UDl 1", W::UDl, 1, 1, &SSupport::bVector, nullptr},
        {"UDl 2", W::UDl, 2, 1, &SSupport::bGrabImage, nullptr},
        {"UDl 3", W::UDl, 3, 1, &SSupport::bImportImage, nullptr},
        {"UDl 7", W::UDl, 7, 1, &SSupport::bVideoBackup, nullptr},
        {"UDl 8", W::UDl, 8, 1, &SSupport::bExtraDelay, nullptr},
        {"ULb 8", W::ULb, 8, 0x40, &SSupport::bPhaseOffset, nullptr},
        {"UDl 15", W::UDl, 15, 1, &SSupport::bScaler, nullptr},
        {"UDl 16", W::UDl, 16, 1, &SSupport::bBlankNotLoad, nullptr},
        {"UDl 18", W::UDl, 18, 1, &SSupport::bOSD, nullptr},
        {"UDl 19", W::UDl, 19, 1, &SSupport::bFan, nullptr},
        {"UDl 22", W::UDl, 22, 1, &SSupport::b3D, nullptr},
        {"ULb 0", W::ULb, 0, 7, nullptr, &SSupport::iMaxSignalLayerCount},
        {"ULb 1", W::ULb, 1, 300, nullptr, &SSupport::iMaxPresetCount},
        {"ULb 2", W::ULb, 2, 8294400, nullptr, &SSupport::iMaxCanvasPixelCount},
        {"ULb 3", W::ULb, 3, 7680, nullptr, &SSupport::iMaxCanvasWidth},
        {"ULb 4", W::ULb, 4, 4320, nullptr, &SSupport::iMaxCanvasHeight},
        {"UDl 9-11", W::UDl, 9, 5, nullptr, &SSupport::iMaxExtraDelayCount},
        {"UDl 9-11", W::UDl, 9, 7, nullptr, &SSupport::iMaxExtraDelayCount},
        {"ULb 5", W::ULb, 5, 0xFFFFFFFFu, nullptr, nullptr},
    };
    // These gather each bit that some row uses. What is left over after the loop is exactly the
    // set of bits that no field should read.
    uint64_t vpRead = 0;
    uint32_t udlRead = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.source);
        // All three words start from zero in each row, so a field that reads a wrong bit shows up
        // twice: the expected field stays off and another one comes on.
        uint64_t vp = 0;
        uint32_t udl = 0;
        tagSULbSupportFlag ulb;
        switch (row.word) {
        case W::Vp:
            vp = uint64_t{row.value} << row.at;
            vpRead |= vp;
            break;
        case W::UDl:
            // The extra delay count has two rows for its three bits. 5 << 9 sets bits 9 and 11 and
            // leaves bit 10 clear, which shows the bits are not merged into a flag; 7 << 9 sets
            // all three, so that udlRead covers the whole field.
            udl = row.value << row.at;
            udlRead |= udl;
            break;
        case W::ULb:
            ulb.words[row.at] = row.value;
            break;
        }
        SSupport expected = zeroSupport();
        if (row.flag != nullptr)
            expected.*row.flag = true;
        if (row.count != nullptr)
            expected.*row.count = static_cast<int32_t>(row.value);
        expectSupport(CTrans2Miravo::SupportInfoOf(vp, udl, ulb), expected);
    }
    SCOPED_TRACE("every bit no field reads");
    // The opposite check: every bit outside the table is set at once and the record must still be
    // the zero one. A new field that reads a bit without a row in the table fails here.
    expectSupport(CTrans2Miravo::SupportInfoOf(~vpRead, ~udlRead, tagSULbSupportFlag{}), zeroSupport());
}

// Each lane of a board's error-rate records, its 14 bytes laid out as the
// board sends them, gives one lane record with every field from its bytes.
TEST_F(Trans2MiravoTest, SerdesLanesTakeEachFieldFromItsBytes)
{
    // Describes one field by its place in the raw record, 1 + 4 + 1 + 4 + 2 + 2 = 14 bytes in all.
    // The stored member reads the same field from the copied lane, so one table both builds the
    // input and checks the result.
    struct SField {
        const char* name;
        size_t at;
        size_t width;
        uint32_t base;  // lane i holds base + i; a flag is bit 0 of its byte
        bool flag;
        uint64_t (*stored)(const SSerDesInfo&);
    };
    // The flags' bytes have other bits set, and their bit 0 runs out of
    // step; every counter has its top bit set.
    const std::vector<SField> fields = {
        {"TX PLL", 0, 1, 0x10, true, [](const SSerDesInfo& s) -> uint64_t { return s.bTxPll; }},
        {"issued packets", 1, 4, 0xF1000000u, false, [](const SSerDesInfo& s) { return uint64_t{s.ullSendPackets}; }},
        {"link up", 5, 1, 0x21, true, [](const SSerDesInfo& s) -> uint64_t { return s.bLink; }},
        {"received packets", 6, 4, 0xF2000000u, false, [](const SSerDesInfo& s) { return uint64_t{s.ullRecvPackets}; }},
        {"0xFE-error packets", 10, 2, 0xE300, false, [](const SSerDesInfo& s) { return uint64_t{s.ullFEErrorPackets}; }},
        {"errored packets", 12, 2, 0xE400, false, [](const SSerDesInfo& s) { return uint64_t{s.ullCheckErrorPackets}; }},
    };
    auto lanes = [&](size_t count) {
        std::vector<tagSBoardErrorRateEachSerdesInfo> records(count);
        for (size_t i = 0; i < count; ++i) {
            uint8_t bytes[sizeof(tagSBoardErrorRateEachSerdesInfo)] = {};
            for (const SField& f : fields) {
                // The value differs by lane, so lanes in a wrong order are noticed. The two flags
                // run against each other: 0x10 has bit 0 clear in lane 0 and set in lane 1, and
                // 0x21 the other way round, so flags that were swapped would fail.
                const uint32_t value = f.base + static_cast<uint32_t>(i);
                // Writes the low byte first: in lane 2 the issued packets are 0xF1000002 and fill
                // bytes 1 to 4 with 02, 00, 00, F1.
                for (size_t k = 0; k < f.width; ++k)
                    bytes[f.at + k] = static_cast<uint8_t>(value >> (8 * k));
            }
            // The bytes are copied over the structure without using its members. A wrong order,
            // width or padding in its definition then shows as a wrong value, which assigning the
            // members would hide.
            std::memcpy(&records[i], bytes, sizeof(bytes));
        }
        return records;
    };
    CInputBoardSimulator* in = input(12, 17);
    COutputBoardSimulator* out = output(5, 7);
    const auto inLanes = lanes(8);
    const auto outLanes = lanes(4);
    // Both halves get the same records, so the result does not depend on which one is read. A
    // board still gives 8 or 4 lanes, not twice as many.
    for (uint8_t half : {0, 1}) {
        in->SetBoardErrorRateSerdesInfo(inLanes.data(), 8, half);
        out->SetBoardErrorRateSerdesInfo(outLanes.data(), 4, half);
    }
    trans()->SetSerdesInfo();

    std::vector<STranscFirmInfo> transceivers;
    device()->GetTransceiverInfo(transceivers);
    ASSERT_EQ(transceivers.size(), 2u);
    const struct {
        bool sender;
        int slot;
        int type;
        size_t lanes;
    } boards[] = {{true, 12, 17, 8}, {false, 5, 7, 4}};
    for (size_t b = 0; b < std::size(boards); ++b) {
        SCOPED_TRACE("board " + std::to_string(boards[b].slot));
        const STranscFirmInfo& t = transceivers[b];
        EXPECT_EQ(t.bSender, boards[b].sender);
        EXPECT_EQ(t.iSlotNum, boards[b].slot);
        EXPECT_EQ(t.iBoardType, boards[b].type);
        EXPECT_EQ(t.iSameBoardIndex, 0);
        EXPECT_EQ(t.iChipIndex, 0);
        EXPECT_EQ(t.iChipType, 0);
        ASSERT_EQ(t.vecSerDes.size(), boards[b].lanes);
        for (size_t i = 0; i < t.vecSerDes.size(); ++i) {
            EXPECT_EQ(t.vecSerDes[i].iLane, static_cast<int32_t>(i));
            for (const SField& f : fields) {
                const uint32_t value = f.base + static_cast<uint32_t>(i);
                // A flag is judged by bit 0 of its byte alone, though other bits are set as well.
                // Counters are compared at full width. Their top bit is set, so a value that
                // passed through a signed type would come back extended and fail.
                EXPECT_EQ(f.stored(t.vecSerDes[i]), f.flag ? (value & 1U) : value) << f.name << " lane " << i;
            }
        }
    }
}

// ---- Initial copy ----

TEST_F(Trans2MiravoTest, FibreBoardWithFixedBackups)
{
    backBoard(1, 5, 6);
    COutputBoardSimulator* b = output(5, 135);
    for (uint8_t f = 0; f < 8; ++f) {
        COutputPortSimulator* fibre = b->createOutputPortSimulator(130, f, 0xFF, 0);
        // Each fibre carries one net port. Fibres 0 to 3 have ids 0 to 3, and fibres 4 to 7 have
        // 40 to 43, since 36 + 4 = 40. A backup port is thus always its main port's id plus 40.
        COutputPortSimulator* net = fibre->createOutputPortSimulator(129, static_cast<uint8_t>(f < 4 ? f : 36 + f), f, f, 0);
        // Fibres 4 to 7 and their net ports are the backups.
        tagSSFobOrNobOutputPortBackup backup;
        backup.backup = f >= 4 ? 1 : 0;
        fibre->SetOutputPortBackup(backup);
        net->SetOutputPortBackup(backup);
    }
    LogCapture log;
    trans()->SetOutputPortInfos();
    std::map<SOutputMask, SOutputFiber> fibers;
    device()->GetAllFiberInfo(fibers);
    // Eight fibres give four entries: a backup is stored inside the entry of its main fibre and
    // has none of its own.
    ASSERT_EQ(fibers.size(), 4u);
    int f = 0;
    for (const auto& [mask, fiber] : fibers) {
        // The map is walked in key order, so f follows the fibre number, and fibre f is expected
        // to be paired with fibre f + 4.
        EXPECT_EQ(mask, outMask(5, 135, f));
        EXPECT_TRUE(fiber.bHasFixedBackup);
        EXPECT_EQ(fiber.fixedBackup.mask, outMask(5, 135, f + 4));
        EXPECT_EQ(fiber.fixedBackup.vecNetPorts.size(), 1u);
        ++f;
    }
    // Net ports 0..3 have backups 40..43.
    std::map<SOutputMask, SOutputPort> ports;
    device()->GetAllPortInfo(ports);
    ASSERT_EQ(ports.size(), 4u);
    for (const auto& [mask, port] : ports) {
        EXPECT_TRUE(port.bHasFixedBackup);
        EXPECT_EQ(port.ePortType, 1);
        EXPECT_EQ(port.color, (SColor{193, 203, 206, 255}));
        EXPECT_EQ(port.fixedBackup.mask.global_port_index, mask.global_port_index + 40);
    }
    EXPECT_EQ(log.count("SetOutputPortInfos backup port: soft portIdx = 40, device portIdx = 40"), 1u);
}

TEST_F(Trans2MiravoTest, NetportWithoutBackupAndOtherBoardsKeepBackupPorts)
{
    backBoard(2, 5, 7);
    COutputBoardSimulator* fibreBoard = output(5, 135);
    COutputPortSimulator* fibre = fibreBoard->createOutputPortSimulator(130, 0, 0xFF, 0);
    // This fibre and its net port have no backup partner at all, unlike those of the previous
    // test.
    fibre->createOutputPortSimulator(129, 2, 0, 0, 0);
    COutputBoardSimulator* plain = netportBoard(6, 7, 20, 2);
    tagSSFobOrNobOutputPortBackup backup;
    backup.backup = 1;
    // The port is found by its id, 21, not by its position. On this board of type 7 the backup
    // mark does not hide the port: it keeps an entry of its own, which makes three ports in total.
    plain->getOutputPortSimulator(21)->SetOutputPortBackup(backup);
    trans()->SetOutputPortInfos();
    std::map<SOutputMask, SOutputPort> ports;
    device()->GetAllPortInfo(ports);
    ASSERT_EQ(ports.size(), 3u);
    // Slot 5 sorts before slot 6, so the first entry is the net port on the fibre board. An index
    // of -1 in the backup mask stands for no backup.
    const SOutputPort& noBackup = ports.begin()->second;
    EXPECT_FALSE(noBackup.bHasFixedBackup);
    EXPECT_EQ(noBackup.fixedBackup.mask.global_port_index, -1);
    // Slot 6 counts after half of the type-135 board's one net port (0).
    EXPECT_EQ(ports.count(outMask(6, 7, 0)), 1u);
    EXPECT_EQ(ports.count(outMask(6, 7, 1)), 1u);
    std::map<SOutputMask, SOutputFiber> fibers;
    device()->GetAllFiberInfo(fibers);
    ASSERT_EQ(fibers.size(), 1u);
    EXPECT_FALSE(fibers.begin()->second.bHasFixedBackup);
}

TEST_F(Trans2MiravoTest, St2110BoardGivesOnlyItsSt2110Entries)
{
    auto* st = board<CInputBoardST2110Simulator>(14, 45, EBoardSet_VideoInputBoard);
    // The qualified call uses the base class's way of creating a port instead of the ST 2110
    // board's own. The board then has ports 0 and 1 of the plain kind beside its ST 2110 ports 2
    // and 3, and the result must contain just the latter.
    st->CInputBoardSimulator::CreateInputPortSimulator(32, 0, 0, 0);
    st->CInputBoardSimulator::CreateInputPortSimulator(32, 1, 0, 0);
    st->CreateInputPortSimulator(36, 2, 0, 0);
    st->CreateInputPortSimulator(36, 3, 0, 0);
    CInputBoardSimulator* hdmi = input(12, 17);
    hdmi->CreateInputPortSimulator(32, 0, 0, 0);
    hdmi->CreateInputPortSimulator(17, 1, 0, 0);
    trans()->SetInputSignalInfos();
    std::vector<SInputSignal> signals;
    device()->GetInputSignalInfos(signals);
    std::vector<std::pair<int, int>> keys;
    for (const auto& s : signals) {
        keys.emplace_back(s.mask.slotNum, s.mask.sourceIndex);
        // No live status was copied yet, so these are the values an entry starts with: connected,
        // 1920 x 1080 at 60 Hz.
        EXPECT_TRUE(s.bConnected);
        EXPECT_EQ(s.status.iWidth, 1920);
        EXPECT_EQ(s.status.iHeight, 1080);
        EXPECT_DOUBLE_EQ(s.status.dFrameRate, 60.0);
    }
    // Sorting takes the order of the copy out of the comparison: what counts is which inputs are
    // present.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{12, 0}, {12, 1}, {14, 2}, {14, 3}}));
}

TEST_F(Trans2MiravoTest, InitialCopyBeforeTheRequestCopy)
{
    backBoard(1, 5, 6);
    netportBoard(5, 7, 0, 2);
    SUUID project;
    project.data1 = 0x42;
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    // The project id and the project list sit in shared objects. Both are kept here and restored
    // at the end, where the device's current project goes back to an empty id.
    const SUUID before = basic->GetCurrentProjectUUID();
    basic->SetCurrentProjectUUID(project);
    std::map<SUUID, SProjectBasicInfo> projects;
    device()->GetProjectBasicInfos(projects);
    SProjectBasicInfo entry;
    entry.project_id = project;
    // The project is put in the device model's list before its id is copied, so the id refers to a
    // project the device model knows.
    device()->SetProjectBasicInfos({{project, entry}});
    // Two steps of the initial copy are run alone, to see the ports before any live value reaches
    // them: not connected, at speed 1.0.
    trans()->SetCurrentProjectID();
    trans()->SetOutputPortInfos();
    EXPECT_EQ(device()->GetCurrentProjectID(), project);
    std::map<SOutputMask, SOutputPort> ports;
    device()->GetAllPortInfo(ports);
    ASSERT_EQ(ports.size(), 2u);
    for (const auto& [mask, port] : ports) {
        EXPECT_FALSE(port.bConnected);
        EXPECT_DOUBLE_EQ(port.dSpeed, 1.0);
    }
    // The whole initial copy then sets the speeds.
    trans()->InitParamToMiravo();
    // The speed was 1.0 before the whole copy and is now the 10.0 that code 0 means for port type
    // 129, so the initial copy includes the live values as well.
    EXPECT_DOUBLE_EQ(device()->GetNetworkPortSpeed(outMask(5, 7, 0)), 10.0);
    basic->SetCurrentProjectUUID(before);
    device()->SetCurrentProjectID(SUUID{});
    device()->SetProjectBasicInfos(projects);
}

// ---- Per-operation copies ----

TEST_F(Trans2MiravoTest, ColourAdjustOfOneInput)
{
    CInputPortSimulator* port = input(12, 17)->CreateInputPortSimulator(32, 0, 0, 0);
    trans()->SetInputSignalInfos();
    const SSignalMask mask = sigMask(12, 17, 0, 1);
    const SColorAdjust stored = device()->GetColorAdjust(mask);

    // An absent board: nothing stored, nothing pushed.
    EXPECT_FALSE(trans()->SetSignalColorAdjust(sigMask(9, 17, 0, 1)));
    // Slot numbers in the hardware model are bytes, so -1 has no slot of its own. It must be
    // refused like the empty slot 9 and not be taken for some other slot.
    EXPECT_FALSE(trans()->SetSignalColorAdjust(sigMask(-1, 17, 0, 1)));
    EXPECT_TRUE(pushedIds().empty());
    EXPECT_EQ(device()->GetColorAdjust(mask), stored);

    tagSVibVideoColorAdjust adjust;
    adjust.blackLevel = 5000;
    port->getVideoSource()->setVideoColorAdjust(adjust);
    EXPECT_TRUE(trans()->SetSignalColorAdjust(mask));
    // The second call finds nothing new and still pushes. Unlike the temperatures, this operation
    // confirms each request instead of comparing values.
    EXPECT_TRUE(trans()->SetSignalColorAdjust(mask));
    EXPECT_EQ(pushedIds(), (std::vector<uint32_t>{0x010805, 0x010805}));
    EXPECT_EQ(device()->GetColorAdjust(mask).iBlackLevel, 50);

    // The form for every input pushes nothing.
    adjust.blackLevel = 7000;
    port->getVideoSource()->setVideoColorAdjust(adjust);
    // With all arguments zero the call covers every input: the one input here goes from 50 to 70,
    // though its slot is 12, and no notification is sent.
    EXPECT_TRUE(trans()->SetSignalColorAdjust(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(device()->GetColorAdjust(mask).iBlackLevel, 70);
    EXPECT_TRUE(pushedIds().empty());
}

TEST_F(Trans2MiravoTest, EdidAndFormatOfEveryInput)
{
    CInputPortSimulator* port = input(12, 17)->CreateInputPortSimulator(32, 0, 0, 0);
    trans()->SetInputSignalInfos();
    tagSVibVideoEDID edid;
    edid.rate = 5994;
    edid.width = 2560;
    edid.height = 1440;
    port->getVideoSource()->setVideoEDID(edid);
    port->getVideoSource()->setVideoGrayRangeExtend(1);
    const SSignalMask mask = sigMask(12, 17, 0, 1);
    // The device's format starts with 2 in its first field. The copy takes over just the gray
    // range, so the result below must be {2, 1}: the first field is kept and the second follows
    // the hardware model.
    device()->SetColorFormat(mask, SColorFormat{2, 0});
    EXPECT_TRUE(trans()->SetSignalEDID(0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(trans()->SetSignalFormat(0, 0, 0, 0, 0, 0, 0));
    const SSignalEDID got = device()->GetEDID(mask);
    EXPECT_EQ(got.width, 2560);
    EXPECT_EQ(got.height, 1440);
    EXPECT_DOUBLE_EQ(got.frameRate, 59.94);  // hertz, as the initial copy stores them
    EXPECT_EQ(got.SelectIndex, 6);
    EXPECT_EQ(device()->GetColorFormat(mask), (SColorFormat{2, 1}));
}

TEST_F(Trans2MiravoTest, OutputGroupInUse)
{
    // The local pointer keeps the group alive when the list is emptied further down. It is the
    // real group and not a copy, so its test mode and freeze state have to be put back by hand;
    // TearDown restores just the list.
    std::shared_ptr<COutputGroup> group = CDeviceSimulator::m_helper.currentOutputGroup();
    ASSERT_NE(group, nullptr);
    const tagSOGRealTimeParam before = group->GetOGRealTimeParam();
    group->SetTestMode(5, 0);
    group->FreezeScreen(1);
    // The arguments say off, the group says mode 5, and the group wins: the pattern is on, with
    // type 255, the result for mode 5. Further down true and 3 are passed while the group is in
    // mode 0, and the pattern is off. The freeze call ignores its argument in the same way.
    EXPECT_TRUE(trans()->SetPrcTestpattern(false, 0));
    EXPECT_TRUE(device()->GetTestPatternOnOff());
    EXPECT_EQ(device()->GetTestPatternType(), 255);
    group->SetTestMode(0, 0);
    EXPECT_TRUE(trans()->SetPrcTestpattern(true, 3));
    EXPECT_FALSE(device()->GetTestPatternOnOff());
    EXPECT_TRUE(trans()->SetPrcFreezeout(false));
    EXPECT_TRUE(device()->GetFreezeOnOff());
    group->SetOGBrightNits(640);
    EXPECT_TRUE(trans()->SetGlobalBrightness());
    EXPECT_EQ(device()->GetBrightness(), 640);
    group->SetTestMode(before.mode, before.measuringColorSpace);
    group->FreezeScreen(before.freeze);

    // Without a group in use nothing changes.
    CDeviceSimulator::m_helper.m_outputGroups.clear();
    device()->SetFreezeOnOff(false);
    EXPECT_FALSE(trans()->SetPrcFreezeout(true));
    EXPECT_FALSE(trans()->SetPrcTestpattern(true, 0));
    EXPECT_FALSE(trans()->SetGlobalColorTemperature());
    EXPECT_FALSE(device()->GetFreezeOnOff());
}

TEST(Trans2MiravoOperations, NothingToCopyAnswersFalse)
{
    CTrans2Miravo t(device());
    // For these calls the copier has nothing to take over, so they answer false and the getters
    // give an empty text or 0. The last call returns nothing to compare; it just has to come back.
    EXPECT_FALSE(t.SetGenlockSource(1, 2, 3, 4, 5, 6));
    EXPECT_FALSE(t.OpenProject(std::string("00000000-0000-0000-0000000000000000")));
    EXPECT_FALSE(t.SetCabinetPosition(std::vector<int>{1, 2}));
    EXPECT_FALSE(t.AbandonAllBeacon());
    EXPECT_FALSE(t.ColorAdjustSetTargetData());
    EXPECT_FALSE(t.SetVideoNetworkBitDepth(2));
    EXPECT_EQ(t.GetPrcUUID(), "");
    EXPECT_EQ(t.GetPrcType(), 0);
    EXPECT_EQ(t.GetPrcMacAddr(), "");
    t.LoadCabinetPackBasicInfos(std::string("folder"));
}

// ---- Helper ----

TEST_F(Trans2MiravoTest, HelperRefreshLeavesTheDeviceModel)
{
    input(12, 17)->CreateInputPortSimulator(32, 0, 0, 0);
    device()->SetPreEchoViewAddress("kept");
    device()->SetProcessorName("kept name");
    // The helper's function has the same name as the copier's, but it must not run that copy. The
    // two "kept" values would be overwritten if it did, as the address is by InitParamInfo()
    // below.
    helper()->SetRealParamInfo();
    EXPECT_EQ(device()->GetPreEchoViewAddress(), "kept");
    EXPECT_EQ(device()->GetProcessorName(), "kept name");
    LogCapture log;
    helper()->InitParamInfo();
    // The count of 1 relies on a clean chassis: an input board left behind by an earlier test
    // would raise it.
    EXPECT_EQ(log.count("SetInputSignalInfos lst size = 1"), 1u);
    EXPECT_EQ(device()->GetPreEchoViewAddress(), "rtsp://127.0.0.1:8000/preview/data");
}

}  // namespace

}  // namespace trans2_miravo_test
