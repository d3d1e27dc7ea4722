#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/EventWait.h"
#include "service/CenterManager.h"
#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "device/CDeviceBase.h"
#include "hardware/CBasicData.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/RecordBuilder.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/SyncAnswer.h"
#include "miravo/miravoToHost.h"
#include "platform/FpgaLink.h"
#include "storage/CMiravoAuxiliary.h"
#include "upgrade/CKestinFwUnpack.h"
#include "service/UpgradeManager.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using Report = std::pair<int, int>;  // status, percent

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package reader that holds fixture blocks instead of reading a package.
class CFixtureFwUnpack : public CKestinFwUnpack {
public:
    void add(const tagSFirmwarePack& block)
    {
        m_blocks.push_back(block);
        m_programs[{block.boardType, block.chipType, block.chipIndex}].push_back(&m_blocks.back());
    }
    void unpackFw(const std::string&, bool) override { ++unpacked; }
    int unpacked = 0;

private:
    std::list<tagSFirmwarePack> m_blocks;
};

class UpgradeRequests : public testing::Test {
protected:
    void SetUp() override
    {
        TestHome::path();
        // The requests reach the upgrade manager the registry publishes.
        CCenterManager::getInstance();
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        helper->SetPushThread(&push);
        push.SetExit();
        (void)push.getPushFrames();
    }
    void TearDown() override
    {
        helper->StopPrcUpgrades();
        helper->SetFwUnpack(std::make_unique<CKestinFwUnpack>());
        helper->getDeviceBase()->SetProcessorType(PROCESSOR::ProcType_Kestin);
        helper->SetPushThread(nullptr);
    }

    std::string path(int kind) { return CMiravoAuxiliary().GetUpgradeFilePath(helper->GetPrcUUID(), kind); }

