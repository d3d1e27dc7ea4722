// The translator's output-port arithmetic on a chassis built for each test:
// backup and prohibit bytes from the fail-over settings, net-port areas,
// receiving-card layout blocks, and the clean-up of projects and packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "device/CDeviceBase.h"
#include "hardware/CDeviceSimulator.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/TransWall.h"
#include "core/SimulatorModel.h"

namespace netport_translator_test {

namespace fs = std::filesystem;

namespace {

using testmodel::model;
CMiravoHelper* helper() { return CMiravoBase::getInstance()->getHelper(); }
CDeviceBase* device() { return helper()->getDeviceBase(); }
CMiravoTrans* trans() { return helper()->GetMiravoTrans(); }

constexpr uint8_t kBackSlot = 241;
constexpr uint8_t kNetSlot = 5;     // type 131: device ports 0..7, flat 0..7
constexpr uint8_t kFibreSlot = 6;   // type 135: device ports 8..11 and their backups 48..51, flat 8..11
constexpr uint8_t kUntouched = 7;   // a prohibit byte no rule writes

// Looks a port up by its device port number. Flat numbers agree with it for 0 to 11, while the
// backups 48 to 51 have no flat number here.
std::shared_ptr<COutputPortSimulator> port(uint8_t d) { return model()->getOutputPortSimulator(d, 1); }

std::string hex(const uint8_t* bytes, size_t n)
{
    std::string out;
    char two[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof(two), i == 0 ? "%02X" : " %02X", bytes[i]);
        out += two;
    }
    return out;
}

// Entry i of the port's layout block, as its ten bytes in hex.
std::string entry(uint8_t d, size_t i) { return hex(port(d)->getComplexLayout().data + 10 * i, 10); }

tagSFobOrNobOutputPortArea area(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    tagSFobOrNobOutputPortArea a;
    a.x = x;
    a.y = y;
    a.width = w;
    a.height = h;
    return a;
}

std::vector<uint32_t> fields(const tagSFobOrNobOutputPortArea& a)
{
    return {a.x, a.y, a.width, a.height, a.flag};
}

using transwall::mask;

class NetportTranslator : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        ASSERT_NE(trans(), nullptr);
        auto* back = dynamic_cast<CBackBoardSimulator*>(
            model()->createSubBoardSimulator(kBackSlot, 241, EBoardSet_BackBoard, 1).get());
        ASSERT_NE(back, nullptr);
        tagSBoardCntAndSlot ranges;
        ranges.outputBoardCnt = 2;
        ranges.outputSlotStart = kNetSlot;
        // The end is one past the last slot: 5 to 7 covers slots 5 and 6, two boards.
        ranges.outputSlotEnd = kFibreSlot + 1;
        back->SetBoardCntAndSlot(ranges);
        auto* net = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kNetSlot, 131, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 8; ++i) {
            net->createOutputPortSimulator(129, i, 0xFF, 0);
        }
        auto* fibre = dynamic_cast<COutputBoardSimulator*>(
            model()->createSubBoardSimulator(kFibreSlot, 135, EBoardSet_VideoOutputBoard, 1).get());
        for (uint8_t i = 0; i < 4; ++i) {
            fibre->createOutputPortSimulator(129, static_cast<uint8_t>(8 + i), 0xFF, 0);
        }
        // A fixed backup has its main's device port number plus 40, so 8 pairs with 48 and 11 with
        // 51.
        for (uint8_t i = 0; i < 4; ++i) {
            fibre->createOutputPortSimulator(129, static_cast<uint8_t>(48 + i), 0xFF, 0);
        }
        // Only the fixed backups start as backup ports.
        std::vector<uint8_t> zero(kComplexLayoutBytes, 0);
        // Backup bytes in the simulator and pairs in the device model are separate records. Port 1
        // starts with a clear byte although the model below names it a backup, and tests that need
        // both set the byte themselves. The zeroed layout lets a test see which entries were
        // written.
        for (uint8_t d : allPorts()) {
            setBackupByte(d, d >= 48 ? 1 : 0);
            port(d)->SetComplexLayout(kComplexLayoutCards, zero.data(), kComplexLayoutBytes);
        }
        // Flat 1 backs up flat 0 in the device model.
        std::vector<SOutputPort> ports;
        for (int i = 0; i < 8; ++i) {
            SOutputPort p;
            p.mask = mask(kNetSlot, 131, i, i);
            // primaryMask repeats the mask of flat 0, which makes the pair. It is the only one in
            // the device model: the fibre ports added next name no primary, and 48 to 51 are not
            // listed at all.
            if (i == 1) {
                p.bBackup = true;
                p.primaryMask = mask(kNetSlot, 131, 0, 0);
            }
            ports.push_back(p);
        }
        for (int i = 0; i < 4; ++i) {
            SOutputPort p;
            p.mask = mask(kFibreSlot, 135, i, 8 + i);
            ports.push_back(p);
        }
        device()->SetOutputPortInfos(ports);
        device()->DeleteAllCabinet(false);
        setRole(0, 0);
    }
    void TearDown() override
    {
        for (uint8_t slot : {kBackSlot, kNetSlot, kFibreSlot}) {
            // Repeats until the model returns 0 for the slot, so that nothing is left in it for
            // the next test.
            while (model()->DeleteSubBoardSimulator(slot, 0xFE) != 0) {
            }
        }
        // The device is reached through a singleton, so cabinets, ports and the fail-over role go
        // back to a bare state for the tests that follow.
        device()->DeleteAllCabinet(false);
        device()->SetOutputPortInfos({});
        setRole(0, 0);
    }

    static void setRole(int role, int behaviour)
    {
        device()->SetFailOverRole(role);
        device()->SetFailOverBehavior(behaviour);
    }
    static void setBackupByte(uint8_t d, uint8_t value)
    {
        tagSSFobOrNobOutputPortBackup b;
        b.backup = value;
        port(d)->SetOutputPortBackup(b);
    }
    // Adds a cabinet to a flat port. The id comes from the current count, 0x5000 then 0x5001,
    // which stays unique as long as cabinets are removed only all at once. A failed ASSERT_TRUE
    // ends this helper, not the calling test.
    static void cabinet(int flat, int x, int y, int layoutIndex, int w = 200, int h = 100)
    {
        SCabinetInfo c;
        c.id.data1 = static_cast<uint32_t>(0x5000 + device()->GetCabinetCount());
        c.iPortIndex = flat;
        c.position = {x, y};
        c.size = {w, h};
        c.iStringIndex = layoutIndex;
        ASSERT_TRUE(device()->AddNewCabinet(c));
    }
    static std::vector<uint8_t> allPorts() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48, 49, 50, 51}; }
};

