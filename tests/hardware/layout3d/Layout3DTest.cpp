/*
 * Runs the 3D layout calculation over tables of single and double 3D cases and compares the
 * results and the log lines with what each case expects. Two further tests leave the tables: one
 * drives the whole pass over several output groups at once, the other calls the later steps on a
 * group whose mode layer was cleared. The byte layout of the packed records is pinned on its own,
 * without the fixture. The last test dumps the results as JSON and hands them to a Python script,
 * so the offsets are also checked outside this program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "hardware/layout3d/Layout3DFixture.h"
#include "core/LogCapture.h"

namespace layout3d {
namespace {

void expectLogs(const SCase& c, const LogCapture& log)
{
    // The count must be exactly one, so a line logged twice fails as surely as a missing one.
    for (const std::string& line : c.logs) {
        EXPECT_EQ(log.count(line), 1u) << c.name << ": " << line;
    }
    for (const std::string& line : c.absentLogs) {
        EXPECT_EQ(log.count(line), 0u) << c.name << ": " << line;
    }
}

TEST_F(Layout3D, SingleThreeDCases)
{
    for (const SCase& c : single3DCases()) {
        // A capture for each case, in place before run(), so that expectLogs counts this case's
        // lines and not those of the cases before it.
        LogCapture log;
        expectCase(c, run(c));
        expectLogs(c, log);
    }
}

TEST_F(Layout3D, DoubleThreeDCases)
{
    for (const SCase& c : double3DCases()) {
        LogCapture log;
        expectCase(c, run(c));
        expectLogs(c, log);
    }
}

TEST_F(Layout3D, ThePassCoversEveryGroupAndTheBackgroundSurvivesAClear)
{
    const std::vector<SCase> singles = single3DCases();
    const std::vector<SCase> doubles = double3DCases();
    const SCase& single = singles.front();  // background 3840 x 4320
    const SCase& twice = doubles.front();   // background 3840 x 2160
    // With type 0 this copy goes through the same pass as its neighbours, but must keep its old
    // width and get no records.
    SCase off = single;
    off.type = 0;
    std::vector<std::shared_ptr<COutputGroup>> groups{groupOf(single), groupOf(off), groupOf(twice)};
    helper().m_outputGroups = groups;
    // The same groups go through both passes: with 1 they must fill, with 0 they must be emptied
    // again.
    helper().getBasicData()->Enable3DFrameRemapping(1);
    C3DDeal().Cal3DInfoTemp();
    expectCase(single, resultOf(*groups[0]));
    EXPECT_EQ(resultOf(*groups[1]).bw, kOldWidth);
    EXPECT_TRUE(resultOf(*groups[1]).records.empty());
    expectCase(twice, resultOf(*groups[2]));

    // Remapping off: the lists and the mode layer go, the backgrounds stay.
    helper().getBasicData()->Enable3DFrameRemapping(0);
    C3DDeal().Cal3DInfoTemp();
    for (const auto& group : groups) {
        const SResult r = resultOf(*group);
        EXPECT_EQ(r.modeLayer, 0);
        EXPECT_TRUE(r.records.empty());
        EXPECT_TRUE(r.offsets.empty());
        EXPECT_TRUE(r.clips.empty());
    }
    // These sizes come from the first pass. The second must leave them, so group 0 still has the
    // height 4320 and group 2 is still 3840 x 2160.
    EXPECT_EQ(resultOf(*groups[0]).bh, 4320);
    EXPECT_EQ(resultOf(*groups[2]).bw, 3840);
    EXPECT_EQ(resultOf(*groups[2]).bh, 2160);

    helper().m_outputGroups.clear();
    C3DDeal().Cal3DInfoTemp();  // no group: nothing to do
}

TEST_F(Layout3D, LaterStepsStoreNothingWithoutAModeLayer)
{
    SCase c = single3DCases().front();
    std::shared_ptr<COutputGroup> group = groupOf(c);
    // Clearing takes the mode layer away, the state in which each step below must return without
    // storing. The background has to stay at its old size even after ReCal3DBackground.
    group->Clear3DInfoTemp();
    C3DDeal deal;
    deal.CalLayerInfoWithRightEyeAndRightEyeOffset(group.get());
    deal.CalVibVideoClipWithRightEye(group.get());
    deal.CalLayerInfoWithRightEyeAndRightEyeOffsetD3D(group.get());
    deal.CalVibVideoClipWithRightEyeD3D(group.get());
    deal.ReCal3DBackground(group.get());
    const SResult r = resultOf(*group);
    EXPECT_TRUE(r.records.empty());
    EXPECT_TRUE(r.offsets.empty());
    EXPECT_EQ(r.bw, kOldWidth);
    EXPECT_EQ(r.bh, kOldHeight);
}

TEST(Layout3DRecords, OffsetAndDoubleEntryBytes)
{
    // Six fields take 12 bytes, low byte first: 0x0102 is stored as 02 01, and the last field,
    // 0xA0B0, as B0 A0 in bytes 10 and 11.
    const tagSOG3DRightEyeOffset offset = G_RightEyeOffsetOf(tagS3DEyeShift{0x0102, 3, 4, 5, 6, 0xA0B0});
    EXPECT_EQ(offset.bytes[0], 0x02);
    EXPECT_EQ(offset.bytes[1], 0x01);
    EXPECT_EQ(offset.bytes[2], 3);
    EXPECT_EQ(offset.bytes[10], 0xB0);
    EXPECT_EQ(offset.bytes[11], 0xA0);
    EXPECT_EQ(+G_EyeShiftOf(offset).yr2, 0xA0B0);

    // mode 1 (5 bytes), right eye 1 (10), mode 2 (5), left eye 2 (10), right eye 2 (10).
    tagSOGEachDouble3DInputInfo entry;
    // From those sizes mode 1 starts at byte 0, right eye 1 at 5, mode 2 at 15, left eye 2 at 20
    // and right eye 2 at 30. The slot is the first two bytes of an eye, low byte first, so 34 12
    // reads as 0x1234; the clip id lies 6 bytes in, hence 30 + 6 = 36.
    entry.bytes[0] = 1;
    entry.bytes[5] = 0x34;
    entry.bytes[6] = 0x12;
    entry.bytes[10] = 7;  // right eye 1 video index
    entry.bytes[15] = 9;
    entry.bytes[20] = 5;
    entry.bytes[30] = 6;
    entry.bytes[36] = 8;  // right eye 2 clip id
    const tagSDouble3DInputFields f = G_Double3DFieldsOf(entry);
    // The fields are packed: each is read as a value, never bound to a reference.
    EXPECT_EQ(+f.mode1.mode, 1);
    EXPECT_EQ(+f.rightEye1.slot, 0x1234);
    EXPECT_EQ(+f.rightEye1.videoIdx, 7);
    EXPECT_EQ(+f.mode2.mode, 9);
    EXPECT_EQ(+f.leftEye2.slot, 5);
    EXPECT_EQ(+f.rightEye2.slot, 6);
    EXPECT_EQ(+f.rightEye2.clipId, 8);
    // The way back must restore the whole entry, bytes that no check above names included.
    const tagSOGEachDouble3DInputInfo back = G_Double3DEntryOf(f);
    EXPECT_EQ(std::memcmp(back.bytes, entry.bytes, sizeof(entry.bytes)), 0);
}

// A bare array without names: the reader tells the values apart by position, so this order is part
// of the dump's format.
nlohmann::json inputJson(const SInput& in)
{
    return nlohmann::json::array({in.slot, in.boardType, in.port, in.clipId});
}

nlohmann::json caseJson(const SCase& c, const SResult& r)
{
    nlohmann::json j;
    j["name"] = c.name;
    j["type"] = c.type;
    j["layers"] = nlohmann::json::array();
    for (const SLayer& l : c.layers) {
        j["layers"].push_back({{"in", inputJson(l.input)},
                               {"x", l.x},
                               {"y", l.y},
                               {"active", (l.flag & kInUse) != 0}});
    }
    j["rightEyes"] = nlohmann::json::array();
    for (const SInput& in : c.rightEyes) {
        j["rightEyes"].push_back(inputJson(in));
    }
    j["doubles"] = nlohmann::json::array();
    for (const SDouble& d : c.doubles) {
        j["doubles"].push_back(
            {{"r1", inputJson(d.rightEye1)}, {"l2", inputJson(d.leftEye2)}, {"r2", inputJson(d.rightEye2)}});
    }
    j["records"] = nlohmann::json::array();
    for (const SRecord& rec : r.records) {
        j["records"].push_back({{"in", inputJson(rec.input)}, {"x", rec.x}, {"y", rec.y}});
    }
    j["offsets"] = r.offsets;
    return j;
}

// Runs the independent check over a dump; its exit status.
int runCheck(const std::filesystem::path& dir, const nlohmann::json& dump)
{
    const std::filesystem::path file = dir / "cases.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before python3 opens it.
    std::ofstream(file) << dump.dump(1);
    const std::string command = "python3 " BEXON_SOURCE_DIR "/tests/hardware/layout3d/check_further_records.py " +
                                file.string() + " > " + (dir / "check.log").string() + " 2>&1";
    // On POSIX this is a wait status, in which an exit code of 1 reads as 256, so callers compare
    // it with zero and nothing else.
    return std::system(command.c_str());
}

TEST_F(Layout3D, EveryFurtherRecordIsTheFirstMovedByItsOffsetPair)
{
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array, and
    // dir is taken from it only afterwards.
    char pattern[] = "/tmp/bexon-layout3d-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;

    nlohmann::json dump = nlohmann::json::array();
    std::vector<SCase> cases = single3DCases();
    for (const SCase& c : double3DCases()) {
        cases.push_back(c);
    }
    // Counts the cases with a second record. Cases with one record give the script no copy to
    // compare, so at least 11 others are demanded below.
    size_t withCopies = 0;
    for (const SCase& c : cases) {
        const SResult r = run(c);
        withCopies += r.records.size() > 1 ? 1 : 0;
        dump.push_back(caseJson(c, r));
    }
    EXPECT_GT(withCopies, 10u);
    EXPECT_EQ(runCheck(dir, dump), 0) << std::ifstream(dir / "check.log").rdbuf();

    // The check catches a copy moved one pixel off its offset.
    nlohmann::json broken = dump;
    // Index 1 is the first copy in the first case. Changing only its y leaves the rest of the dump
    // valid, so the failure must come from that comparison.
    broken[0]["records"][1]["y"] = broken[0]["records"][1]["y"].get<uint32_t>() + 1;
    EXPECT_NE(runCheck(dir, broken), 0);

    // With an error code, a failed clean-up does not throw and so does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace layout3d