    // The upload's reports until count have come (or the time-out has passed).
    std::vector<Report> reportsUntilEnd(size_t count)
    {
        std::vector<Report> out;
        const auto end = std::chrono::steady_clock::now() + eventwait::kTimeout;
        while (std::chrono::steady_clock::now() < end) {
            for (const SPushToHostFrame& frame : push.getPushFrames()) {
                EXPECT_EQ(frame.id, miravoToHost::kTaskProgress);
                ResponseFrame::CTaskProgress progress;
                EXPECT_TRUE(progress.ParseFromArray(frame.data.data(), static_cast<int>(frame.data.size())));
                EXPECT_EQ(progress.task_type(), 1);
                out.emplace_back(progress.cur_status(), progress.cur_progress());
            }
            if (out.size() >= count) {
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return out;
    }

    std::vector<FrameWrapperPtr> request(uint8_t grand, const std::string& payload, uint16_t serial = 0x31)
    {
        return syncanswer::dispatch(2, 9, grand, serial, payload);
    }
    static ResponseFrame::CSyncResponse sync(const std::vector<FrameWrapperPtr>& answers)
    {
        ResponseFrame::CSyncResponse out;
        EXPECT_EQ(answers.size(), 1u);
        if (!answers.empty()) {
            EXPECT_TRUE(out.ParseFromArray(answers[0]->data + 18, static_cast<int>(answers[0]->bufferSize) - 19));
        }
        return out;
    }
    static std::string data(const std::vector<FrameWrapperPtr>& answers)
    {
        EXPECT_EQ(answers.size(), 1u);
        if (answers.empty()) {
            return {};
        }
        return std::string(reinterpret_cast<const char*>(answers[0]->data) + 18,
                           static_cast<size_t>(answers[0]->bufferSize) - 19);
    }
    static std::string upload(int kind, std::vector<std::string> files)
    {
        PrcStatuSet::CPrcUpgrade m;
        m.set_file_type(kind);
        for (const std::string& f : files) {
            m.add_file_datas(f);
        }
        return m.SerializeAsString();
    }
    static std::string piece(int index, int kind, const char* bytes)
    {
        PrcStatuSet::CPartImportUpgradeFile m;
        m.set_pack_index(index);
        m.set_file_type(kind);
        if (bytes != nullptr) {
            m.add_file_datas(bytes);
        }
        return m.SerializeAsString();
    }

    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
};

TEST_F(UpgradeRequests, UploadOfEachKindAndItsReports)
{
    struct SCase {
        int kind;
        int processorType;
        std::string bytes;
        std::vector<Report> reports;
        bool stored;
    };
    // Counting bytes, and a package of only its header with its CRC-32.
    std::string counting(1024, '\0');
    for (size_t i = 0; i < counting.size(); ++i) {
        counting[i] = static_cast<char>(i);
    }
    std::string header(304, '\0');
    header[0x15] = 0x0C;
    const uint32_t crc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size())));
    std::string package = header;
    for (int i = 0; i < 4; ++i) {
        package.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    }
    const std::vector<Report> uploaded = {{0, 0}, {0, 5}, {0, 10}, {0, 15}, {0, 20}, {0, 30}};
    auto then = [&](std::vector<Report> more) {
        std::vector<Report> out = uploaded;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    const SCase cases[] = {
        {2, 12, counting, then({{4, 100}}), true},
        {0, 12, package, then({{0, 40}, {0, 50}, {0, 60}, {0, 60}, {3, 100}}), true},
        {0, 12, counting, then({{0, 40}, {11, 100}, {11, 100}}), true},
        {7, 12, counting, {{0, 0}, {0, 5}, {5, 100}}, false},
        {1, 22, counting, {{0, 0}, {0, 5}, {0, 10}, {7, 100}}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        helper->getDeviceBase()->SetProcessorType(static_cast<PROCESSOR::ProcType>(c.processorType));
        if (c.stored) {
            fs::create_directories(fs::path(path(c.kind)).parent_path());
            std::ofstream(path(c.kind)) << "an older, longer file of the kind";
        }
        EXPECT_EQ(sync(request(0, upload(c.kind, {c.bytes}))).op_result(), 1);
        EXPECT_EQ(reportsUntilEnd(c.reports.size()), c.reports);
        helper->StopPrcUpgrades();
        if (c.stored) {
            EXPECT_EQ(readFile(path(c.kind)), c.bytes);
        }
    }
    EXPECT_EQ(CCenterManager::getInstance()->getUpgradeManager()->getUpgradeType(), 1);
}

TEST_F(UpgradeRequests, UploadWithoutExactlyOneElementStartsNothing)
{
    fs::remove(path(3));
    EXPECT_EQ(sync(request(0, upload(3, {}))).op_result(), 1);
    EXPECT_EQ(sync(request(0, upload(3, {"a", "b"}))).op_result(), 1);
    helper->StopPrcUpgrades();
    EXPECT_FALSE(fs::exists(path(3)));
    EXPECT_TRUE(push.getPushFrames().empty());
}

// A stop in the pause ends the upload there; the helper's destructor does
// the same, so no upload outlives it.
TEST_F(UpgradeRequests, StopWakesThePause)
{
    fs::remove(path(3));
    EXPECT_EQ(sync(request(0, upload(3, {"image"}))).op_result(), 1);
    helper->StopPrcUpgrades();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(path(3)));
    EXPECT_TRUE(push.getPushFrames().empty());
    {
        CMiravoHelper own;
        own.SetPushThread(&push);
        own.StartPrcUpgrade(3, {'x'});
    }
    EXPECT_FALSE(fs::exists(path(3)));
    EXPECT_TRUE(push.getPushFrames().empty());
}

// A piece that arrives while an upload of the kind is under way waits for
// it, so it lands after the upload's bytes.
TEST_F(UpgradeRequests, PieceWaitsForTheRunningUpload)
{
    helper->StartPrcUpgrade(1, {'U', 'P'});
    ASSERT_TRUE(eventwait::until([this] { return !push.getPushFrames().empty(); }));
    EXPECT_TRUE(helper->PartImportUpgradeFile(0, 1, 1, "+", 1));
    EXPECT_EQ(readFile(path(1)), "UP+");
}

TEST_F(UpgradeRequests, PiecesAppendAndRestart)
{
    struct SStep {
        int index;
        int kind;
        const char* bytes;
        int answer;
        const char* file;
    };
    fs::remove(path(0));
    const SStep steps[] = {
        {3, 0, "x", 1, "x"},       // a first piece of index 3 appends to whatever is there
        {0, 0, "abc", 1, "abc"},   // index 0 starts the file anew
        {1, 0, "de", 1, "abcde"},  // later indexes append
        {0, 0, "", 1, ""},         // an empty piece 0 leaves an empty file
        {2, 0, "fg", 1, "fg"},
        {0, 0, nullptr, 0, "fg"},  // no element: refused, nothing touched
        {0, 9, "zz", 0, "fg"},     // no file of that kind
    };
    for (const SStep& s : steps) {
        SCOPED_TRACE(std::to_string(s.index) + "/" + std::to_string(s.kind));
        const auto answers = request(5, piece(s.index, s.kind, s.bytes), 0x35);
        EXPECT_EQ(sync(answers).op_result(), s.answer);
        EXPECT_EQ(sync(answers).original_op_grandframe(), 5);
        EXPECT_EQ(readFile(path(0)), s.file);
    }
}