// ---- Pairs, backup and prohibit bytes ----

TEST_F(NetportTranslator, PairsOfTheDeviceModel)
{
    // 1234 marks the output value as unwritten: a call that finds no partner returns 0 and leaves
    // it alone.
    uint16_t other = 1234;
    EXPECT_EQ(trans()->GetBackupPort(0, other), 1);
    EXPECT_EQ(other, 1);
    other = 1234;
    EXPECT_EQ(trans()->GetBackupPort(2, other), 0);
    EXPECT_EQ(other, 1234);
    EXPECT_EQ(trans()->GetBackupPort(1, other), 0);  // a backup has no backup
    EXPECT_EQ(trans()->GetMainPort(1, other), 1);
    EXPECT_EQ(other, 0);
    other = 1234;
    EXPECT_EQ(trans()->GetMainPort(0, other), 0);
    EXPECT_EQ(other, 1234);
    EXPECT_TRUE(trans()->IsMainPort(0));
    EXPECT_FALSE(trans()->IsMainPort(1));
}

TEST_F(NetportTranslator, BackupAndProhibitBytesFollowRoleAndBehaviour)
{
    struct Bytes {
        int prohibit;  // kUntouched: left as it was
        int backup;
    };
    struct Row {
        int role;
        int behaviour;
        Bytes main;    // flat 0, not a backup in the device model
        Bytes backup;  // flat 1, recorded backup of flat 0
        Bytes fibre;   // device port 8 of the type-135 board
    };
    const int u = kUntouched;
    // Role 2 marks each checked port as a backup and role 1 none; roles 0 and 3 keep the device
    // model's pair, so only flat 1 is marked. Under role 2 only behaviour 1 prohibits, under role
    // 1 only behaviour 2. Under role 0, behaviour 1 prohibits the backup and behaviour 2 the main,
    // while the fibre port stays open. Behaviour 3 and role 3 leave the prohibit byte unwritten,
    // except on the fibre port under role 0, which gets 0.
    const std::vector<Row> rows = {
        {2, 1, {1, 1}, {1, 1}, {1, 1}}, {2, 0, {0, 1}, {0, 1}, {0, 1}}, {2, 2, {0, 1}, {0, 1}, {0, 1}},
        {2, 3, {u, 1}, {u, 1}, {u, 1}}, {1, 0, {0, 0}, {0, 0}, {0, 0}}, {1, 1, {0, 0}, {0, 0}, {0, 0}},
        {1, 2, {1, 0}, {1, 0}, {1, 0}}, {1, 3, {u, 0}, {u, 0}, {u, 0}}, {0, 0, {0, 0}, {0, 1}, {0, 0}},
        {0, 1, {0, 0}, {1, 1}, {0, 0}}, {0, 2, {1, 0}, {0, 1}, {0, 0}}, {0, 3, {u, 0}, {u, 1}, {0, 0}},
        {3, 0, {u, 0}, {u, 1}, {u, 0}}, {3, 2, {u, 0}, {u, 1}, {u, 0}},
    };
    for (const Row& r : rows) {
        const std::string what = "role " + std::to_string(r.role) + " behaviour " + std::to_string(r.behaviour);
        // Each row starts from the same bytes; otherwise a value left by the row before could pass
        // for one written now.
        for (uint8_t d : allPorts()) {
            port(d)->SetProhibit(kUntouched);
            setBackupByte(d, d >= 48 ? 1 : 0);
        }
        setRole(r.role, r.behaviour);
        // The call is expected to return true when it changes a byte. Role 1 with behaviour 3
        // keeps the starting 7 and 0 on all three checked ports, so that row expects false.
        const auto differs = [u](const Bytes& b) { return b.prohibit != u || b.backup != 0; };
        EXPECT_EQ(trans()->CalcNetportBackup(), differs(r.main) || differs(r.backup) || differs(r.fibre)) << what;
        const std::vector<std::pair<uint8_t, Bytes>> expected = {{0, r.main}, {1, r.backup}, {8, r.fibre}};
        for (const auto& [d, want] : expected) {
            EXPECT_EQ(port(d)->GetProhibit(), want.prohibit) << what << ", port " << int(d);
            EXPECT_EQ(port(d)->GetBackup(), want.backup) << what << ", port " << int(d);
        }
        // The fixed backups of the type-135 board are left alone.
        EXPECT_EQ(port(48)->GetProhibit(), kUntouched) << what;
        EXPECT_EQ(port(48)->GetBackup(), 1) << what;
        EXPECT_FALSE(trans()->CalcNetportBackup()) << what << ", second run";
    }
}

