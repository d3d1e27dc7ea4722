// The alternating JSON parameter files and the two stores built on them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/LogCapture.h"
#include "core/TestHome.h"
#include "core/configure.h"
#include "hardware/CDeviceSimulator.h"
#include "platform/DiskFlushes.h"
#include "storage/CSaveParam.h"
#include "storage/StorageTestSupport.h"

namespace param_files_test {

using namespace storage_test;
using nlohmann::json;

namespace {

// A store over two files of a scratch folder.
class CScratchStore : public CSaveBase {
public:
    CScratchStore(std::string first, std::string second) : m_first(std::move(first)), m_second(std::move(second)) {}
    std::string getParamPath() override { return m_first; }
    std::string getParamPathBackup() override { return m_second; }
    // The callback fills in only the content; the counter under "countfile" is added by Save
    // itself.
    void save(int value)
    {
        Save([value](json& doc) { doc["basicParam"] = {{"value", value}}; });
    }
    // Gives the tests the loaded document, which is a null value when neither file can be used.
    json load() { return Load(); }

private:
    std::string m_first;
    std::string m_second;
};

// Runs a jq filter on a file and returns its compact output without the final newline. A failure
// comes back as text starting with "jq failed", so the comparison in the calling test fails and
// shows the reason.
std::string jq(const std::string& filter, const std::string& path)
{
    std::string out;
    if (runCommand("jq -c " + quoted(filter) + " " + quoted(path), &out) != 0)
        return "jq failed: " + out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The text is what python3 writes for the same value: compact, sorted keys.
bool canonical(const std::string& path)
{
    // Comparing the whole text also catches stray spaces, a final newline or escaped non-ASCII
    // characters. A file that python3 cannot decode or parse ends with an error and counts as not
    // canonical.
    return runCommand("python3 -c " +
                      quoted("import json,sys\nt=open(sys.argv[1],encoding='utf-8').read()\n"
                             "sys.exit(0 if t==json.dumps(json.loads(t),separators=(',',':'),sort_keys=True,"
                             "ensure_ascii=False) else 1)") +
                      " " + quoted(path)) == 0;
}

// Writes the document as given, so a test that needs a counter must put "countfile" in itself.
void writeJson(const std::string& path, const json& doc) { writeFile(path, doc.dump()); }

CBasicData* basic()
{
    // The result is dropped: the call is there so that the simulator exists before its static
    // helper is used.
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getBasicData();
}

CRcvCardSimulator* cards()
{
    CDeviceSimulator::getInstance();
    return CDeviceSimulator::m_helper.getRcvCardSimulator();
}

// The file of the pair holding the larger counter.
std::string newest(const std::string& first, const std::string& second)
{
    // Parsing with exceptions off gives a discarded value for broken text, which counts as 0 here,
    // so a broken file loses to one with a real counter.
    auto count = [](const std::string& p) {
        const json doc = json::parse(readAll(p), nullptr, false);
        return doc.is_discarded() ? 0u : CSaveBase::LoadCountFile(doc);
    };
    // Equal counters choose the first file.
    return count(second) > count(first) ? second : first;
}

std::string newestParam()
{
    CConfigure c;
    return newest(c.getSaveParamPath(), c.getSaveParamPathBackup());
}

std::string newestCoeff()
{
    CConfigure c;
    return newest(c.getSaveCoeffParamPath(), c.getSaveCoeffParamPathBackup());
}

// Makes the given document the only parameter file.
void onlyParamFile(const json& doc)
{
    // The backup has to go as well, or a larger counter left in it by an earlier test would win
    // over this document.
    CConfigure c;
    writeJson(c.getSaveParamPath(), doc);
    fs::remove(c.getSaveParamPathBackup());
}

void onlyCoeffFile(const json& doc)
{
    CConfigure c;
    writeJson(c.getSaveCoeffParamPath(), doc);
    fs::remove(c.getSaveCoeffParamPathBackup());
}

}  // namespace

TEST(AlternatingFiles, SavesTakeTurnsAndABrokenFileIsReplacedNext)
{
    CScratch dir;
    const std::string p1 = dir.str("param1");
    const std::string p2 = dir.str("param2");
    CScratchStore store(p1, p2);
    EXPECT_TRUE(store.load().is_null());
    store.save(10);
    store.save(20);
    store.save(30);
    // The counters trace the turns: 10 goes to the first file as 1, 20 to the second as 2, and 30
    // back to the first as 3.
    EXPECT_EQ(jq(".countfile.count_num", p1), "3");
    EXPECT_EQ(jq(".countfile.count_num", p2), "2");
    EXPECT_TRUE(canonical(p1));

    // Ten bytes are too few for the document, so the newer file no longer parses and loading has
    // to fall back to the older one.
    ASSERT_EQ(runCommand("truncate -s 10 " + quoted(p1)), 0);
    LogCapture log;
    const json loaded = store.load();
    EXPECT_EQ(log.count("jsRoot1 parse json data failed"), 1u);
    EXPECT_EQ(log.count("load senderData file2 start\n"), 1u);
    EXPECT_EQ(loaded["basicParam"]["value"], 20);
    store.save(40);
    // The count goes on from the file that was loaded: 2 gives 3, not 4. The save goes to the
    // broken file, so the only good copy is not touched while it is written.
    EXPECT_EQ(jq(".countfile.count_num", p1), "3");
    EXPECT_EQ(jq(".basicParam.value", p1), "40");
}

// Parameter files are kept: each save is written to disk, then its folder.
TEST(AlternatingFiles, EverySaveIsWrittenToDisk)
{
    CScratch dir;
    const std::string p1 = dir.str("param1");
    const std::string p2 = dir.str("param2");
    CScratchStore store(p1, p2);
    // Forgets calls recorded earlier, so the list below holds only what these two saves flushed.
    platform::desktop::ClearCalls();
    store.save(1);
    store.save(2);
    // Flushing the folder after the file matters because a file's contents can be on disk while
    // its name in the folder is not yet.
    EXPECT_EQ(diskflushes::paths(), (std::vector<std::string>{p1, dir.str(), p2, dir.str()}));
}

TEST(AlternatingFiles, AFailedSaveLeavesItsTargetAndMovesOn)
{
    CScratch dir;
    const std::string p1 = dir.str("param1");
    const std::string p2 = dir.str("param2");
    // A folder at the target path makes the save fail, since a file cannot take the place of a
    // directory.
    fs::create_directories(p1);
    CScratchStore store(p1, p2);
    {
        LogCapture log;
        store.save(1);
        bool named = false;
        // The word is matched as the log spells it, so correcting the message means changing this
        // line too.
        for (const std::string& line : log.lines())
            named = named || (line.find("faild") != std::string::npos && line.find(p1) != std::string::npos);
        EXPECT_TRUE(named);
    }
    EXPECT_TRUE(fs::is_directory(p1));
    // A failed save does not try the other file within the same call.
    EXPECT_FALSE(fs::exists(p2));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // Only the folder may remain; a leftover temporary file would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"param1"});
    store.save(2);
    // The failed save used up count 1 and its turn, so this one goes to the second file with count
    // 2. One bad target therefore cannot block all saving.
    EXPECT_EQ(jq(".countfile.count_num", p2), "2");
}

TEST(AlternatingFiles, LoadCases)
{
    struct Case {
        const char* what;
        const char* first;   // nullptr: no file
        const char* second;
        int value;           // of the document loaded, -1: none
        const char* nextFile;
        const char* nextCount;
    };
    // Each row gives the two files, the value that must load, and the file and counter of the save
    // that follows. That save goes to the file that was not loaded: with 9 in the first and 6 in
    // the second, the second is overwritten with 10. When nothing loads, counting starts at 1 in
    // the first file.
    const std::vector<Case> cases = {
        {"only the second", nullptr, R"({"basicParam":{"value":7},"countfile":{"count_num":7}})", 7, "param1", "8"},
        {"second newer", R"({"basicParam":{"value":5},"countfile":{"count_num":5}})",
         R"({"basicParam":{"value":6},"countfile":{"count_num":6}})", 6, "param1", "7"},
        {"first newer", R"({"basicParam":{"value":9},"countfile":{"count_num":9}})",
         R"({"basicParam":{"value":6},"countfile":{"count_num":6}})", 9, "param2", "10"},
        {"counter 0 is never loaded", R"({"basicParam":{"value":1},"countfile":{"count_num":0}})",
         R"({"basicParam":{"value":2},"countfile":{"count_num":3}})", 2, "param1", "4"},
        {"interim layout counts 0", R"({"count":50,"network":{}})",
         R"({"basicParam":{"value":2},"countfile":{"count_num":1}})", 2, "param1", "2"},
        {"counter not a number", R"({"basicParam":{"value":1},"countfile":{"count_num":"9"}})",
         R"({"basicParam":{"value":2},"countfile":{"count_num":2}})", 2, "param1", "3"},
        {"both unusable", R"({"count":50})", "null", -1, "param1", "1"},
        {"no files", nullptr, nullptr, -1, "param1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps the files of one row from being loaded by the next.
        CScratch dir;
        if (c.first)
            writeFile(dir.path() / "param1", c.first);
        if (c.second)
            writeFile(dir.path() / "param2", c.second);
        CScratchStore store(dir.str("param1"), dir.str("param2"));
        const json doc = store.load();
        if (c.value < 0)
            EXPECT_TRUE(doc.is_null());
        else
            EXPECT_EQ(doc["basicParam"]["value"], c.value);
        // 100 is in none of the prepared files, so finding it below proves which file this save
        // wrote.
        store.save(100);
        EXPECT_EQ(jq(".countfile.count_num", dir.str(c.nextFile)), c.nextCount);
        EXPECT_EQ(jq(".basicParam.value", dir.str(c.nextFile)), "100");
    }
}

// Threads save one store at once while another loads it: each save is
// counted and written over the older file, so the two files end one count
// apart, both whole, and the newer holds the save made last.
TEST(AlternatingFiles, SavesFromSeveralThreadsAtOnce)
{
    TestHome::path();
    CConfigure c;
    CScratch dir;
    CScratchStore scratch(dir.str("param1"), dir.str("param2"));
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        std::function<void()> save;
        std::function<void()> load;
        // A save of content no other save of the test writes.
        std::function<void()> saveLast;
        // jq filter giving true on the file that holds that content.
        const char* holdsLast;
    };
    const Case cases[] = {
        {"base", dir.str("param1"), dir.str("param2"), [&] { scratch.save(1); }, [&] { scratch.load(); },
         [&] { scratch.save(2); }, ".basicParam.value == 2"},
        {"basic parameters", c.getSaveParamPath(), c.getSaveParamPathBackup(),
         [] { CSaveParam::getInstance()->SaveParam(); }, [] { CSaveParam::getInstance()->LoadParam(); },
         [] {
             tagSDeviceName name;
             // Nine bytes are the text without its ending zero, so the filter below matches only
             // if the rest of the name starts out as zeros.
             std::memcpy(name.name, "last save", 9);
             basic()->SetDeviceName(name);
             CSaveParam::getInstance()->SaveParam();
         },
         ".basicParam.device_name == \"last save\""},
        {"colour-space coefficients", c.getSaveCoeffParamPath(), c.getSaveCoeffParamPathBackup(),
         [] { CSaveColorSpaceConversionCoeff::getInstance()->SaveParam(); },
         [] { CSaveColorSpaceConversionCoeff::getInstance()->LoadParam(); },
         [] {
             // Cabinet 77 is set nowhere else here, so this gain marks the last save.
             cards()->SetRcvCabinetPQGain(77, 0.5f);
             CSaveColorSpaceConversionCoeff::getInstance()->SaveParam();
         },
         "any(.PQGainInfo[]?; .PQGainInfo_cabinet == 77 and .PQGainInfo_value == 0.5)"},
    };
    constexpr int kSavers = 4;
    constexpr int kSaves = 25;
    auto count = [](const std::string& path) {
        const json doc = json::parse(readAll(path), nullptr, false);
        return doc.is_discarded() ? 0u : CSaveBase::LoadCountFile(doc);
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // One save up front makes sure that there is a valid file, so the starting counter is not
        // 0.
        row.save();
        const uint32_t before = std::max(count(row.first), count(row.second));
        ASSERT_GT(before, 0u);
        // Counts the four savers and the loader, five in all, so no thread starts work until every
        // one is ready and their calls really overlap.
        std::latch start(kSavers + 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kSavers; ++t) {
            // The lambda refers to the row and the latch by reference; both outlive the threads,
            // which are joined before the round ends.
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int i = 0; i < kSaves; ++i)
                    row.save();
            });
        }
        // Loading also matters for the counter, because the next save goes on from what was
        // loaded. A load falling into the middle of a save could make a number repeat, and the
        // total below would come out short.
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kSaves; ++i)
                row.load();
        });
        for (std::thread& t : threads)
            t.join();
        row.saveLast();

        // Four threads with 25 saves make 100, and the last save adds one: starting from 1, the
        // newer file must hold 102 and the older 101. A save that was lost or counted twice
        // changes this number.
        const uint32_t last = before + kSavers * kSaves + 1;
        const std::string newer = newest(row.first, row.second);
        const std::string older = newer == row.first ? row.second : row.first;
        EXPECT_EQ(count(newer), last);
        EXPECT_EQ(count(older), last - 1);
        EXPECT_TRUE(canonical(older));
        EXPECT_EQ(jq(row.holdsLast, newer), "true");
        // The older file must lack the marker, otherwise the last save would have reached both
        // files or the marker would not be unique.
        EXPECT_EQ(jq(row.holdsLast, older), "false");
    }
}

