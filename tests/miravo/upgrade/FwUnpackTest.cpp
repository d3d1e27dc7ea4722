// The firmware package reader on a fixture chassis: python3-built packages,
// the task-progress reports decoded by protoc, the blocks kept and the
// program list of the upgrade dialogue after each reading.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "UpgradeFixture.h"
#include "core/LogCapture.h"
#include "miravo/CActivePushToHostThread.h"
#include "miravo/CMiravoBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/SyncAnswer.h"
#include "miravo/miravoToHost.h"
#include "upgrade/CKestinFwUnpack.h"
#include "vprotocal/protobuf/PrcStatuSet.pb.h"

namespace {

using namespace upgradefixture;

// status, percent, the four additional values
using Report = std::tuple<int, int, int, int, int, int>;
// main version, program index
using Program = std::pair<int, int>;

Report plain(int status, int percent) { return {status, percent, 0, 1, 0, 0}; }

const std::vector<Report> kGood = {plain(0, 20), plain(0, 30), plain(0, 40), plain(0, 50),
                                   plain(0, 60), plain(0, 60), plain(3, 100)};

// Blocks for the fixture input board (type 16, chip type code 1, PCB 5).
std::string block(int index, int main = 1, int length = 600, const std::string& more = "")
{
    return "{\"board\":16,\"code\":1,\"pcb\":5,\"index\":" + std::to_string(index) + ",\"main\":" +
           std::to_string(main) + ",\"length\":" + std::to_string(length) + more + "}";
}
std::string package(const std::string& blocks, const std::string& more = "")
{
    return "{\"blocks\":[" + blocks + "]" + more + "}";
}

class FwUnpack : public testing::Test {
protected:
    static void SetUpTestSuite() { applyFixtureChassis(); }
    void SetUp() override
    {
        helper = CMiravoBase::getInstance()->getHelper();
        ASSERT_NE(helper, nullptr);
        helper->SetPushThread(&push);
        push.SetExit();
        (void)push.getPushFrames();
    }
    void TearDown() override { helper->SetPushThread(nullptr); }

    CKestinFwUnpack& reader() { return *helper->GetFwUnpack(); }

    std::vector<Report> reports()
    {
        std::vector<Report> out;
        for (const SPushToHostFrame& frame : push.getPushFrames()) {
            EXPECT_EQ(frame.id, miravoToHost::kTaskProgress);
            auto f = decodeResponse("CTaskProgress", std::string(frame.data.begin(), frame.data.end()));
            EXPECT_EQ(f["task_type"], 1);
            out.emplace_back(f["cur_status"], f["cur_progress"], f["add_param_1"], f["add_param_2"],
                             f["add_param_3"], f["add_param_4"]);
        }
        return out;
    }

    // The programs the upgrade dialogue lists (2, 9, 1).
    std::vector<Program> listed()
    {
        const auto answers = syncanswer::dispatch(2, 9, 1, 0x33, "");
        std::vector<Program> out;
        if (answers.size() != 1) {
            ADD_FAILURE() << "one answer expected";
            return out;
        }
        const std::string payload(reinterpret_cast<const char*>(answers[0]->data) + 18,
                                  static_cast<size_t>(answers[0]->bufferSize) - 19);
        if (payload == std::string(20, '\0')) {
            return out;  // the answer of an empty list
        }
        PrcStatuSet::CAskForUpgradePackAns answer;
        EXPECT_TRUE(answer.ParseFromString(payload));
        for (const auto& p : answer.program_infos()) {
            EXPECT_EQ(p.board_type(), kInputType);
            out.emplace_back(p.main_version(), p.program_index());
        }
        return out;
    }