TEST_F(NetportTranslator, SilencingTheMainsProhibitsExactlyThePortsNotMarkedAsBackups)
{
    setRole(0, 2);
    trans()->CalcNetportBackup();
    for (uint8_t d = 0; d < 8; ++d) {
        // Port 1's backup byte was clear before the call and yet it is the one left open, so its
        // pairing takes effect within the same run that prohibits the mains.
        EXPECT_EQ(port(d)->GetProhibit(), d == 1 ? 0 : 1) << int(d);
    }
    EXPECT_FALSE(trans()->CalcNetportBackup());
}

// ---- Net-port areas ----

TEST_F(NetportTranslator, AreaIsTheBoundingRectangleOfThePortsCabinets)
{
    cabinet(2, 100, 50, 0);
    cabinet(2, 300, 50, 1);
    port(3)->SetFobOrNobOutputPortArea(area(1, 2, 3, 4));
    uint16_t p = 2;
    EXPECT_TRUE(trans()->CalcNetportArea(p));
    // x runs from 100 to 300 + 200 = 500 and y from 50 to 150, hence width 400 and height 100.
    EXPECT_EQ(fields(port(2)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{100, 50, 400, 100, 0}));
    // Role 0 ends by clearing the ports without cabinets.
    EXPECT_EQ(fields(port(3)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(trans()->CalcNetportArea(p));

    setRole(1, 0);
    port(3)->SetFobOrNobOutputPortArea(area(1, 2, 3, 4));
    p = 3;
    EXPECT_TRUE(trans()->CalcNetportArea(p));
    EXPECT_EQ(fields(port(3)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(trans()->CalcNetportArea(p));
}

TEST_F(NetportTranslator, BackupAreasFollowTheirMainByBoardAndRole)
{
    cabinet(0, 10, 20, 0, 30, 40);
    cabinet(8, 100, 50, 0);
    setBackupByte(1, 1);
    for (int role : {0, 1, 2}) {
        const std::string what = "role " + std::to_string(role);
        setRole(role, 0);
        // Both backups get a stale value again in each round, so a result from the round before
        // cannot pass; under roles 1 and 2 port 1 has to keep it.
        port(1)->SetFobOrNobOutputPortArea(area(7, 7, 7, 7));
        port(48)->SetFobOrNobOutputPortArea(area(7, 7, 7, 7));
        EXPECT_TRUE(trans()->CalcNetportArea(CMiravoTrans::kAllPorts)) << what;
        // The fixed partner follows under every role.
        EXPECT_EQ(fields(port(48)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{100, 50, 200, 100, 0})) << what;
        // The device model's pair only under role 0.
        const std::vector<uint32_t> backup = role == 0 ? std::vector<uint32_t>{10, 20, 30, 40, 0}
                                                       : std::vector<uint32_t>{7, 7, 7, 7, 0};
        EXPECT_EQ(fields(port(1)->GetFobOrNobOutputPortArea()), backup) << what;
        EXPECT_FALSE(trans()->CalcNetportArea(CMiravoTrans::kAllPorts)) << what << ", second run";
    }
}

TEST_F(NetportTranslator, SetAreaAtTheOriginGoesToThePartner)
{
    setBackupByte(1, 1);
    trans()->setNetPortArea(0, 64, 32);
    EXPECT_EQ(fields(port(0)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 64, 32, 0}));
    EXPECT_EQ(fields(port(1)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 64, 32, 0}));
    // A fixed backup takes its main's area, not the one asked for.
    port(8)->SetFobOrNobOutputPortArea(area(5, 6, 7, 8));
    setBackupByte(8, 1);  // port 8 is then the backup of nothing: no main at -32
    trans()->setNetPortArea(8, 64, 32);
    // Port 8 has no main to copy from, so the size asked for replaces 5, 6, 7, 8.
    EXPECT_EQ(fields(port(8)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 64, 32, 0}));
    setBackupByte(8, 0);
    trans()->setNetPortArea(8, 16, 8);
    EXPECT_EQ(fields(port(48)->GetFobOrNobOutputPortArea()), (std::vector<uint32_t>{0, 0, 16, 8, 0}));
    trans()->setNetPortArea(200, 16, 8);  // no such port: nothing
}

// ---- Layout blocks ----
// Expected entries as python3 struct.pack('>5H', xStart, yStart, xEnd, yEnd, 0) gives them.
const std::string kFirst = "00 00 00 00 00 C8 00 64 00 00";   // (0, 0, 200, 100, 0)
// Coordinates count from the corner of the port's area, high byte first. A cabinet at (300, 50) on
// an area starting at (100, 50) begins at 200, 0x00C8, and ends at 400, 0x0190, with height 100,
// 0x0064.
const std::string kSecond = "00 C8 00 00 01 90 00 64 00 00";  // (200, 0, 400, 100, 0)
const std::string kThird = "01 90 00 00 02 58 00 64 00 00";   // (400, 0, 600, 100, 0)
const std::string kZero = "00 00 00 00 00 00 00 00 00 00";

TEST_F(NetportTranslator, LayoutBlockOfThreeCabinetsByRole)
{
    cabinet(2, 100, 50, 0);
    cabinet(2, 300, 50, 1);
    cabinet(2, 500, 50, 2);
    struct Case {
        int role;
        std::vector<std::string> entries;  // 0, 1, 2
    };
    // Role 2 turns the chain round: the last cabinet takes entry 0. Running it second also means
    // that the block differs from the one role 0 left, so a change has to be reported.
    for (const Case& c : std::vector<Case>{{0, {kFirst, kSecond, kThird}}, {2, {kThird, kSecond, kFirst}}}) {
        setRole(c.role, 0);
        const std::vector<uint16_t> changed = trans()->CalcCabinetLayout(2);
        EXPECT_NE(std::find(changed.begin(), changed.end(), 2), changed.end()) << c.role;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(entry(2, i), c.entries[i]) << "role " << c.role << ", entry " << i;
        }
        // The rest of the 128 entries repeat entry 0, so under role 2 they hold the third cabinet.
        for (size_t i = 3; i < 128; ++i) {
            ASSERT_EQ(entry(2, i), c.entries[0]) << "role " << c.role << ", entry " << i;
        }
        EXPECT_EQ(port(2)->getComplexLayout().cardCnt, 128);
        EXPECT_EQ(port(2)->GetAvailabRcvSize(), 3);
        EXPECT_TRUE(trans()->CalcCabinetLayout(2).empty()) << "second run, role " << c.role;
    }
}