// Lengths travel as 32-bit signed numbers: a piece may not grow the file to 2 GiB.
TEST_F(UpgradeRequests, PieceThatWouldReachTwoGibibytes)
{
    const std::string file = path(2);
    fs::create_directories(fs::path(file).parent_path());
    { std::ofstream(file) << ""; }
    fs::resize_file(file, 2147483646);  // sparse
    EXPECT_TRUE(helper->PartImportUpgradeFile(0, 1, 2, "a", 1));
    EXPECT_EQ(fs::file_size(file), 2147483647u);
    EXPECT_FALSE(helper->PartImportUpgradeFile(0, 1, 2, "b", 1));
    EXPECT_EQ(fs::file_size(file), 2147483647u) << "the refused piece leaves the file as it was";
    fs::remove(file);
}

// Boards: the back board (slot 241) with chip 0.
void plugBackBoard()
{
    RecordBuilder back(622, 241, 241);
    tagSBoardInfo info = back.view();
    tagSBoardHotPlug plug;
    CDeviceSimulator::getInstance()->updateSubBoardSimulator(&info, plug);
}

TEST_F(UpgradeRequests, ProgramsFromFixtureBlocks)
{
    EXPECT_EQ(data(request(1, "", 0x33)), std::string(20, '\0')) << "before any package";
    plugBackBoard();
    auto reader = std::make_unique<CFixtureFwUnpack>();
    tagSFirmwarePack fits;
    fits.boardType = 241;
    fits.chipType = 1;
    fits.chipIndex = 0;
    fits.programLength = 100;
    fits.mainVersion = 3;
    fits.subVersion = 4;
    fits.svnVersion = 5678;
    fits.PCBHVersion = 1;
    reader->add(fits);
    tagSFirmwarePack empty = fits;
    empty.programLength = 0;
    reader->add(empty);
    tagSFirmwarePack absent = fits;
    absent.boardType = 99;
    reader->add(absent);
    tagSFirmwarePack otherChip = fits;
    otherChip.chipIndex = 4;
    reader->add(otherChip);
    helper->SetFwUnpack(std::move(reader));
    LogCapture log;
    PrcStatuSet::CAskForUpgradePackAns answer;
    ASSERT_TRUE(answer.ParseFromString(data(request(1, "", 0x33))));
    ASSERT_EQ(answer.program_infos_size(), 1);
    const auto& p = answer.program_infos(0);
    EXPECT_EQ(p.board_type(), 241);
    EXPECT_EQ(p.program_type(), 1);
    EXPECT_EQ(p.program_index(), 0);
    EXPECT_EQ(p.main_version(), 3);
    EXPECT_EQ(p.sub_version(), 4);
    EXPECT_EQ(p.svn_version(), 5678);
    EXPECT_EQ(p.pcb_version(), "027");
    EXPECT_EQ(log.count("GetPrcUpgradePrograms pSbs == NULL boardType = 99"), 1u);
    helper->getDeviceBase()->SetProcessorType(PROCESSOR::ProcType_Norvel);
    EXPECT_EQ(data(request(1, "", 0x33)), std::string(20, '\0')) << "only processor type 12 lists programs";
}

TEST_F(UpgradeRequests, ProgressOfPresentBoardsThenEmpty)
{
    plugBackBoard();
    CBasicData* basic = CDeviceSimulator::m_helper.getBasicData();
    basic->setUpgradeStatus(241, {241, 0, 1, 0, 40, 2});
    basic->setUpgradeStatus(241, {241, 0, 1, 0, 100, 4});
    basic->setUpgradeStatus(5, {7, 0, 1, 0, 50, 2});  // no board in slot 5
    PrcStatuSet::CAnswerForUpgradeProcess answer;
    ASSERT_TRUE(answer.ParseFromString(data(request(4, "", 0x34))));
    ASSERT_EQ(answer.upgrade_targets_size(), 1);
    const auto& t = answer.upgrade_targets(0);
    EXPECT_EQ(t.slot_number(), 241);
    EXPECT_EQ(t.board_type(), 241);
    EXPECT_EQ(t.program_type(), 1);
    EXPECT_EQ(t.cur_progress(), 100);
    EXPECT_EQ(t.cur_status(), 4);
    EXPECT_TRUE(basic->getUpgrade().empty()) << "the absent board's record is cleared too";
    EXPECT_EQ(data(request(4, "", 0x34)), std::string(20, '\0'));
}