TEST(BasicParamFile, SavedAsTheHardwareModelHoldsIt)
{
    TestHome::path();
    tagSNetworkSetting network = basic()->GetDeviceNetWork();
    const uint8_t ip[4] = {192, 168, 0, 10};
    std::memcpy(network.ip, ip, 4);
    network.dhcp = 1;
    basic()->SetDeviceNetwork(network);
    // A name of zeros is saved as JSON null, which is checked below.
    basic()->SetDeviceName(tagSDeviceName{});
    basic()->SetCurrentProjectUUID(SUUID("0447F96E-6278-4F3B-909DDB9F345C0E8D"));
    basic()->setColorTemperatureSwitchSupportFlag(3);
    {
        LogCapture log;
        ASSERT_TRUE(CSaveParam::getInstance()->SaveParam());
        EXPECT_EQ(log.count("static_ip:192.168.0.10"), 1u);
    }
    const std::string path = newestParam();
    EXPECT_TRUE(canonical(path));
    // The first address byte is the lowest: 192 + 168 * 256 + 0 * 65536 + 10 * 16777216 =
    // 167815360.
    EXPECT_EQ(jq(".basicParam.network.nw_ipAddr", path), "167815360");
    EXPECT_EQ(jq(".basicParam.network.nw_bdhcp", path), "1");
    EXPECT_EQ(jq(".basicParam.device_name", path), "null");
    EXPECT_EQ(jq(".basicParam.cur_prj_id", path), "\"0447F96E-6278-4F3B-909DDB9F345C0E8D\"");
    EXPECT_EQ(jq(".basicParam.fuction_flag.ct_support", path), "3");

    // Loaded back: the null name is "Processor".
    basic()->SetCurrentProjectUUID(SUUID());
    basic()->setColorTemperatureSwitchSupportFlag(0);
    // The model is moved away from the saved state first, here in the first address byte, so the
    // values compared after loading can come only from the file.
    tagSNetworkSetting other = network;
    other.ip[0] = 10;
    basic()->SetDeviceNetwork(other);
    ASSERT_TRUE(CSaveParam::getInstance()->LoadParam());
    EXPECT_EQ(basic()->GetDeviceNetWork(), network);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(basic()->GetDeviceName().name)), "Processor");
    EXPECT_EQ(basic()->GetCurrentProjectUUID().ToString(), "0447F96E-6278-4F3B-909DDB9F345C0E8D");
    EXPECT_EQ(basic()->getColorTemperatureSwitchSupportFlag(), 3u);

    // Invalid UTF-8 and zero bytes in the name: valid JSON without them.
    tagSDeviceName name;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28, the character "(", cannot continue it.
    const uint8_t bytes[] = {'A', 0, 0xC3, 0x28, 'B'};
    std::memcpy(name.name, bytes, sizeof(bytes));
    basic()->SetDeviceName(name);
    ASSERT_TRUE(CSaveParam::getInstance()->SaveParam());
    const std::string named = newestParam();
    EXPECT_EQ(runCommand("jq -e . " + quoted(named) + " >/dev/null"), 0);
    EXPECT_TRUE(canonical(named));
    // The zero byte is dropped, 0xC3 becomes the replacement character EF BF BD, and "(" survives
    // as a character of its own.
    EXPECT_EQ(jq(".basicParam.device_name", named), "\"A\xEF\xBF\xBD(B\"");
}

