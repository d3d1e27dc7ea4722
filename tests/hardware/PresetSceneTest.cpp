/*
 * Exercises the preset scene parts of COutputGroup and CPresetSceneInfo: the id list, the cyclic
 * load record, the scene map, and saving, loading and hotplug checks. The tests build input with
 * the small helpers at the top, call the class and compare answers, stored state and captured log
 * lines. A scene has to be created with getPresetSceneInfo(id, 1) before it can be saved, filled
 * or loaded. Groups are local to a test, but input boards live in the shared model(), so tests
 * that need boards apply the chassis and board records first and allow for leftovers. The last
 * test runs the same calls from several threads.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/LogCapture.h"
#include "hardware/ChassisSupport.h"
#include "core/SimulatorModel.h"

namespace preset_scene_test {

namespace {

using testmodel::model;

constexpr uint8_t kBoardType = 17;
// Indexed by port number, so port 2 of a test board has type 33. The save test compares stored
// port types with this table.
constexpr std::array<uint8_t, 4> kPortTypes = {17, 32, 33, 18};

// An input board with ports 0 to n - 1, or its absence.
void inputBoard(uint16_t slot, bool present = true, uint8_t n = 4)
{
    RecordBuilder input(440, slot, kBoardType, present);
    // A record for an absent board carries neither a port count nor ports.
    if (present) {
        input.u8(32, n);
        // n must not exceed the four entries of kPortTypes, as the index is not checked.
        for (uint8_t i = 0; i < n; ++i) {
            input.port(i, kPortTypes[i], i);
        }
    }
    // This changes the shared model, so the board stays there after the test that added it.
    applyBoardRecord(input);
}

// Answers null when the model has no such port. The local shared pointer ends on return, so the
// raw pointer does not keep the port alive.
CVideoSource* sourceOf(uint16_t slot, uint8_t port)
{
    std::shared_ptr<CInputPortSimulator> p = model()->getInputPortSimulator(slot, kBoardType, port, 1);
    return p != nullptr ? p->getVideoSource() : nullptr;
}

using Ids = std::vector<std::pair<uint16_t, uint8_t>>;

Ids idsOf(const COutputGroup& group)
{
    Ids out;
    for (const auto& e : group.GetPresetSceneCnt().list) {
        // The braces copy each field into a temporary, so emplace_back binds its references to the
        // copy and not to the field itself.
        out.emplace_back(uint16_t{e.id}, uint8_t{e.valid});
    }
    return out;
}

// Replaces the last id and the whole list in one call, unlike the two-argument SetPresetSceneCnt,
// which applies an operation to one id. Duplicates and unsorted ids go in as given, which some
// cases rely on.
void setIds(COutputGroup& group, uint16_t lastId, const Ids& ids)
{
    tagSPresetSceneCnt cnt;
    cnt.lastId = lastId;
    for (const auto& [id, valid] : ids) {
        cnt.list.push_back({id, valid});
    }
    group.SetPresetSceneCnt(cnt);
}

// Lists ids 0 to 127 in order, so the position in the list equals the id. This is the full range
// that allocation hands out.
Ids allIds(uint8_t valid = 1)
{
    Ids ids;
    for (uint16_t id = 0; id < 128; ++id) {
        ids.emplace_back(id, valid);
    }
    return ids;
}

// The height is fixed and y keeps its default, so the hotplug cases vary only the horizontal
// extent. Slot, port and clip are not checked against the model, which lets a case name a board or
// port that does not exist.
tagSOGLayerInfoData layerAt(uint16_t slot, uint8_t port, uint8_t clip, uint32_t x, uint32_t width)
{
    tagSOGLayerInfoData layer;
    layer.video.slot = slot;
    layer.video.boardType = kBoardType;
    layer.video.videoIdx = port;
    layer.video.clipId = clip;
    layer.info.x = x;
    layer.info.width = width;
    layer.info.height = 1080;
    return layer;
}

SPresetSceneName sceneName(const char* text)
{
    SPresetSceneName name;
    // Copies the text without its terminating zero, so the rest of the name keeps what a new
    // SPresetSceneName holds. The text must fit into name.name, as the length is not checked.
    std::memcpy(name.name, text, std::strlen(text));
    return name;
}

// Id list, allocation, reorder, cyclic record and scene map: each case starts
// from a new group with the given last id and list, runs one step and checks
// its answer, the list and the last id afterwards.
struct ListCase {
    const char* what;
    uint16_t lastId;
    Ids start;
    // A std::function lets lambdas of different types share one table.
    std::function<int(COutputGroup&)> step;
    // Steps whose call returns nothing answer a plain 0, so for them only the list and the last id
    // are telling.
    int answer;
    Ids list;
    uint16_t lastAfter;
};

TEST(PresetSceneList, Table)
{
    auto allocate = [](COutputGroup& g) { return int{g.AddLastPresetSceneID()}; };
    // As the cases show, operation 0 adds an id or validates a listed one, 1 removes, 2 validates
    // and 3 invalidates. The call has no result, hence the fixed 0.
    auto op = [](uint16_t id, uint8_t o) {
        return [id, o](COutputGroup& g) {
            g.SetPresetSceneCnt(id, o);
            return 0;
        };
    };
    // With one argument InsertPresetScene adds an id in ascending order and answers 1 even if it
    // is already listed.
    auto insert = [](uint16_t id) { return [id](COutputGroup& g) { return g.InsertPresetScene(id); }; };
    // With two arguments it moves a listed id in front of another, or to the end if that other id
    // is not listed. Moving 1 before the unlisted 8 turns 1, 3, 9 into 3, 9, 1. The valid flag
    // travels with the id.
    auto move = [](uint16_t id, uint16_t before) {
        return [id, before](COutputGroup& g) { return g.InsertPresetScene(id, before); };
    };
    Ids all5Invalid = allIds();
    all5Invalid[5].second = 0;
    const Ids three = {{1, 1}, {3, 1}, {9, 0}};
    // Allocation tries the last id first and goes upward, wrapping from 127 to 0, until an id is
    // not listed. With last id 127 and 127, 0 and 1 listed it gives 2. If all 128 are listed it
    // falls back to an invalid one, here 5, and if none is invalid it answers 0xFFFF and keeps the
    // last id.
    const std::vector<ListCase> cases = {
        {"empty list allocates the last id", 0, {}, allocate, 0, {}, 0},
        {"allocation after listing 0", 0, {{0, 1}}, allocate, 1, {{0, 1}}, 1},
        {"allocation after listing 1", 1, {{0, 1}, {1, 1}}, allocate, 2, {{0, 1}, {1, 1}}, 2},
        {"allocation takes the last id again once it is gone", 4, {{0, 1}}, allocate, 4, {{0, 1}}, 4},
        {"allocation wraps after 127", 127, {{127, 1}, {0, 1}, {1, 1}}, allocate, 2, {{127, 1}, {0, 1}, {1, 1}}, 2},
        {"full list gives the first invalid id", 3, all5Invalid, allocate, 5, all5Invalid, 5},
        {"full valid list has no free id and keeps the last id", 3, allIds(), allocate, 0xFFFF, allIds(), 3},
        {"op 0 appends once", 0, {{7, 1}}, op(7, 0), 0, {{7, 1}}, 0},
        {"op 0 validates", 0, {{7, 0}}, op(7, 0), 0, {{7, 1}}, 0},
        {"op 3 invalidates", 0, {{7, 1}}, op(7, 3), 0, {{7, 0}}, 0},
        {"op 2 validates the first entry", 0, {{7, 0}, {7, 0}}, op(7, 2), 0, {{7, 1}, {7, 0}}, 0},
        {"op 1 removes", 0, {{3, 1}, {7, 1}}, op(7, 1), 0, {{3, 1}}, 0},
        {"op 1 with 0xFFFF empties and keeps the last id", 9, {{3, 1}, {7, 1}}, op(0xFFFF, 1), 0, {}, 9},
        {"ops ignore an absent id", 0, {{3, 1}}, op(8, 3), 0, {{3, 1}}, 0},
        {"sorted insert", 0, three, insert(4), 1, {{1, 1}, {3, 1}, {4, 1}, {9, 0}}, 0},
        {"sorted insert leaves a listed id", 0, {{1, 1}, {4, 1}, {9, 1}}, insert(4), 1, {{1, 1}, {4, 1}, {9, 1}}, 0},
        {"sorted insert of the last id", 0, {{1, 1}, {4, 1}}, insert(4), 1, {{1, 1}, {4, 1}}, 0},
        {"sorted insert into an empty list", 0, {}, insert(4), 1, {{4, 1}}, 0},
        {"reorder before an id", 0, three, move(9, 3), 1, {{1, 1}, {9, 0}, {3, 1}}, 0},
        {"reorder to the end", 0, three, move(1, 8), 1, {{3, 1}, {9, 0}, {1, 1}}, 0},
        {"reorder of the end to the end", 0, three, move(9, 8), 1, three, 0},
        {"reorder of an unlisted id", 0, three, move(8, 3), 0, three, 0},
        {"delete all", 5, three,
         [](COutputGroup& g) {
             // This also resets the last id, from 5 to 0, whereas operation 1 with 0xFFFF empties
             // the list and keeps it.
             g.DeleteAllPresetSceneCnt();
             return int{g.GetLastPresetSceneID()};
         },
         0, {}, 0},
        {"valid flag of the first entry", 0, {{7, 0}, {7, 1}},
         [](COutputGroup& g) {
             // Starting from 9, a value that is not a valid flag, packs two results into one
             // number: 10 means found with flag 0, so the second entry's 1 was not used.
             uint16_t flag = 9;
             return g.GetPresetSceneValidFlag(7, flag) * 10 + flag;
         },
         10, {{7, 0}, {7, 1}}, 0},
        {"valid flag of an absent id", 0, {{7, 1}},
         [](COutputGroup& g) {
             // For an absent id the result 9 means answer 0 with the flag left untouched.
             uint16_t flag = 9;
             return g.GetPresetSceneValidFlag(8, flag) * 10 + flag;
         },
         9, {{7, 1}}, 0},
    };
    for (const ListCase& c : cases) {
        COutputGroup group;
        setIds(group, c.lastId, c.start);
        // The step runs inside this check, so the two checks after it see its effect. EXPECT lets
        // the remaining cases run after a mismatch.
        EXPECT_EQ(c.step(group), c.answer) << c.what;
        EXPECT_EQ(idsOf(group), c.list) << c.what;
        EXPECT_EQ(group.GetLastPresetSceneID(), c.lastAfter) << c.what;
    }
}

TEST(PresetSceneList, FullListLogsAndAllocatesNothing)
{
    // Created before the calls whose log lines are counted.
    LogCapture capture;
    COutputGroup group;
    // The last id 42 is what the error line below has to name.
    setIds(group, 42, allIds());
    EXPECT_EQ(group.AddLastPresetSceneID(), COutputGroup::kNoPresetSceneId);
    EXPECT_EQ(capture.count("find preset id = 42 error!!!"), 1u);
    EXPECT_EQ(group.GetLastPresetSceneID(), 42);

    // The reorder logs every entry.
    setIds(group, 0, {{1, 1}, {3, 0}});
    // Moves 3 in front of 1. ASSERT is used because the log counts mean nothing if the reorder was
    // refused.
    ASSERT_EQ(group.InsertPresetScene(3, 1), 1);
    EXPECT_EQ(capture.count("id=3, valid=0"), 1u);
    EXPECT_EQ(capture.count("id=1, valid=1"), 1u);
}

TEST(PresetSceneList, CyclicRecord)
{
    COutputGroup group;
    std::array<uint16_t, 128> ids{};
    for (uint16_t i = 0; i < ids.size(); ++i) {
        // Values from 100 upward cannot be confused with the 7 and 9 written later.
        ids[i] = static_cast<uint16_t>(100 + i);
    }
    // The third argument is used as a size in bytes: 128 ids of two bytes are 256. A count of 129
    // and a null list are refused, and repeating an identical selection answers 0 because nothing
    // changes.
    EXPECT_EQ(group.SelectCyclicallyLoadPresetScene(129, ids.data(), 256), 0);
    EXPECT_EQ(group.SelectCyclicallyLoadPresetScene(2, nullptr, 256), 0);
    ASSERT_EQ(group.SelectCyclicallyLoadPresetScene(128, ids.data(), 256), 1);
    EXPECT_EQ(group.SelectCyclicallyLoadPresetScene(128, ids.data(), 256), 0);

    const std::array<uint16_t, 2> two = {7, 9};
    // A shorter selection overwrites only the first entries. The ids after the first two must
    // still be the old 102 to 227, so readers of the record have to stop at cnt.
    ASSERT_EQ(group.SelectCyclicallyLoadPresetScene(2, two.data(), 4), 1);
    tagSOGLoadPresetSceneCyclically record = group.GetLoadPresetSceneCyclically();
    // The unary plus makes an int copy, so the check does not bind a reference to the record's
    // field and prints a number rather than a character.
    EXPECT_EQ(+record.cnt, 2);
    EXPECT_EQ(+record.ids[0], 7);
    EXPECT_EQ(+record.ids[1], 9);
    for (size_t i = 2; i < 128; ++i) {
        EXPECT_EQ(+record.ids[i], 100 + i) << i;
    }
    EXPECT_EQ(group.SelectCyclicallyLoadPresetScene(2, two.data(), 4), 0);

    // The mode, enable and interval setters answer 1 for a change and 0 for the value already
    // held. Mode 0 and interval 10 are therefore the values of a new group.
    EXPECT_EQ(group.SwitchPresetSceneMode(0), 0);
    EXPECT_EQ(group.SwitchPresetSceneMode(2), 1);
    EXPECT_EQ(group.EnableLoadPresetSceneCyclically(1), 1);
    EXPECT_EQ(group.EnableLoadPresetSceneCyclically(1), 0);
    EXPECT_EQ(group.SetLoadPresetSceneCyclicallyInterval(10), 0);
    EXPECT_EQ(group.SetLoadPresetSceneCyclicallyInterval(30), 1);
    // The index setter must answer 1 on both calls.
    EXPECT_EQ(group.SetCyclicallyLoadPresetSceneCurrentIdx(0), 1);
    EXPECT_EQ(group.SetCyclicallyLoadPresetSceneCurrentIdx(5), 1);
    record = group.GetLoadPresetSceneCyclically();
    EXPECT_EQ(+record.mode, 2);
    EXPECT_EQ(+record.enable, 1);
    EXPECT_EQ(+record.interval, 30u);
    EXPECT_EQ(+record.currentIdx, 5);

    // The factory defaults bring the record and the id list back.
    setIds(group, 3, {{3, 1}});
    // Creates scene 3 so that the reset has a scene to remove as well as a list and a record.
    group.getPresetSceneInfo(3, 1);
    group.outputGroupDataInit(0);
    record = group.GetLoadPresetSceneCyclically();
    EXPECT_EQ(+record.enable, 0);
    EXPECT_EQ(+record.interval, 10u);
    EXPECT_EQ(+record.cnt, 0);
    EXPECT_TRUE(idsOf(group).empty());
    // An index without a scene answers 0, while a surviving scene 3 would answer 3.
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(0), 0);
    SPresetSceneName name;
    EXPECT_EQ(group.GetPresetSceneName(3, name), 0);
}

TEST(PresetSceneMap, CreateLookUpAndDelete)
{
    COutputGroup group;
    SPresetSceneName name;
    tagSPresetSceneOGInfo info;
    // 7 is not a flag value, so an unwanted write would show.
    uint8_t flag = 7;
    PresetSceneVibMap vib;
    // No scene: every operation on it answers 0 and leaves the outputs alone.
    EXPECT_EQ(group.SavePresetScene(5), 0);
    EXPECT_EQ(group.LoadPresetScene(5), 0);
    EXPECT_EQ(group.SetPresetLoadColorAndBrightParam(5, 1), 0);
    group.GetPresetLoadColorAndBrightParam(5, flag);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(group.ModifyPresetSceneName(5, sceneName("a")), 0);
    EXPECT_EQ(group.GetPresetSceneName(5, name), 0);
    EXPECT_EQ(group.SavePresetSceneOGInfo(5, info), 0);
    EXPECT_EQ(group.SavePresetSceneVibInfo(5, vib), 0);
    EXPECT_EQ(group.GetPresetSceneOGInfo(5, info), 0);
    EXPECT_EQ(group.GetPresetSceneVibInfo(5, vib), 0);
    EXPECT_EQ(group.ModifyPresetSceneHotplug(), 0);

    // The second argument decides whether a missing scene is created. With 0 the map stays empty,
    // as the two checks that follow confirm.
    group.getPresetSceneInfo(5, 0);
    EXPECT_EQ(group.GetPresetSceneName(5, name), 0);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(0), 0);

    group.getPresetSceneInfo(5, 1);
    EXPECT_EQ(group.GetPresetSceneName(5, name), 1);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(0), 5);
    // An index past the last scene answers 0, which looks the same as scene id 0, while 0xFFFF
    // comes back as 0xFFFF.
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(1), 0);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(0xFFFF), 0xFFFF);

    EXPECT_EQ(group.ModifyPresetSceneName(5, sceneName("Stage")), 1);
    // Storing the same name again answers 0, so the answer reports a change and not merely that
    // the scene exists.
    EXPECT_EQ(group.ModifyPresetSceneName(5, sceneName("Stage")), 0);
    ASSERT_EQ(group.SetPresetLoadColorAndBrightParam(5, 1), 1);
    group.GetPresetLoadColorAndBrightParam(5, flag);
    EXPECT_EQ(flag, 1);
    // A copy handed out is independent of the stored scene.
    CPresetSceneInfo copy = group.getPresetSceneInfo(5, 1);
    copy.ModifyPresetSceneName(sceneName("Other"));
    group.GetPresetSceneName(5, name);
    EXPECT_STREQ(reinterpret_cast<const char*>(name.name), "Stage");
    // The argument here is the id 5. The only index in use is 0, so a lookup by position would not
    // find this scene.
    group.getPresetSceneInfoByPresetIdx(5).GetPresetSceneName(name);
    EXPECT_STREQ(reinterpret_cast<const char*>(name.name), "Stage");

    // Indexes follow ascending ids and not the order of creation: with 2, 5 and 9 stored, index 0
    // is 2 and index 2 is 9. Deleting 5 moves 9 down to index 1.
    group.getPresetSceneInfo(2, 1);
    group.getPresetSceneInfo(9, 1);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(0), 2);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(2), 9);
    group.deletePresetSceneInfo(5);
    // Deleting an id that is not stored must leave the others alone.
    group.deletePresetSceneInfo(77);
    EXPECT_EQ(group.getPresetSceneIdByPresetIdx(1), 9);
    // 0xFFFF is not a stored id, yet scene 2 must be gone afterwards. The same value empties the
    // id list with operation 1.
    group.deletePresetSceneInfo(0xFFFF);
    EXPECT_EQ(group.GetPresetSceneName(2, name), 0);
    group.getPresetSceneInfo(4, 1);
    group.ClearPresetSceneInfo();
    EXPECT_EQ(group.GetPresetSceneName(4, name), 0);

    // Assignment leaves the target's scenes as they were.
    COutputGroup other;
    // Scene 8 exists only in the source and scene 1 only in the target, so the two checks tell
    // copying, merging and keeping apart.
    other.getPresetSceneInfo(8, 1);
    group.getPresetSceneInfo(1, 1);
    group = other;
    EXPECT_EQ(group.GetPresetSceneName(1, name), 1);
    EXPECT_EQ(group.GetPresetSceneName(8, name), 0);
}

TEST(PresetScene, NewSceneAndPlainParts)
{
    CPresetSceneInfo scene;
    // The flag, the name and the layer list are filled beforehand, so the checks show that reading
    // a new scene overwrites all three.
    uint8_t flag = 9;
    scene.GetPresetLoadColorAndBrightParam(flag);
    EXPECT_EQ(flag, 0);
    SPresetSceneName name = sceneName("x");
    scene.GetPresetSceneName(name);
    EXPECT_EQ(std::memcmp(name.name, SPresetSceneName{}.name, sizeof(name.name)), 0);
    tagSPresetSceneOGInfo info;
    info.layers.resize(3);
    scene.GetPresetSceneOGInfo(info);
    EXPECT_TRUE(info.layers.empty());
    // The parameters of a new scene are compared byte by byte, so a field added with another
    // default fails here. One byte is 1, the first of preciseColorManagement, and the rest are 0.
    uint8_t bytes[sizeof(info.param)];
    std::memcpy(bytes, &info.param, sizeof(bytes));
    const size_t enable = offsetof(tagSPresetSceneOGParam, preciseColorManagement);
    for (size_t i = 0; i < sizeof(bytes); ++i) {
        EXPECT_EQ(bytes[i], i == enable ? 1 : 0) << i;
    }
    PresetSceneVibMap vib;
    scene.GetPresetSceneVibInfo(vib);
    EXPECT_TRUE(vib.empty());

    EXPECT_EQ(scene.SetPresetLoadColorAndBrightParam(1), 1);
    EXPECT_EQ(scene.SetPresetLoadColorAndBrightParam(1), 0);

    // A 64-byte name keeps all its bytes; a shorter one clears what was there.
    SPresetSceneName full;
    // No terminating zero is left, so these names must be compared with memcmp over the full array
    // and not as C strings.
    std::memset(full.name, 'A', sizeof(full.name));
    EXPECT_EQ(scene.ModifyPresetSceneName(full), 1);
    scene.GetPresetSceneName(name);
    EXPECT_EQ(std::memcmp(name.name, full.name, sizeof(name.name)), 0);
    SPresetSceneName shorter = sceneName("Hi");
    shorter.name[5] = 'Z';  // after the terminating zero: compared, not stored
    EXPECT_EQ(scene.ModifyPresetSceneName(shorter), 1);
    scene.GetPresetSceneName(name);
    // The expected name has zeros after its text, so equality shows that both the old A bytes and
    // the Z are gone.
    EXPECT_EQ(std::memcmp(name.name, sceneName("Hi").name, sizeof(name.name)), 0);

    // Layer list.
    tagSPresetSceneOGInfo two;
    two.layers = {layerAt(1, 0, 1, 0, 100), layerAt(1, 1, 1, 5, 200)};
    scene.SavePresetSceneOGInfo(two);
    // The list already has two layers, so the call keeps them with their contents.
    scene.CreateLayerInPresetScene(2);
    scene.GetPresetSceneOGInfo(info);
    ASSERT_EQ(info.layers.size(), 2u);
    EXPECT_EQ(+info.layers[1].info.width, 200u);
    two.layers.push_back(layerAt(1, 2, 1, 0, 300));
    scene.SavePresetSceneOGInfo(two);
    // Three layers do not match the requested two, so the list is rebuilt with blank ones.
    // Trimming would have left width 100 and slot 1 instead of zeros.
    scene.CreateLayerInPresetScene(2);
    scene.GetPresetSceneOGInfo(info);
    ASSERT_EQ(info.layers.size(), 2u);
    EXPECT_EQ(+info.layers[0].info.width, 0u);
    EXPECT_EQ(+info.layers[1].video.slot, 0);
    scene.ClearLayerInfoInPresetScene();
    scene.GetPresetSceneOGInfo(info);
    EXPECT_TRUE(info.layers.empty());

    // Port colour map: the given records replace the scene's; reading appends.
    const tagSBoardKey key{3, kBoardType};
    const tagSBoardKey gone{6, kBoardType};
    // This entry has to disappear when the given map is saved, which the map size of 1 below
    // proves.
    scene.CreateInputBoardColorAndBrightMap(gone, 2);
    PresetSceneVibMap given;
    for (uint8_t i = 0; i < 3; ++i) {
        SInputBoardPortColorAndBrightData record;
        record.portIdx = i;
        record.bright.bright = static_cast<uint16_t>(1000 + i);
        given[key].push_back(record);
    }
    scene.SavePresetSceneVibInfo(given);
    PresetSceneVibMap out;
    // Two blank records are already there, so reading three more gives five, with the scene's
    // records at positions 2 to 4.
    out[key].resize(2);
    scene.GetPresetSceneVibInfo(out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[key].size(), 5u);
    EXPECT_EQ(+out[key][2].bright.bright, 1000);
    EXPECT_EQ(+out[key][4].bright.bright, 1002);
    scene.CreateInputBoardColorAndBrightMap(key, 1);  // an existing entry stays
    // Reading appends, so without the clear the count would be 8 instead of 3.
    out.clear();
    scene.GetPresetSceneVibInfo(out);
    EXPECT_EQ(out[key].size(), 3u);
    scene.ClearInputBoardColorAndBrightMap();
    out.clear();
    scene.GetPresetSceneVibInfo(out);
    EXPECT_TRUE(out.empty());
}

TEST(PresetScene, SaveTakesLayersParametersAndPorts)
{
    applyChassis();
    inputBoard(1);
    inputBoard(2);
    for (uint16_t slot : {1, 2}) {
        for (uint8_t port = 0; port < 4; ++port) {
            CVideoSource* source = sourceOf(slot, port);
            ASSERT_NE(source, nullptr);
            // Each port gets its own values, so a record stored under the wrong port is noticed:
            // slot 2, port 3 has brightness 203, hue -3 and temperature 5003.
            source->setVideoBright(tagSVibVideoBright{static_cast<uint16_t>(slot * 100 + port)});
            tagSVibVideoColorAdjust adjust;
            adjust.hue = -port;
            source->setVideoColorAdjust(adjust);
            tagSVibVideoColorTemp temp;
            temp.temperature = static_cast<uint16_t>(5000 + port);
            source->setVideoColorTemp(temp);
        }
    }
    COutputGroup group;
    // Emptied first so that the layers set at index 0 and 1 are the whole list.
    group.DeleteAllLayer();
    group.SetOGLayerInfoData(0, layerAt(1, 1, 0, 10, 640));
    group.SetOGLayerInfoData(1, layerAt(2, 2, 0, 20, 320));
    group.SetOGBright(4321);
    group.SetOGMaxBright(9000);
    tagSOGColorAdjust adjust;
    adjust.contrast = 1234;
    group.SetOGColorAdjustInfo(adjust);
    // SavePresetScene answers 0 for a scene that does not exist, so it is created first.
    group.getPresetSceneInfo(1, 1);
    ASSERT_EQ(group.SavePresetScene(1), 1);

    tagSPresetSceneOGInfo info;
    ASSERT_EQ(group.GetPresetSceneOGInfo(1, info), 1);
    ASSERT_EQ(info.layers.size(), 2u);
    EXPECT_EQ(+info.layers[0].info.width, 640u);
    EXPECT_EQ(+info.layers[1].video.slot, 2);
    EXPECT_EQ(+info.param.bright, 4321);
    EXPECT_EQ(+info.param.maxBright, 9000);
    EXPECT_EQ(+info.param.colorAdjust.contrast, 1234);
    // The test does not set these values, so they are the group's defaults. The enable value of 0
    // also shows that saving replaced the 1 a new scene starts with.
    EXPECT_EQ(+info.param.colorTemperature.temperature, 6504);
    EXPECT_EQ(+info.param.preciseColorManagement.enable, 0);
    EXPECT_EQ(+info.param.preciseColorManagement.afterCaliScreenColorSpaceBright, 1000);

    PresetSceneVibMap vib;
    ASSERT_EQ(group.GetPresetSceneVibInfo(1, vib), 1);
    // One entry per present input board with ports (other tests may have added some).
    size_t boards = 0;
    for (const auto& board : model()->getInputBoardSimulators(1)) {
        boards += board->getInputPortSimulators().empty() ? 0 : 1;
    }
    EXPECT_EQ(vib.size(), boards);
    for (uint16_t slot : {1, 2}) {
        // Indexing adds an empty entry for a missing key, so this has to come after the size
        // check. The record count then catches a missing board.
        const auto& records = vib[tagSBoardKey{slot, kBoardType}];
        ASSERT_EQ(records.size(), 4u) << slot;
        for (uint8_t port = 0; port < 4; ++port) {
            const SInputBoardPortColorAndBrightData& r = records[port];
            EXPECT_EQ(+r.slot, slot);
            EXPECT_EQ(+r.boardType, kBoardType);
            EXPECT_EQ(+r.portType, kPortTypes[port]);
            EXPECT_EQ(+r.portIdx, port);
            EXPECT_EQ(+r.bright.bright, slot * 100 + port);
            EXPECT_EQ(+r.colorAdjust.hue, -port);
            EXPECT_EQ(+r.colorTemp.temperature, 5000 + port);
        }
    }

    // Saving one scene leaves another as it was.
    tagSPresetSceneOGInfo seven;
    seven.layers = {layerAt(9, 0, 0, 0, 77)};
    group.getPresetSceneInfo(7, 1);
    group.SavePresetSceneOGInfo(7, seven);
    // Changed so that a save of scene 1 that also wrote to scene 7 would show there instead of 0.
    group.SetOGBright(1111);
    ASSERT_EQ(group.SavePresetScene(1), 1);
    ASSERT_EQ(group.GetPresetSceneOGInfo(7, info), 1);
    ASSERT_EQ(info.layers.size(), 1u);
    EXPECT_EQ(+info.layers[0].info.width, 77u);
    EXPECT_EQ(+info.param.bright, 0);

    // After a board was taken out only the other one is kept.
    inputBoard(1, false);
    ASSERT_EQ(group.SavePresetScene(1), 1);
    vib.clear();
    group.GetPresetSceneVibInfo(1, vib);
    EXPECT_EQ(vib.size(), boards - 1);
    EXPECT_EQ(vib.count(tagSBoardKey{1, kBoardType}), 0u);
    EXPECT_EQ(vib.count(tagSBoardKey{2, kBoardType}), 1u);
    // Puts the board back, since the model is shared with the other tests.
    inputBoard(1);
}

TEST(PresetScene, LoadRestoresColourOnlyWithTheFlag)
{
    applyChassis();
    inputBoard(1);
    COutputGroup group;
    group.getPresetSceneInfo(2, 1);
    tagSPresetSceneOGInfo info;
    info.layers = {layerAt(1, 0, 0, 0, 111), layerAt(1, 1, 0, 0, 222), layerAt(1, 2, 0, 0, 333)};
    info.param.bright = 2000;
    info.param.maxBright = 3000;
    info.param.colorAdjust.saturation = 4444;
    info.param.colorTemperature.temperature = 3200;
    info.param.splitLine.enable = 1;
    info.param.splitLine.pos[0][0] = 960;
    info.param.preciseColorManagement.outputColorSpace = 3;
    group.SavePresetSceneOGInfo(2, info);
    PresetSceneVibMap vib;
    SInputBoardPortColorAndBrightData port1;
    port1.portIdx = 1;
    port1.bright.bright = 2468;
    port1.colorAdjust.contrast = 1357;
    port1.colorTemp.temperature = 9300;
    SInputBoardPortColorAndBrightData missingPort;
    missingPort.portIdx = 9;
    // Port 9 is not on board 1, and this test adds no board 6. Loading must pass over such
    // records, still apply port 1 and answer 1.
    vib[tagSBoardKey{1, kBoardType}] = {port1, missingPort};
    vib[tagSBoardKey{6, kBoardType}] = {port1};
    group.SavePresetSceneVibInfo(2, vib);

    // Differs from the scene's 3000, so the checks below show that loading keeps the group's own
    // maximum, with or without the flag.
    group.SetOGMaxBright(500);
    // Read before loading because an earlier test may have left any value in the shared model.
    const uint16_t portBright = sourceOf(1, 1)->getVideoBright().bright;
    const uint16_t otherPortBright = sourceOf(1, 0)->getVideoBright().bright;
    ASSERT_EQ(group.LoadPresetScene(2), 1);
    const std::vector<tagSOGLayerInfoData> layers = group.GetOGLayersInfo();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(+layers[2].info.width, 333u);
    tagSOGInfo record = group.GetOGInfo();
    EXPECT_EQ(+record.canvasSplitLine.enable, 1);
    EXPECT_EQ(+record.canvasSplitLine.pos[0][0], 960);
    // The maximum is in the upper 16 bits and the brightness in the lower: 500 * 65536 + 10000 =
    // 32778000. Without the flag the layers and the split line are loaded, while brightness,
    // colour and port settings stay as they were.
    EXPECT_EQ(group.GetOGBright(), (500u << 16) | 10000u);
    EXPECT_EQ(+group.GetOGColorAdjust().saturation, 10000);
    EXPECT_EQ(+record.preciseColorManagement.outputColorSpace, 0);
    EXPECT_EQ(sourceOf(1, 1)->getVideoBright().bright, portBright);

    // With the flag set the same load also brings the colour values and the port settings. Only
    // the lower half of the brightness changes, from 10000 to 2000.
    ASSERT_EQ(group.SetPresetLoadColorAndBrightParam(2, 1), 1);
    ASSERT_EQ(group.LoadPresetScene(2), 1);
    EXPECT_EQ(group.GetOGBright(), (500u << 16) | 2000u);
    EXPECT_EQ(+group.GetOGColorAdjust().saturation, 4444);
    EXPECT_EQ(+group.GetOGColorTemperature().temperature, 3200);
    EXPECT_EQ(+group.GetOGInfo().preciseColorManagement.outputColorSpace, 3);
    CVideoSource* source = sourceOf(1, 1);
    EXPECT_EQ(+source->getVideoBright().bright, 2468);
    EXPECT_EQ(+source->getVideoColorAdjust().contrast, 1357);
    EXPECT_EQ(+source->getVideoColorTemp().temperature, 9300);
    // Port 0 has no record in the scene, so loading must not touch it.
    EXPECT_EQ(+sourceOf(1, 0)->getVideoBright().bright, otherPortBright);
}

TEST(PresetScene, HotplugCheck)
{
    applyChassis();
    inputBoard(1);
    // Only port 0 exists here, so a layer on port 2 of this board must fail although other boards
    // have such a port.
    inputBoard(4, true, 1);
    inputBoard(2);
    CVideoSource* source = sourceOf(1, 2);
    ASSERT_NE(source, nullptr);
    tagSVibVideoMultiClip clip;
    clip.width = 100;
    ASSERT_EQ(source->AddVibVideoMultiClip(clip), 1);
    // The id is read back instead of assumed, because the shared source may already hold clips
    // from earlier.
    const uint8_t clipId = source->GetVideoMultiClips().clips.back().clipId;
    // Board 2 carries a clip of the same id on the same port index.
    CVideoSource* other = sourceOf(2, 2);
    ASSERT_NE(other, nullptr);
    // Adds clips until the last id reaches clipId. Without this twin, a check that compared only
    // port and clip and ignored the board could not be told from a correct one.
    while (other->GetVideoMultiClips().clips.empty() || other->GetVideoMultiClips().clips.back().clipId < clipId) {
        ASSERT_EQ(other->AddVibVideoMultiClip(clip), 1);
    }
    ASSERT_EQ(other->GetVideoMultiClips().clips.back().clipId, clipId);

    struct HotplugCase {
        const char* what;
        std::vector<tagSOGLayerInfoData> layers;
        uint8_t colourFlag;
        std::vector<uint16_t> colourSlots;
        int answer;
        // Null means that no line about an invalid scene may be logged.
        const char* logged;
    };
    // A window fits when x plus width is at most the canvas width: 0 + 3840 passes, 100 + 3840 =
    // 3940 does not. In 32 bits 0xFFFFFF00 + 0x200 would wrap to 256 and seem to fit, so the sum
    // must not wrap. If the board or port is missing, both logged values are 0.
    const std::vector<HotplugCase> cases = {
        {"no layers", {}, 0, {}, 1, nullptr},
        {"layer inside the canvas with its clip", {layerAt(1, 2, clipId, 0, 3840)}, 0, {}, 1, nullptr},
        {"clip id no longer in the picture", {layerAt(1, 2, clipId + 1, 0, 3840)}, 0, {}, 0,
         "matchClipId= 0, inBackGround = 1"},
        {"window 100 pixels wider than the canvas", {layerAt(1, 2, clipId, 0, 3940)}, 0, {}, 0,
         "matchClipId= 1, inBackGround = 0"},
        {"window past the right edge", {layerAt(1, 2, clipId, 100, 3840)}, 0, {}, 0,
         "matchClipId= 1, inBackGround = 0"},
        {"window so large it would wrap", {layerAt(1, 2, clipId, 0xFFFFFF00u, 0x200)}, 0, {}, 0,
         "matchClipId= 1, inBackGround = 0"},
        {"port missing on the board", {layerAt(1, 7, clipId, 0, 100)}, 0, {}, 0, "matchClipId= 0, inBackGround = 0"},
        {"port missing on its board, present on a later one", {layerAt(4, 2, clipId, 0, 100)}, 0, {}, 0,
         "matchClipId= 0, inBackGround = 0"},
        {"board missing", {layerAt(6, 2, clipId, 0, 100)}, 0, {}, 0, "matchClipId= 0, inBackGround = 0"},
        {"colour map of present boards", {}, 1, {1, 2}, 1, nullptr},
        {"colour map with a missing board", {}, 1, {1, 6}, 0, "matchBoard= 0"},
        {"colour map not checked without the flag", {}, 0, {6}, 1, nullptr},
    };
    for (const HotplugCase& c : cases) {
        CPresetSceneInfo scene;
        scene.ModifyPresetSceneName(sceneName("Show"));
        tagSPresetSceneOGInfo info;
        info.layers = c.layers;
        scene.SavePresetSceneOGInfo(info);
        scene.SetPresetLoadColorAndBrightParam(c.colourFlag);
        for (uint16_t slot : c.colourSlots) {
            scene.CreateInputBoardColorAndBrightMap(tagSBoardKey{slot, kBoardType}, 4);
        }
        // A new group supplies the default canvas, which is wide enough for 3840 but not for 3940.
        COutputGroup group;
        // Created for each case after the scene is set up, so the counts start at zero.
        LogCapture capture;
        EXPECT_EQ(scene.ModifyPresetSceneHotplug(group), c.answer) << c.what;
        if (c.logged != nullptr) {
            EXPECT_EQ(capture.count(std::string("invalid Preset = Show, ") + c.logged), 1u) << c.what;
        } else {
            EXPECT_EQ(capture.count("invalid Preset"), 0u) << c.what;
        }
    }

    // The group answers 1 only when every stored scene passes.
    COutputGroup group;
    group.getPresetSceneInfo(1, 1);
    tagSPresetSceneOGInfo good;
    good.layers = {layerAt(1, 2, clipId, 0, 1920)};
    group.SavePresetSceneOGInfo(1, good);
    EXPECT_EQ(group.ModifyPresetSceneHotplug(), 1);
    group.getPresetSceneInfo(4, 1);
    tagSPresetSceneOGInfo bad;
    bad.layers = {layerAt(1, 2, clipId, 0, 5000)};
    group.SavePresetSceneOGInfo(4, bad);
    EXPECT_EQ(group.ModifyPresetSceneHotplug(), 0);
    // Removing the failing scene restores the answer, so the result is worked out anew on each
    // call.
    group.deletePresetSceneInfo(4);
    EXPECT_EQ(group.ModifyPresetSceneHotplug(), 1);
    // The canvas of the group decides.
    tagSOGCanvasSize small;
    small.canvasWidth = 1000;
    small.canvasHeight = 2160;
    // The stored scene is unchanged, but its width of 1920 no longer fits a canvas of 1000.
    group.SetOGCanvasSize(small);
    EXPECT_EQ(group.ModifyPresetSceneHotplug(), 0);
}

// Saving, loading and checking scenes while other threads change the same
// group's layers and settings. Run under the thread sanitizer build; the
// normal build checks that nothing crashes or deadlocks.
TEST(PresetSceneConcurrency, ScenesWhileLayersAnd3DChange)
{
    const auto level = spdlog::get_level();
    // Keeps messages below error level out of the log during thousands of rounds. The old level is
    // restored at the end.
    spdlog::set_level(spdlog::level::err);
    applyChassis();
    inputBoard(1);
    COutputGroup group;
    for (uint16_t id : {1, 2}) {
        group.SetPresetSceneCnt(id, 0);
        group.getPresetSceneInfo(id, 1);
    }
    // Only scene 2 has the flag, so the saving and loading thread takes both the path with colour
    // and the one without.
    group.SetPresetLoadColorAndBrightParam(2, 1);

    constexpr int kRounds = 2000;
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable finished;
    auto worker = [&](std::function<void(int)> step) {
        // Counted before the thread starts, so the wait below cannot see zero while a worker has
        // yet to begin.
        ++running;
        // The step is captured by value because the parameter is gone once this lambda returns.
        // The locals captured by reference outlive the threads, which are joined below.
        return std::thread([&, step] {
            for (int round = 0; round < kRounds; ++round) {
                step(round);
            }
            // Changing the counter under the mutex prevents a lost wake-up between the waiter's
            // test of the condition and its sleep.
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            finished.notify_all();
        });
    };
    std::vector<std::thread> threads;
    threads.push_back(worker([&](int round) {
        const uint16_t id = static_cast<uint16_t>(1 + round % 2);
        group.SavePresetScene(id);
        group.LoadPresetScene(id);
    }));
    threads.push_back(worker([&](int) {
        const int usable = group.ModifyPresetSceneHotplug();
        // Switches the valid flag of id 1 by the result of the check: operation 2 validates and 3
        // invalidates.
        group.SetPresetSceneCnt(1, usable != 0 ? 2 : 3);
        tagSPresetSceneOGInfo info;
        group.GetPresetSceneOGInfo(2, info);
        group.getPresetSceneInfo(1, 1);
        group.getPresetSceneIdByPresetIdx(1);
    }));
    threads.push_back(worker([&](int round) {
        const auto i = static_cast<uint8_t>(round % 4);
        group.SetOGLayerInfoData(i, layerAt(1, i, 0, static_cast<uint32_t>(round), 1920));
        group.SetOGLayerVideo(i, layerAt(1, static_cast<uint8_t>(round % 3), 0, 0, 0).video);
        group.MoveOGLayer(0, static_cast<uint8_t>(1 + round % 4));
        // Deleting now and then makes the list shrink and grow, so the other threads meet indexes
        // that have just gone. The answers are ignored because they depend on timing.
        if (round % 7 == 0) {
            group.DeleteOGLayer(static_cast<uint8_t>(round % 3));
        }
        group.SetOGBright(static_cast<uint16_t>(round));
        group.GetOGLayersInfo();
    }));
    threads.push_back(worker([&](int round) {
        tagSOGCanvasSize size;
        // Alternates the width, so a scene may pass the check in one round and fail in the next.
        size.canvasWidth = round % 2 == 0 ? 3840u : 1920u;
        group.SetOGCanvasSize(size);
        if (round % 50 == 0) {
            group.ModifyOutputGroupLayerInfoHotplug();
        }
        tagSOGLayerInfoData layer;
        group.GetOGLayerInfo(0, layer);
        group.AddLastPresetSceneID();
    }));
    // The computed 3D layout lives under the layer lock too.
    threads.push_back(worker([&](int round) {
        group.Enable3D(static_cast<uint8_t>(round % 2));
        if (round % 5 == 0) {
            group.Clear3DInfoTemp();
        }
        group.SetOG3DLayerInfo({layerAt(1, 0, 0, static_cast<uint32_t>(round), 1920)});
        std::vector<std::unique_ptr<tagSOG3DLayerVibVideoClip>> clips;
        clips.push_back(std::make_unique<tagSOG3DLayerVibVideoClip>());
        // The null entry sits at index 1, which the query below asks for in odd rounds.
        clips.push_back(nullptr);
        group.SetOG3DLayerVibVideoClip(std::move(clips));
        tagSVibVideoMultiClip clip;
        group.GetOG3DLayerVibVideoClipInfo(static_cast<uint8_t>(round % 2), clip);
        group.GetOG3DMode(static_cast<uint8_t>(round % 4));
        group.GetOG3DRightEyeOffset();
    }));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit turns a deadlock into a visible failure instead of a run that hangs.
        if (!finished.wait_for(lock, std::chrono::seconds(120), [&] { return running == 0; })) {
            std::fprintf(stderr, "preset scenes and layers deadlocked\n");
            // Stuck threads cannot be joined, and destroying a joinable std::thread ends the
            // program anyway, so it stops here after printing the reason.
            std::abort();
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    spdlog::set_level(level);
    // The final layers depend on how the threads interleaved, so only the upper limit can be
    // checked, for the group and for the saved scene.
    EXPECT_LE(group.GetOGLayersInfo().size(), size_t{COutputGroup::kMaxLayers});
    tagSPresetSceneOGInfo info;
    EXPECT_EQ(group.GetPresetSceneOGInfo(1, info), 1);
    EXPECT_LE(info.layers.size(), size_t{COutputGroup::kMaxLayers});
}

}  // namespace

}  // namespace preset_scene_test