// The selection hands the stored file of the last kind and its targets to
// the upgrade manager, which upgrades by the kind it was told; no answer.
TEST_F(UpgradeRequests, SelectHandsTheLastKindAndTargetsOnWithoutAnswer)
{
    EXPECT_EQ(helper->PartImportUpgradeFile(0, 0, 2, "logo", 4), true);
    PrcStatuSet::CPrcUpgradeSelect select;
    auto* item = select.add_select_items();
    item->set_slot_number(7);
    item->set_board_type(6);
    item->set_board_index(1);
    item->set_program_type(1);
    item->set_program_index(2);
    select.add_select_items()->set_slot_number(8);
    CUpgradeManager* manager = CCenterManager::getInstance()->getUpgradeManager();
    struct SCase {
        int kind;
        std::vector<std::string> lines;
        bool runs;
    };
    const SCase cases[] = {
        {2, {"CUpgradeManager upgradeLogo " + path(2)}, true},
        {0,
         {"upgradeFw subBoardSim is nullptr,slot:7  board_type:6", "upgradeFw subBoardSim is nullptr,slot:8  board_type:0",
          "CUpgradeManager create upgrade all failed"},
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        manager->setUpgradeType(c.kind);
        LogCapture log;
        EXPECT_TRUE(request(2, select.SerializeAsString(), 0x32).empty());
        for (const std::string& line : c.lines) {
            EXPECT_EQ(log.count(line), 1u) << line;
        }
        if (c.runs) {
            EXPECT_TRUE(eventwait::until([&] { return log.count("CUpgradeManager upgrade done") == 1; }));
        }
        EXPECT_FALSE(manager->isUpgrading());
    }
    manager->setUpgradeType(255);
}

// A selected font is written to the panel: its frames reach the front
// panel's line between the key lock and unlock.
TEST_F(UpgradeRequests, SelectedFontReachesThePanel)
{
    EXPECT_TRUE(helper->PartImportUpgradeFile(0, 0, 1, "font", 4));
    PrcStatuSet::CPrcUpgradeSelect select;
    select.add_select_items()->set_slot_number(0xF8);
    CUpgradeManager* manager = CCenterManager::getInstance()->getUpgradeManager();
    manager->setUpgradeType(1);
    platform::desktop::ClearFpgaLinkFrames();
    LogCapture log;
    EXPECT_TRUE(request(2, select.SerializeAsString(), 0x32).empty());
    EXPECT_EQ(log.count("CUpgradeManager upgradeFont " + path(1)), 1u);
    ASSERT_TRUE(eventwait::until([&] { return log.count("CUpgradeManager upgrade done") == 1; }));
    const std::vector<uint8_t> lock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
    const std::vector<uint8_t> unlock = {0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<std::vector<uint8_t>> frames;
    ASSERT_TRUE(eventwait::until([&] {
        frames.clear();
        for (const auto& f : platform::desktop::FpgaLinkFrames()) {
            if (f.link == platform::EFpgaLink::FrontPanel) {
                frames.push_back(f.bytes);
            }
        }
        return !frames.empty() && frames.back() == unlock;
    }));
    ASSERT_GE(frames.size(), 3u) << "the key frames and the flash steps between them";
    EXPECT_EQ(frames.front(), lock);
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        ASSERT_GE(frames[i].size(), 2u);
        EXPECT_EQ(frames[i][0] | (frames[i][1] << 8), 0x0006) << "a front-panel flash frame";
    }
    manager->setUpgradeType(255);
}

TEST_F(UpgradeRequests, OtherGrandFrames)
{
    EXPECT_EQ(sync(request(3, "\x08\x01")).op_result(), 1);
    EXPECT_EQ(sync(request(6, "")).op_result(), 0);
    EXPECT_EQ(sync(request(0xFF, "")).op_result(), 0);
    CMiravoBase* base = CMiravoBase::getInstance();
    std::vector<char> pack(16, 0);
    pack[0] = 2;
    pack[1] = 9;
    pack[2] = 1;
    SPackData one{pack.data(), static_cast<int>(pack.size())};
    EXPECT_TRUE(base->preBufferReceived(&one, nullptr).empty()) << "never on the fast path";
}

}  // namespace