TEST(BasicParamFile, LoadKeepsWhatTheFileLacks)
{
    TestHome::path();
    tagSNetworkSetting network = basic()->GetDeviceNetWork();
    // The mask and the port are set in the model and left out of the file, so they must come
    // through the load unchanged.
    const uint8_t mask[4] = {255, 255, 0, 0};
    std::memcpy(network.mask, mask, 4);
    network.tcpPort = 5200;
    basic()->SetDeviceNetwork(network);
    // Longer than the 64 characters compared below, to show that loading cuts the name instead of
    // refusing it.
    const std::string longName(70, 'x');
    onlyParamFile({{"basicParam",
                    {{"network", {{"nw_bdhcp", 0}, {"nw_ipAddr", 167815360u}, {"nw_gateway", 16820416u}}},
                     {"device_name", longName},
                     {"cur_prj_id", 5}}},
                   {"countfile", {{"count_num", 40}}}});
    // The file gives the project id as the number 5, not as text, so the id held before the load
    // must stay.
    const SUUID project = basic()->GetCurrentProjectUUID();
    ASSERT_TRUE(CSaveParam::getInstance()->LoadParam());
    const tagSNetworkSetting loaded = basic()->GetDeviceNetWork();
    EXPECT_EQ(std::vector<int>(loaded.ip, loaded.ip + 4), (std::vector<int>{192, 168, 0, 10}));
    // 16820416 is 192 + 168 * 256 + 1 * 16777216, so the gateway reads 192.168.0.1.
    EXPECT_EQ(std::vector<int>(loaded.gateway, loaded.gateway + 4), (std::vector<int>{192, 168, 0, 1}));
    EXPECT_EQ(std::vector<int>(loaded.mask, loaded.mask + 4), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(+loaded.tcpPort, 5200);
    const tagSDeviceName name = basic()->GetDeviceName();
    // The length is given because a name this long may have no ending zero within those 64 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.name), 64), std::string(64, 'x'));
    EXPECT_EQ(basic()->GetCurrentProjectUUID(), project);

    // The next save continues from the loaded counter; both files held it,
    // so the first is replaced.
    ASSERT_TRUE(CSaveParam::getInstance()->SaveParam());
    CConfigure c;
    EXPECT_EQ(jq(".countfile.count_num", c.getSaveParamPath()), "41");
    // The backup was removed before the load, so a counter of 40 in it shows that it was written
    // again from the loaded state.
    EXPECT_EQ(jq(".countfile.count_num", c.getSaveParamPathBackup()), "40");
}

TEST(CoefficientFile, CardsGainsAndTheirLimits)
{
    TestHome::path();
    CRcvCardSimulator* rcv = cards();
    // The simulator is shared by the whole process, so coefficients and gains from earlier tests
    // are cleared before anything is counted.
    rcv->ClearRcvCardCoeffInfo();
    rcv->ClaerRcvCardPQGainInfo();
    // Three cards on port 3 get the values 0.5, 1.5 and 2.5, all exact as floats, so they can be
    // compared for equality after the round trip.
    for (uint32_t card = 0; card < 3; ++card) {
        tagSDeviceColorSpaceConversionCoeff coeff;
        coeff.valid = 1;
        coeff.brightListIdx = static_cast<uint8_t>(card);
        coeff.coeff[0] = 0.5f + static_cast<float>(card);
        rcv->SetRcvCardColorSpaceConversionCoeff(3, card, coeff);
    }
    {
        LogCapture log;
        ASSERT_TRUE(CSaveColorSpaceConversionCoeff::getInstance()->SaveParam());
    }
    std::string path = newestCoeff();
    EXPECT_TRUE(canonical(path));
    EXPECT_EQ(jq(".PQGainInfo", path), "null");
    // Cards of one port share a single entry; three entries for port 3 would give [3,3,3].
    EXPECT_EQ(jq("[.coeffInfo[].coeffInfo_portIdx]", path), "[3]");
    // Each card is written as a list of 39 numbers, one for each byte of its record.
    EXPECT_EQ(jq("[.coeffInfo[0].coeffInfo_value[] | length]", path), "[39,39,39]");

    rcv->ClearRcvCardCoeffInfo();
    {
        LogCapture log;
        ASSERT_TRUE(CSaveColorSpaceConversionCoeff::getInstance()->LoadParam());
        // No gain was saved, so the missing section is logged, yet the load as a whole still
        // succeeds.
        EXPECT_EQ(log.count("LoadPQGainParam jsRoot.is_null()"), 1u);
    }
    for (uint32_t card = 0; card < 3; ++card) {
        const auto coeff = rcv->GetNetPortRcvCardColorSpaceConversionCoeff(3, card);
        // The plus sign turns the small integer into an int, so a failure prints a number and not
        // a character.
        EXPECT_EQ(+coeff.brightListIdx, card);
        EXPECT_EQ(+coeff.coeff[0], 0.5f + static_cast<float>(card));
    }

    // 10 values fill 10 bytes, 40 use the first 39; a non-list keeps its
    // position; an object without a cabinet gives its cards 1.0.
    json ten = json::array();
    json forty = json::array();
    // The short list holds 1 to 10 and the long one holds 200 forty times, so each byte copied
    // shows which list it came from.
    for (int i = 0; i < 40; ++i) {
        if (i < 10)
            ten.push_back(i + 1);
        forty.push_back(200);
    }
    // The place in the value list is the card number: the short list is card 0, the text is card 1
    // and the long list is card 2. In the gain objects the ports and the card lists pair up by
    // position, so port 1 goes with cards 2 and 3.
    onlyCoeffFile({{"coeffInfo", {{{"coeffInfo_portIdx", 5}, {"coeffInfo_value", {ten, "x", forty}}}}},
                   {"PQGainInfo",
                    {{{"PQGainInfo_cabinet", 7}, {"PQGainInfo_value", 0.5}, {"PQGainInfo_port", {1}},
                      {"PQGainInfo_rcvIdx", {{2, 3}}}},
                     {{"PQGainInfo_value", 0.25}, {"PQGainInfo_port", {4}}, {"PQGainInfo_rcvIdx", {{0}}}}}},
                   {"countfile", {{"count_num", 90}}}});
    rcv->ClearRcvCardCoeffInfo();
    rcv->ClaerRcvCardPQGainInfo();
    ASSERT_TRUE(CSaveColorSpaceConversionCoeff::getInstance()->LoadParam());
    uint8_t bytes[39];
    const auto first = rcv->GetNetPortRcvCardColorSpaceConversionCoeff(5, 0);
    // Copying the record as raw bytes checks every position, including those the short list did
    // not fill.
    std::memcpy(bytes, &first, 39);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(bytes[i], i < 10 ? i + 1 : 0) << i;
    // The entry that is not a list leaves card 1 out altogether; it does not become a card of
    // zeros.
    EXPECT_EQ(rcv->GetNetPortRcvCardColorSpaceConversionCoeff(5).count(1), 0u);
    const auto third = rcv->GetNetPortRcvCardColorSpaceConversionCoeff(5, 2);
    std::memcpy(bytes, &third, 39);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 39), std::vector<uint8_t>(39, 200));
    // Only cabinet 7 appears, because the second gain object names no cabinet.
    EXPECT_EQ(rcv->GetRcvCabinetsPQGain(), (std::map<uint32_t, float>{{7, 0.5f}}));
    EXPECT_EQ(rcv->GetNetPortRcvCardPQGain(1), (CRcvCardSimulator::CardGainMap{{2, 0.5f}, {3, 0.5f}}));
    // The 0.25 in that object is not used, since a gain belongs to a cabinet and none is given.
    EXPECT_EQ(rcv->GetNetPortRcvCardPQGain(4), (CRcvCardSimulator::CardGainMap{{0, 1.0f}}));

    // Saved again: each cabinet lists the cards of its gain, each card once;
    // a card missing below another keeps its place.
    rcv->SetRcvCabinetPQGain(8, 0.5f);
    ASSERT_TRUE(CSaveColorSpaceConversionCoeff::getInstance()->SaveParam());
    path = newestCoeff();
    EXPECT_TRUE(canonical(path));
    // Cabinets 7 and 8 both have gain 0.5, but cards 2 and 3 of port 1 are listed under 7 alone
    // and 8 gets empty lists. Card 0 of port 4 has gain 1.0, which matches neither cabinet, so it
    // is not listed.
    EXPECT_EQ(jq("[.PQGainInfo[] | [.PQGainInfo_cabinet, .PQGainInfo_port, .PQGainInfo_rcvIdx]]", path),
              "[[7,[1],[[2,3]]],[8,[],[]]]");
    // The null keeps card 2 in third place; without it the next load would take card 2 for card 1.
    EXPECT_EQ(jq("[.coeffInfo[0].coeffInfo_value[] | if . == null then null else length end]", path), "[39,null,39]");
}