TEST_F(NetportTranslator, LayoutGapsAndCabinetsOutsideTheChain)
{
    struct Case {
        const char* what;
        std::vector<int> indexes;
        int role;
        std::vector<std::string> entries;  // 0, 1, 2
        uint16_t available;
    };
    // The fill with entry 0 starts at the count of cabinets placed, not after the highest index.
    // Indexes 0 and 2 place two, so the fill begins at entry 2 and replaces the second cabinet
    // there. Reversed, a chain of two puts index i at 1 - i: index 0 goes to entry 1, index 2
    // would go to -1 and is not placed, so the count is 1 and the fill starts there. An index of
    // -1 places nothing.
    const std::vector<Case> cases = {
        {"indexes 0 and 2", {0, 2}, 0, {kFirst, kZero, kFirst}, 2},
        {"index -1", {-1}, 0, {kZero, kZero, kZero}, 0},
        {"index -1, reversed chain", {-1}, 2, {kZero, kZero, kZero}, 0},
        // Position 1 holds the first cabinet, then the fill from entry 0 covers it.
        {"index 2 of two, reversed chain", {0, 2}, 2, {kZero, kZero, kZero}, 1},
    };
    for (const Case& c : cases) {
        device()->DeleteAllCabinet(false);
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            cabinet(2, 100 + 200 * static_cast<int>(i), 50, c.indexes[i]);
        }
        setRole(c.role, 0);
        trans()->CalcCabinetLayout(2);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(entry(2, i), c.entries[i]) << c.what << ", entry " << i;
        }
        EXPECT_EQ(port(2)->GetAvailabRcvSize(), c.available) << c.what;
    }
}