    CActivePushToHostThread push;
    CMiravoHelper* helper = nullptr;
};

TEST_F(FwUnpack, ChecksAndTheirReports)
{
    const Report pcb{10, 100, kInputType, 1, 0, kInputPcb};
    struct SCase {
        const char* name;
        std::string spec;
        bool send;
        std::vector<Report> reports;
        const char* log;
    };
    const SCase cases[] = {
        {"header only", package(""), true, kGood, "bSend = true, pushParamHost(e_file_ok)"},
        {"header only, quiet", package(""), false, {}, "bSend = false, pushParamHost(e_file_ok)"},
        {"3 bytes", "{\"raw\":\"010203\"}", true,
         {plain(0, 20), plain(0, 30), plain(0, 40), plain(11, 100), plain(11, 100)},
         "File is too small to read 4 bytes."},
        {"another processor", package("", ",\"product\":11"), true,
         {plain(0, 20), plain(0, 30), plain(0, 40), plain(0, 50), plain(7, 100)},
         "Upgrade file not for this type of processor 11"},
        {"wrong trailer", package("", ",\"trailer\":1"), true,
         {plain(0, 20), plain(0, 30), plain(0, 40), plain(11, 100), plain(11, 100)}, "CrcCheck failed, crc:1, culCrc:"},
        {"another PCB version", package(block(0, 1, 600, ",\"pcb\":7")), true,
         {plain(0, 20), plain(0, 30), plain(0, 40), plain(0, 50), plain(0, 60), pcb},
         "parseFwFileProgramType pcb error,boardType = 16,slot = 3,chipIndex = 0,packPackVersion = 7,pcbVersion = 5"},
        {"another PCB version, quiet", package(block(0, 1, 600, ",\"pcb\":7")), false, {pcb}, "pcb error"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writePackage("check.fw", c.spec);
        LogCapture log;
        reader().unpackFw(path, c.send);
        EXPECT_EQ(reports(), c.reports);
        EXPECT_EQ(log.count(c.log), 1u) << c.log;
        std::map<tagSChipType, std::vector<tagSFirmwarePack*>> programs;
        reader().getProgramInfos(programs);
        EXPECT_TRUE(programs.empty());
        EXPECT_TRUE(listed().empty());
    }
}

TEST_F(FwUnpack, BlocksKeptAndListed)
{
    struct SCase {
        const char* name;
        std::string spec;
        std::vector<Program> listed;
        std::function<void(CKestinFwUnpack&)> check;
    };
    auto dataOf = [](CKestinFwUnpack& r, uint8_t index) {
        std::map<tagSChipType, std::vector<tagSFirmwarePack*>> programs;
        r.getProgramInfos(programs);
        std::vector<int> firsts;
        for (const tagSFirmwarePack* p : programs[{kInputType, 1, index}]) {
            firsts.push_back(p->data[0]);
            EXPECT_EQ(p->data[p->programLength - 1], p->data[0]);
        }
        return firsts;
    };
    const SCase cases[] = {
        {"introduction, then a block", package("{\"intro\":600}," + block(0, 4)), {{4, 0}},
         [](CKestinFwUnpack& r) {
             ASSERT_EQ(r.introduceData().size(), 600u);
             EXPECT_EQ(r.introduceData()[255], 255);
             EXPECT_EQ(r.introduceHeader()[5], 2);
             EXPECT_EQ(r.fileHeader()[0x15], 12);
         }},
        {"two blocks for one chip", package(block(0, 2, 600, ",\"fill\":1") + "," + block(0, 3, 700, ",\"fill\":2")),
         {{2, 0}, {3, 0}}, [&](CKestinFwUnpack& r) { EXPECT_EQ(dataOf(r, 0), (std::vector<int>{1, 2})); }},
        {"a block no board has, then chip 1",
         package("{\"board\":99,\"code\":1,\"pcb\":5,\"length\":600}," + block(1, 5)), {{5, 1}},
         [&](CKestinFwUnpack& r) { EXPECT_EQ(dataOf(r, 1).size(), 1u); }},
        {"a block cut short", package(block(0, 6) + "," + block(1, 7, 600, ",\"declared\":5000")), {{6, 0}},
         [&](CKestinFwUnpack& r) { EXPECT_TRUE(dataOf(r, 1).empty()); }},
        {"a second package replaces the first", package(block(1, 8)), {{8, 1}},
         [&](CKestinFwUnpack& r) { EXPECT_TRUE(dataOf(r, 0).empty()); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        reader().unpackFw(writePackage("blocks.fw", c.spec), true);
        EXPECT_EQ(reports(), kGood);
        EXPECT_EQ(listed(), c.listed);
        c.check(reader());
    }
}

// A data block shorter than a block header ends the scan after it; a board
// whose chips all have a block takes no further block.
TEST_F(FwUnpack, ScanStops)
{
    struct SCase {
        const char* name;
        std::string spec;
        std::vector<Program> listed;
    };
    const SCase cases[] = {
        {"short data ends the scan", package(block(0, 1, 100) + "," + block(1, 2)), {{1, 0}}},
        {"a complete board takes no more", package(block(0, 1) + "," + block(1, 2) + "," + block(0, 3)),
         {{1, 0}, {2, 1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        reader().unpackFw(writePackage("scan.fw", c.spec), false);
        EXPECT_EQ(listed(), c.listed);
    }
}

TEST_F(FwUnpack, OtherKindsAreTakenUnread)
{
    struct SCase {
        const char* name;
        std::vector<Report> reports;
        const char* log;
    };
    const SCase cases[] = {
        {"front.bmp", {plain(0, 20), plain(0, 30), plain(4, 100)}, "parseBmpFileBuffer"},
        {"font.bin", {plain(0, 20), plain(0, 30), plain(4, 100)}, "parseBinFileBuffer"},
        {"update.zip", {plain(0, 20), plain(0, 30), plain(4, 100)}, "parseRkImgFileBuffer"},
        {"missing.FW", {}, "not an upgrade file kind, nothing read"},
        {"none", {}, "not an upgrade file kind, nothing read"},
        {"missing.fw", {plain(0, 20), plain(0, 30), plain(0, 40), plain(11, 100), plain(11, 100)},
         "Failed to open file."},
    };
    reader().unpackFw(writePackage("keep.fw", package(block(0, 9))), false);
    ASSERT_EQ(listed().size(), 1u);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        reader().unpackFw((workDir() / c.name).string(), true);
        EXPECT_EQ(reports(), c.reports);
        EXPECT_EQ(log.count(c.log), 1u);
        EXPECT_TRUE(listed().empty()) << "the earlier package's blocks are released first";
    }
}

}  // namespace