// Loading without a file is the first start's case, told at info; a file
// that holds no document is an error.
TEST(CoefficientFile, NoFileYetIsNoError)
{
    TestHome::path();
    CConfigure c;
    struct SCase {
        const char* what;
        const char* first;  // null: no file
        bool error;
    };
    const SCase cases[] = {{"no file", nullptr, false}, {"a broken file", "{not json", true}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Both files go before each row, since either one left from an earlier test or row would
        // load.
        fs::remove(c.getSaveCoeffParamPath());
        fs::remove(c.getSaveCoeffParamPathBackup());
        if (k.first != nullptr) {
            writeFile(c.getSaveCoeffParamPath(), k.first);
        }
        LogCapture log;
        EXPECT_FALSE(CSaveColorSpaceConversionCoeff::getInstance()->LoadParam());
        // Exactly one of the two messages is expected in each row, so a first start does not raise
        // an error and a broken file does not pass as a first start.
        EXPECT_EQ(log.count("jsRoot is null"), k.error ? 1u : 0u);
        EXPECT_EQ(log.count("no coefficients saved yet"), k.error ? 0u : 1u);
    }
    // The broken file must not stay behind for later tests that use the same paths.
    fs::remove(c.getSaveCoeffParamPath());
    fs::remove(c.getSaveCoeffParamPathBackup());
}