TEST_F(NetportTranslator, LayoutOfAFixedPairIsReversedOnTheBackup)
{
    cabinet(8, 100, 50, 0);
    cabinet(8, 300, 50, 1);
    cabinet(8, 500, 50, 2);
    for (int role : {0, 1}) {
        setRole(role, 0);
        // Both blocks are emptied before each role, so that both ports have a change to report
        // even if the roles lead to the same entries.
        std::vector<uint8_t> zero(kComplexLayoutBytes, 0);
        port(8)->SetComplexLayout(kComplexLayoutCards, zero.data(), kComplexLayoutBytes);
        port(48)->SetComplexLayout(kComplexLayoutCards, zero.data(), kComplexLayoutBytes);
        const std::vector<uint16_t> changed = trans()->CalcCabinetLayout(CMiravoTrans::kAllPorts);
        EXPECT_EQ(changed, (std::vector<uint16_t>{8, 48})) << role;
        EXPECT_EQ(entry(48, 0), entry(8, 2)) << role;
        EXPECT_EQ(entry(48, 1), entry(8, 1)) << role;
        EXPECT_EQ(entry(48, 2), entry(8, 0)) << role;
        // The backup fills from its own entry 0, the third cabinet, not from the main's.
        EXPECT_EQ(entry(48, 3), entry(48, 0)) << role;
        EXPECT_EQ(entry(48, 127), entry(48, 0)) << role;
        EXPECT_EQ(port(48)->GetAvailabRcvSize(), 3) << role;
    }
}

