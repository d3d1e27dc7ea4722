// The ARM main program job on the worker pool: archives written by python3's
// tarfile in a program block, staged below the board root, with its progress
// reports and results.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JobFixture.h"
#include "core/LogCapture.h"
#include "platform/Platform.h"
#include "platform/TarFixture.h"
#include "storage/StorageTestSupport.h"
#include "upgrade/jobs/RKMainFwUpgrade.h"

namespace {

namespace fs = std::filesystem;
using namespace jobtest;

const SRkUpgradeProcessor kMainBoard{240, 240, 0, 3, 0};

// A program of size bytes whose last 64 are a version block; change edits
// the block after its sum was set.
std::string programHex(size_t size, std::function<void(Bytes&)> change = nullptr)
{
    Bytes bytes = pattern(size, 3);
    if (size >= 64) {
        uint8_t* block = bytes.data() + size - 64;
        const uint8_t head[] = {'A', 'R', 'M', ':', 0, 12, 1, 2, 1, 0};
        std::memcpy(block, head, sizeof(head));
        uint8_t sum = 0;
        for (int i = 0; i < 63; ++i) {
            sum = static_cast<uint8_t>(sum + block[i]);
        }
        block[63] = sum;
    }
    if (change) {
        change(bytes);
    }
    std::string hex;
    for (uint8_t b : bytes) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

std::string member(const std::string& name, const std::string& hex)
{
    return R"({"name": ")" + name + R"(", "hex": ")" + hex + R"("})";
}

std::string archiveSpec(const std::vector<std::string>& members)
{
    std::string spec = R"({"members": [)";
    for (size_t i = 0; i < members.size(); ++i) {
        spec += (i > 0 ? ", " : "") + members[i];
    }
    return spec + "]}";
}

const std::string kScript = R"({"name": "upgrade.sh", "text": "#!/bin/sh\n"})";

class ArmProgramUpgrade : public testing::Test {
protected:
    static void SetUpTestSuite() { startService(); }
    void SetUp() override
    {
        root = TestHome::path() / "arm-board";
        fs::remove_all(root);
        platform::desktop::SetBoardRoot(root.string());
    }
    void TearDown() override { platform::desktop::SetBoardRoot((TestHome::path() / "board").string()); }

    struct SRun {
        int result = -1;
        std::vector<int> percents;
        int finalStatus = -1;
    };
    // Runs a job over an archive of the members; the reports from the log.
    SRun run(const std::string& spec, LogCapture& log, std::vector<SRkUpgradeProcessor> targets = {kMainBoard},
             uint8_t boardType = 240)
    {
        const fs::path archive = TestHome::path() / "arm.tar.gz";
        tarfixture::writeArchive(archive.string(), spec);
        const std::string bytes = tarfixture::readFile(archive);
        data.assign(bytes.begin(), bytes.end());
        block = tagSFirmwarePack{};
        block.boardType = boardType;
        block.programType = 0xB0;
        block.programLength = static_cast<uint32_t>(data.size());
        block.data = data.data();
        auto job = std::make_shared<CRKMainFwUpgrade>(targets, &block, tagSInterface{}, &creator);
        int waits = 0;
        job->setSleep([&waits](std::chrono::microseconds d) {
            EXPECT_EQ(d, std::chrono::seconds(1));
            ++waits;
        });
        EXPECT_TRUE(runOnPool(job, creator));
        SRun out;
        out.result = job->getUpgradeResult();
        for (const std::string& line : log.lines()) {
            int percent = 0;
            int status = 0;
            if (std::sscanf(line.c_str(), "sendStatusMiravo percent%d, result%d", &percent, &status) == 2) {
                out.percents.push_back(percent);
                out.finalStatus = status;
            }
        }
        EXPECT_EQ(waits, out.percents.size() == 5 ? 3 : 0);
        return out;
    }
    bool staged(const char* what) const { return fs::exists(root / "data/local/videoProcessor" / what); }

    fs::path root;
    Bytes data;
    tagSFirmwarePack block;
    CJobCreator creator;
};

TEST_F(ArmProgramUpgrade, Table)
{
    struct SCase {
        const char* name;
        std::vector<std::string> members;
        int result;
        const char* line;
    };
    const std::string valid = member("program/main", programHex(200));
    const SCase cases[] = {
        {"script and one valid program", {kScript, valid}, 0, "CRKMainFwUpgrade upgrade succeed"},
        {"update.sh alone", {R"({"name": "update.sh", "text": "s"})"}, 0, "MainBoardProgram valid"},
        {"no script", {valid}, 2, "upgradeGzip : upgrade script not exists"},
        {"two program files", {kScript, valid, member("program/other", programHex(100))}, 2,
         "more than one file"},
        {"empty program folder", {kScript, R"({"name": "program", "kind": "dir"})"}, 0, "MainBoardProgram valid"},
        {"empty program", {kScript, member("program/main", "")}, 3,
         "CRKMainFwUpgrade::isBinValid file /data/local/videoProcessor/update/program/main fileLen = 0"},
        {"40 bytes", {kScript, member("program/main", programHex(40))}, 3, "holds no version block"},
        {"changed sum byte",
         {kScript, member("program/main", programHex(100, [](Bytes& b) { b[100 - 64 + 20] ^= 0x01; }))}, 3,
         "CheckMainBoardProgramValidity Failed checkSum = "},
        {"sender type 13",
         {kScript, member("program/main", programHex(100, [](Bytes& b) {
              b[100 - 64 + 5] = 13;
              b[99] = static_cast<uint8_t>(b[99] + 1);
          }))},
         3, "CheckMainBoardProgramValidity Failed VIDEO_PROCESSOR_TYPE = 12,pVerInfo->senderType = 13"},
        {"bad head", {kScript, member("program/main", programHex(100, [](Bytes& b) { b[36] = 'a'; }))}, 3,
         "CheckMainBoardProgramValidity Failed pVerInfo->ArmHead error"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const SRun r = run(archiveSpec(c.members), log);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.percents, (std::vector<int>{30, 60, 90, 98, 100}));
        EXPECT_EQ(r.finalStatus, c.result == 0 ? 4 : c.result == 2 ? 6 : 3);
        EXPECT_EQ(log.count(c.line), 1u);
        EXPECT_EQ(log.count("CRKMainFwUpgrade upgrade succeed"), c.result == 0 ? 1u : 0u);
        const bool checkFailed = c.result != 0 && std::string(c.line) != "upgradeGzip : upgrade script not exists";
        EXPECT_EQ(log.count("upgradeGzip : upgrade file not valid"), checkFailed ? 1u : 0u);
        EXPECT_EQ(staged("update.tar.gz"), c.result == 0) << "kept only when staged";
        EXPECT_EQ(staged("update"), c.result == 0) << "unpacked files kept only when staged";
    }
    LogCapture log;
    run(archiveSpec({kScript, valid}), log);
    const auto calls = platform::desktop::Calls();
    std::vector<std::string> shell;
    for (const auto& call : calls) {
        if (call.kind == "shell") {
            shell.push_back(call.args.at(0));
        }
    }
    ASSERT_GE(shell.size(), 2u);
    EXPECT_EQ(shell[shell.size() - 2],
              "cd /data/local/videoProcessor/ && tar zxvf update.tar.gz -C /data/local/videoProcessor/update");
    EXPECT_EQ(shell.back(), "sync");
    EXPECT_EQ(tarfixture::readFile(root / "data/local/videoProcessor/update/upgrade.sh"), "#!/bin/sh\n");
}

// What an earlier upgrade left never passes for the next archive.
TEST_F(ArmProgramUpgrade, StaleFilesDoNotPass)
{
    LogCapture first;
    ASSERT_EQ(run(archiveSpec({kScript, member("program/main", programHex(100))}), first).result, 0);
    LogCapture scriptless;
    EXPECT_EQ(run(archiveSpec({member("program/main", programHex(100))}), scriptless).result, 2);
    EXPECT_EQ(scriptless.count("upgradeGzip : upgrade script not exists"), 1u);

    ASSERT_EQ(run(archiveSpec({kScript, member("program/main", programHex(100))}), first).result, 0);
    LogCapture other;
    EXPECT_EQ(run(archiveSpec({kScript, member("program/new", programHex(100))}), other).result, 0)
        << "the earlier program is gone, so the folder holds one file";
    EXPECT_FALSE(staged("update/program/main"));
}

// Refused members write nothing anywhere, and the archive that held them
// fails the job.
TEST_F(ArmProgramUpgrade, MembersStayInTheUpdateFolder)
{
    LogCapture log;
    const SRun r = run(archiveSpec({kScript, member("../x", "01"), member("/abs", "02"), member("program/../../y", "03"),
                                    R"({"name": "lnk", "kind": "symlink", "link": "/etc"})",
                                    R"({"name": "hard", "kind": "hardlink", "link": "upgrade.sh"})",
                                    R"({"name": "dev", "kind": "chardev"})"}),
                       log);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(tarfixture::tree(root), (std::vector<std::string>{"data", "data/local", "data/local/videoProcessor"}));
    EXPECT_FALSE(fs::exists(TestHome::path() / "x"));
    EXPECT_FALSE(fs::exists("/abs"));
    EXPECT_EQ(log.count("refused"), 6u);
}

// A block for another board or a target list of other than one target ends
// at once with result 2 and the final report.
TEST_F(ArmProgramUpgrade, RefusedBlocksAndTargets)
{
    struct SCase {
        const char* name;
        std::vector<SRkUpgradeProcessor> targets;
        uint8_t boardType;
    };
    const SCase cases[] = {
        {"input board block", {kMainBoard}, 16},
        {"two targets", {kMainBoard, kMainBoard}, 240},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const SRun r = run(archiveSpec({kScript}), log, c.targets, c.boardType);
        EXPECT_EQ(r.result, 2);
        EXPECT_EQ(r.percents, std::vector<int>{100});
        EXPECT_EQ(r.finalStatus, 6);
        EXPECT_FALSE(staged("update.tar.gz"));
    }
    LogCapture log;
    EXPECT_EQ(run(archiveSpec({kScript}), log, {}, 240).result, 2);
    EXPECT_TRUE(log.count("sendStatusMiravo") == 0u) << "no target to report for";
}

TEST(ArmVersionBlock, NullAndShortBlocks)
{
    const uint8_t block[64] = {'A', 'R', 'M', ':'};
    EXPECT_FALSE(CRKMainFwUpgrade::CheckMainBoardProgramValidity(nullptr, 64));
    EXPECT_FALSE(CRKMainFwUpgrade::CheckMainBoardProgramValidity(block, 63));
}

// Each field of the block, changed alone with the sum kept right, fails
// with its own line.
TEST(ArmVersionBlock, EachFieldChecked)
{
    const struct {
        size_t at;
        const char* line;
    } fields[] = {
        {9, "PRODUCT_TYPE = 0,pVerInfo->deviceType= 7"},
        {8, "CHIP_IDX = 1,pVerInfo->chipSerialNumber= 7"},
        {7, "PROGRAM_TYPE = 2,pVerInfo->armProgramType= 7"},
        {6, "PCB_COMPATIBLE_SET_NUM = 1,pVerInfo->pcbCompatibleSetNum = 7"},
        {5, "VIDEO_PROCESSOR_TYPE = 12,pVerInfo->senderType = 7"},
    };
    uint8_t good[64] = {'A', 'R', 'M', ':', 0x55, 12, 1, 2, 1, 0};
    auto seal = [](uint8_t* b) {
        uint8_t sum = 0;
        for (int i = 0; i < 63; ++i) {
            sum = static_cast<uint8_t>(sum + b[i]);
        }
        b[63] = sum;
    };
    seal(good);
    EXPECT_TRUE(CRKMainFwUpgrade::CheckMainBoardProgramValidity(good, 64));
    for (const auto& f : fields) {
        SCOPED_TRACE(f.line);
        uint8_t b[64];
        std::memcpy(b, good, 64);
        b[f.at] = 7;
        seal(b);
        LogCapture log;
        EXPECT_FALSE(CRKMainFwUpgrade::CheckMainBoardProgramValidity(b, 64));
        EXPECT_EQ(log.count(f.line), 1u);
    }
}

}  // namespace

// An archive that does not unpack whole fails the job, however much of it
// came out, and leaves nothing staged.
TEST_F(ArmProgramUpgrade, RefusedOrPartialUnpackFails)
{
    // A script first, then incompressible bytes, the gzip stream cut in the middle.
    const fs::path whole = TestHome::path() / "whole.tar.gz";
    tarfixture::writeArchive(whole.string(), archiveSpec({kScript, member("payload.bin", programHex(40000))}));
    const std::string bytes = tarfixture::readFile(whole);
    std::string cutHex;
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        static const char digits[] = "0123456789abcdef";
        cutHex += digits[static_cast<uint8_t>(bytes[i]) >> 4];
        cutHex += digits[static_cast<uint8_t>(bytes[i]) & 15];
    }
    const struct {
        const char* name;
        std::string spec;
    } cases[] = {
        {"member past the unpack limit",
         archiveSpec({kScript, R"({"name": "payload.bin", "zeros": 2097152})"})},
        {"escaping member", archiveSpec({kScript, member("../escape", "00")})},
        {"link member", archiveSpec({kScript, R"({"name": "program/main", "kind": "symlink", "link": "/etc"})"})},
        {"corrupt gzip", R"({"raw": ")" + cutHex + R"("})"},
    };
    storage_test::CScopedEnv limit("BEXON_UNZIP_MAX_BYTES", "1048576");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const SRun r = run(c.spec, log);
        EXPECT_EQ(r.result, 2);
        EXPECT_EQ(r.percents, (std::vector<int>{30, 60, 90, 98, 100}));
        EXPECT_EQ(r.finalStatus, 6);
        EXPECT_EQ(log.count("CRKMainFwUpgrade archive /data/local/videoProcessor/update.tar.gz"
                            " did not unpack whole"),
                  1u);
        EXPECT_EQ(log.count("MainBoardProgram valid"), 0u);
        EXPECT_EQ(log.count("CRKMainFwUpgrade upgrade succeed"), 0u);
        EXPECT_EQ(tarfixture::tree(root), (std::vector<std::string>{"data", "data/local", "data/local/videoProcessor"}))
            << "nothing staged, nothing beside the update folder";
    }
}