// A child saving both stores in a loop is killed at random points: the newer
// valid files always load and no counter goes back.
TEST(ParamFilesFault, KilledSavesLoseNothing)
{
    TestHome::path();
    CConfigure c;
    // The parent reads the real files through stores of its own, so the singletons' state in this
    // process plays no part in the check.
    CScratchStore params(c.getSaveParamPath(), c.getSaveParamPathBackup());
    CScratchStore coeffs(c.getSaveCoeffParamPath(), c.getSaveCoeffParamPathBackup());
    // The fixed seed repeats the same delays in every run, though the exact point of the kill
    // still depends on scheduling.
    std::mt19937 random(12345);
    uint32_t lastParams = 0;
    uint32_t lastCoeffs = 0;
    // Ends the rounds early on a slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        // The child uses the pipe to tell the parent that its first saves are done.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            spdlog::set_level(spdlog::level::off);
            // Loading first makes the child go on from the counters on disk, which is what lets
            // them grow from round to round.
            CSaveParam::getInstance()->LoadParam();
            CSaveColorSpaceConversionCoeff::getInstance()->LoadParam();
            // The loop has no exit: the child ends only by being killed and so never returns into
            // the test framework.
            for (uint32_t i = 0;; ++i) {
                tagSDeviceName name;
                std::snprintf(reinterpret_cast<char*>(name.name), sizeof(name.name), "name %u", i);
                basic()->SetDeviceName(name);
                // A cabinet gain is set every time so that the file always has the PQGainInfo
                // section looked for below.
                cards()->SetRcvCabinetPQGain(1, static_cast<float>(i));
                CSaveParam::getInstance()->SaveParam();
                CSaveColorSpaceConversionCoeff::getInstance()->SaveParam();
                // Reported after both stores were saved once, so the kill cannot come before a
                // valid file of each exists.
                if (i == 0) {
                    const char byte = 1;
                    (void)!::write(ready[1], &byte, 1);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that dies early gives end of file
        // here instead of leaving the read waiting forever.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
        ::kill(child, SIGKILL);
        // Waiting for the child leaves no process behind and makes sure that it has stopped
        // writing before the files are read.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the child is gone, because a failed ASSERT leaves the test at once.
        ASSERT_TRUE(started) << "round " << round;

        // A kill in the middle of a save may spoil at most the file being written, so the other
        // one must still load.
        const json p = params.load();
        const json k = coeffs.load();
        ASSERT_TRUE(p.contains("basicParam")) << "round " << round;
        ASSERT_TRUE(k.contains("PQGainInfo")) << "round " << round;
        const uint32_t pc = CSaveBase::LoadCountFile(p);
        const uint32_t kc = CSaveBase::LoadCountFile(k);
        // The child finished at least one save of each store.
        EXPECT_GT(pc, lastParams) << "round " << round;
        EXPECT_GT(kc, lastCoeffs) << "round " << round;
        // Kept for the next round, which must end above these counts; a store that fell back to an
        // old file would fail there.
        lastParams = pc;
        lastCoeffs = kc;
    }
    // The counter rises by at least one in each round, so 200 full rounds bring it to 200 or more.
    EXPECT_GE(lastParams, 200u);
}

}  // namespace param_files_test