TEST_F(NetportTranslator, ARederivedBackupBlockIsListedByTheBackupsIndex)
{
    cabinet(0, 100, 50, 0);
    cabinet(0, 300, 50, 1);
    trans()->CalcCabinetLayout(0);  // port 1's backup byte is clear: not derived yet
    EXPECT_EQ(entry(1, 0), kZero);
    setBackupByte(1, 1);
    // Once marked, port 1 can be asked for by itself. It has no cabinets, so its block is made
    // from port 0's, reversed, and only port 1 is listed.
    EXPECT_EQ(trans()->CalcCabinetLayout(1), (std::vector<uint16_t>{1}));
    EXPECT_EQ(entry(1, 0), kSecond);
    EXPECT_EQ(entry(1, 1), kFirst);
    EXPECT_TRUE(trans()->CalcCabinetLayout(CMiravoTrans::kAllPorts).empty());
}

TEST_F(NetportTranslator, SetLayoutGivesEveryCardOneRectangle)
{
    EXPECT_EQ(trans()->setCabinetLayout(2, 256, 128), (std::vector<uint16_t>{2}));
    for (size_t i = 0; i < 128; ++i) {
        ASSERT_EQ(entry(2, i), "00 00 00 00 01 00 00 80 00 00") << i;
    }
    EXPECT_EQ(port(2)->getComplexLayout().cardCnt, 128);
    // A fixed main takes its backup along, so 48 is written and listed as well.
    EXPECT_EQ(trans()->setCabinetLayout(8, 256, 128), (std::vector<uint16_t>{8, 48}));
    EXPECT_TRUE(trans()->setCabinetLayout(200, 256, 128).empty());
}

// ---- Clean-up ----

class PackCleanUp : public ::testing::Test {
protected:
    // The library holds a single pack, kBuiltIn, marked as built in. m_folder ends in a slash,
    // which lets the tests append names directly. The folder is emptied first, so left() reports
    // only what a test put there.
    void SetUp() override
    {
        TestHome::path();
        m_folder = CConfigure().GetParamPacksDirPath() + "/";
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        device()->DeleteAllCabinetLibPack();
        SCabinetLibPackInfo pack;
        pack.packId = SUUID(kBuiltIn);
        pack.bBuiltIn = true;
        device()->AddCabinetLibPackInfo(pack);
    }
    void TearDown() override
    {
        device()->DeleteAllCabinetLibPack();
        fs::remove_all(m_folder);
    }
    void touch(const std::string& name) { std::ofstream(m_folder + name) << name; }
    std::vector<std::string> left() const
    {
        std::vector<std::string> names;
        // Walks into subfolders and lists folders as well as files. The iteration order is
        // unspecified, hence the sort; expected lists have to be sorted the same way.
        for (const auto& e : fs::recursive_directory_iterator(m_folder)) {
            names.push_back(fs::relative(e.path(), m_folder).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Both ids are in groups of 8, 4, 4 and 16 digits, with no dash inside the last. File names
    // are made from this text, so its letter case counts.
    static constexpr const char* kBuiltIn = "0447F96E-6278-4F3B-909DDB9F345C0E8D";
    static constexpr const char* kOther = "11111111-2222-3333-4444555566667777";
    std::string m_folder;
};

TEST_F(PackCleanUp, PacksTheLibraryNoLongerListsGo)
{
    const std::string b = kBuiltIn;
    const std::string x = kOther;
    const std::string lower = "0447f96e-6278-4f3b-909ddb9f345c0e8d";  // the built-in id in lower case
    const std::vector<std::string> builtIn = {b + ".cbp", b + "_sub.scbp", b, b + "/CabinetPackage",
                                              b + "/CabinetPackage/a.rcvbp"};
    struct Case {
        const char* what;
        std::vector<std::string> files;  // a name ending in "/" is a folder
        std::vector<std::string> left;
    };
    // A pack that is not in the library loses its file, its _sub file and its folder with
    // contents. The ending decides: notes.cbp.txt stays, while a folder called notes.cbp goes. The
    // entries .cbp and ..cbp stay and take nothing else with them. Letter case counts, so the
    // lower-case copy of the built-in id goes.
    const std::vector<Case> cases = {
        {"another pack and notes.cbp.txt",
         {b + ".cbp", x + ".cbp", x + "_sub.scbp", x + "/", x + "/a.rcvbp", "notes.cbp.txt", "notes.cbp/"},
         {b + ".cbp", "notes.cbp.txt"}},
        {"an entry .cbp", {b + ".cbp", b + "_sub.scbp", b + "/", b + "/CabinetPackage/", b + "/CabinetPackage/a.rcvbp",
                           ".cbp"},
         {".cbp", b + ".cbp", b + "_sub.scbp", b, b + "/CabinetPackage", b + "/CabinetPackage/a.rcvbp"}},
        {"an entry ..cbp", {b + ".cbp", b + "_sub.scbp", b + "/", b + "/CabinetPackage/", b + "/CabinetPackage/a.rcvbp",
                            "..cbp"},
         {"..cbp", b + ".cbp", b + "_sub.scbp", b, b + "/CabinetPackage", b + "/CabinetPackage/a.rcvbp"}},
        {"a lower-case id", {b + ".cbp", lower + ".cbp", lower + "/"}, {b + ".cbp"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // A folder has to come before the files in it, because opening a stream creates no
        // folders.
        for (const std::string& name : c.files) {
            if (name.back() == '/') {
                fs::create_directories(m_folder + name);
            } else {
                touch(name);
            }
        }
        LogCapture log;
        trans()->DeleteAllPackParams();
        std::vector<std::string> want = c.left;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left(), want) << c.what;
        EXPECT_EQ(log.count("-----------------DeleteAllPackParams end"), 1U) << c.what;
    }
}

TEST_F(PackCleanUp, AnEmptyFolderEndsAtOnce)
{
    LogCapture log;
    trans()->DeleteAllPackParams();
    // The closing log line is missing when the call returns early, as it does for the empty folder
    // SetUp has just made.
    EXPECT_EQ(log.count("DeleteAllPackParams end"), 0U);
}

TEST(ProjectCleanUp, NoProjectsFolderIsLeft)
{
    TestHome::path();
    const std::string folder = CConfigure().getProjectParamDirPath();
    // A file inside means that the folder has to be removed with its contents. The stream creates
    // no folder, so the folder must exist at this point.
    std::ofstream(folder + "/a.prjz") << "x";
    CMiravoTrans::DeleteAllProjects();
    EXPECT_FALSE(fs::exists(folder));
    CMiravoTrans::DeleteAllProjects();  // also when there was none
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace

}  // namespace netport_translator_test
