/*
 * Checks that the inspector's state document follows the device model and the simulated hardware:
 * a test edits a model, calls refresh() on a CStateTracker and compares version(), text() and
 * drawing() with what it set. The text and the drawing show the models as of the last refresh(),
 * so an edit stays out of sight until the next one. The device model, the simulator and the frame
 * tap are shared by the whole process, which is why several tests clear parts of them before or
 * after use. StateHardware loads the shipped board report for the tests that need boards, cables
 * and signals.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/fpgaTestFile.h"
#include "core/frameWrapper.h"
#include "hardware/HardwareEvents.h"
#include "hardware/SimulatedHardware.h"
#include "hardware/TestDevice.h"
#include "miravo/ShippedChassis.h"
#include "platform/Platform.h"
#include "service/BoardFrameTap.h"
#include "inspector/StateRoutes.h"

namespace inspector_state_test {

using nlohmann::json;

namespace {

// Whether the document passes docs/inspector-state.schema.json.
bool passesSchema(const std::string& text)
{
    const std::string path = (TestHome::path() / "state.json").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream could still hold the text in its buffer when Python opens the path.
    std::ofstream(path) << text;
    // The script stands in single quotes for the shell and gets the document as argv[1] and the
    // schema as argv[2]. A mismatch raises an exception, so Python ends with a non-zero status and
    // the function returns false; an interpreter or jsonschema module that cannot be loaded gives
    // false as well.
    const std::string command = std::string(BEXON_PYTHON3) +
                                " -c 'import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                                "json.load(open(sys.argv[2])))' " + path + " " BEXON_SOURCE_DIR "/docs/inspector-state.schema.json";
    return std::system(command.c_str()) == 0;
}

// The device model's cabinets replaced by count new ones on ports 1 up,
// chained in turn, with ids from firstId + 1; as the model holds them.
std::vector<SCabinetInfo> freshCabinets(CDeviceBase& device, uint32_t count, uint32_t firstId)
{
    // The device model may still hold cabinets of an earlier test, and callers assert the exact
    // number they get back.
    device.DeleteAllCabinet(false);
    for (uint32_t n = 1; n <= count; ++n) {
        // With count 3 and firstId 0x7000 the calls take port 1 with id 0x7001 and place 0, port 2
        // with 0x7002 and place 1, port 3 with 0x7003 and place 2. EXPECT is used because ASSERT
        // returns void and does not compile in a function that returns a value.
        EXPECT_TRUE(addTestCabinet(device, static_cast<uint16_t>(n), 1, firstId + n, static_cast<int>(n) - 1));
    }
    std::vector<SCabinetInfo> held;
    device.GetAllCabinetInfo(held);
    return held;
}

}  // namespace

// Walks one tracker through four versions' worth of looks: the first read is version 1, two
// refreshes without a visible change keep it, then a brightness and a position each add one.
TEST(InspectorState, ShowsEveryCabinetWithItsPlaceAndTheVersionGrowsOnlyOnAChange)
{
    CDeviceBase& device = *testDevice();
    const std::vector<SCabinetInfo> held = freshCabinets(device, 3, 0x7000);
    ASSERT_EQ(held.size(), 3u);
    ASSERT_TRUE(device.SetCabinetPosition(held[1].id, SPoint{256, 128}));

    inspector::CStateTracker tracker;
    tracker.refresh();
    const json doc = json::parse(tracker.text());
    EXPECT_TRUE(passesSchema(tracker.text()));
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["version"], 1);
    const json& cabinets = doc["wall"]["cabinets"];
    ASSERT_EQ(cabinets.size(), 3u);
    for (const SCabinetInfo& c : held) {
        SCOPED_TRACE(c.id.ToString());
        // The list in held was read before held[1] was moved, so its position there is out of
        // date. It supplies the ids here, and the values to compare are read again.
        const SCabinetInfo now = device.GetCabinetInfo(c.id);
        // Cabinets are looked up by id, so the test does not depend on their order in the
        // document.
        const auto shown = std::find_if(cabinets.begin(), cabinets.end(), [&](const json& j) { return j["id"] == c.id.ToString(); });
        ASSERT_NE(shown, cabinets.end());
        EXPECT_EQ((*shown)["x"], now.position.x);
        EXPECT_EQ((*shown)["y"], now.position.y);
        EXPECT_EQ((*shown)["width"], now.size.width);
        EXPECT_EQ((*shown)["height"], now.size.height);
        EXPECT_EQ((*shown)["port"], now.iPortIndex);
        EXPECT_EQ((*shown)["chain_index"], now.iStringIndex);
        EXPECT_EQ((*shown)["param_id"], now.uParamType);
    }

    // Nothing shown changed: the same version, whatever the clock did.
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 1u);
    // Frames sent to the boards are counted, not compared.
    CBoardFrameTap::instance().record("spi", "counted", 1, 2, nullptr, 0);
    // The text must carry the new count although the version stays at 1, so an equal version does
    // not mean an equal text. The exact count of 1 relies on no other test here recording under
    // this name.
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 1u);
    EXPECT_EQ(json::parse(tracker.text())["service"]["frames_to_boards"]["by_kind"]["counted"], 1);

    // Picks a value that differs from the present one, 56 when it is 55 and 55 otherwise. Setting
    // the same brightness again would be no change, and the version would stay at 1.
    const int brightness = device.GetBrightness() == 55 ? 56 : 55;
    ASSERT_TRUE(device.SetBrightness(brightness));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 2u);
    EXPECT_EQ(json::parse(tracker.text())["picture"]["brightness"], brightness);
    ASSERT_TRUE(device.SetCabinetPosition(held[0].id, SPoint{512, 0}));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 3u);
}

// Covers the three outcomes of a request for the state: an answer at once, a refusal of a
// malformed query, and no answer yet, which stands for waiting.
TEST(InspectorState, TheLongPollAnswersANewerOrForeignVersionAtOnceAndWaitsOnTheCurrentOne)
{
    testDevice();
    inspector::CStateTracker tracker;
    tracker.refresh();
    // A new tracker is at version 1 after its first refresh, so the queries below come out as
    // since=0 for an older version, since=6 for one this tracker never gave, and since=1 for the
    // current one.
    const uint64_t current = tracker.version();
    // The result is empty while the request should go on waiting. With last set, the same query
    // gets a 304 instead, so that a poll can end without news.
    const auto ask = [&](const std::string& query, bool last) {
        inspector::Request request;
        request.method = "GET";
        request.path = "/api/state";
        request.query = query;
        return tracker.answer(request, last);
    };
    struct Case {
        std::string query;
        bool last;
        int status;  // 0: it waits
    };
    // Both too low and too high a number get the whole document, as only the current version means
    // that the client is up to date. The four 400 rows are an empty number, a text, a second
    // parameter after a valid one, and an unknown parameter.
    const std::vector<Case> cases = {
        {"", false, 200},
        {"since=" + std::to_string(current - 1), false, 200},
        {"since=" + std::to_string(current + 5), false, 200},
        {"since=" + std::to_string(current), false, 0},
        {"since=" + std::to_string(current), true, 304},
        {"since=", false, 400},
        {"since=x", false, 400},
        {"since=1&x=2", false, 400},
        {"other=1", false, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto answer = ask(c.query, c.last);
        // An empty answer is turned into 0, so that waiting can be compared in the same way as a
        // status.
        EXPECT_EQ(answer ? answer->status : 0, c.status);
        if (c.status == 200) {
            EXPECT_EQ(json::parse(answer->body)["version"], current);
        }
    }
}

// The simulated hardware as the shipped board report makes it, taken into
// the hardware model as the FPGA link's replay would.
class StateHardware : public ::testing::Test {
protected:
    // Both resets come before the report goes in, so that nothing left by an earlier test mixes
    // with it. takeReport() has to be last, since it passes on what setReport() stored.
    void SetUp() override
    {
        testDevice();
        platform::desktop::Reset();
        CSimulatedHardware::instance().reset();
        fpgatestfile::Frames frames;
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // a simulator without its boards.
        ASSERT_TRUE(fpgatestfile::read(BEXON_SHIPPED_FPGAINFO, frames));
        CSimulatedHardware::instance().setReport(frames);
        takeReport();
    }
    // Pulled boards, cut links and a silent FPGA link live in the one simulator of the process and
    // would otherwise reach the tests that follow.
    void TearDown() override { CSimulatedHardware::instance().reset(); }

    // Copies the simulator's present frames into the hardware model. An event alone changes the
    // simulator; whatever is drawn from the hardware model, such as the reason a cabinet is dark,
    // needs this call after the event.
    static void takeReport()
    {
        // Filled by reportFrames() as an output and not used further here.
        uint64_t generation = 0;
        shippedchassis::applyReport(CSimulatedHardware::instance().reportFrames(generation));
    }

    // The one row of the list with that name.
    static json row(const json& list, const std::string& name)
    {
        // value() with a default makes a row without a name count as no match, where a plain
        // lookup could fail on the missing key.
        for (const json& r : list)
            if (r.value("name", "") == name)
                return r;
        // A missing row is recorded as a failure with the whole list in the message, and the
        // caller goes on with an empty object, since a function with a return value cannot use
        // ASSERT or FAIL.
        ADD_FAILURE() << "no row " << name << " in " << list.dump();
        return json::object();
    }

    // GoogleTest builds the fixture anew for each test, so each one starts with a tracker that has
    // read nothing.
    inspector::CStateTracker tracker;
};

TEST_F(StateHardware, TheHardwareMemberShowsWhatEachEventSetAndEachIsAChange)
{
    tracker.refresh();
    json doc = json::parse(tracker.text());
    ASSERT_TRUE(doc.contains("hardware"));
    // This is a reference into doc, which the loop below assigns again. It may be used only up to
    // that loop.
    const json& before = doc["hardware"];
    EXPECT_EQ(row(before["boards"], "slot 1 \u00b7 Board_HDMIx4In")["board_type"], 17);
    EXPECT_EQ(row(before["inputs"], "slot 1 \u00b7 HDMI port 0")["signal"], true);
    EXPECT_EQ(row(before["cables"], "slot 7 \u00b7 port 1")["connected"], true);
    EXPECT_EQ(before["link_silent"], false);
    EXPECT_TRUE(before["chains"].empty());

    struct Case {
        const char* kind;
        json params;
        std::function<void(const json&)> check;
    };
    // The rows run in this order on one simulator and build on each other: the chain of 3 cards
    // set on slot 7 is what the board's return has to bring back. The cable cut is on port 1, so
    // that port 0 still has a connected cable to lose when the board is pulled. Events count
    // ambient sensors from 1 and the document's list from 0, so sensor 2 is ambient[1].
    const std::vector<Case> cases = {
        {"input-signal", {{"slot", 1}, {"port", 0}, {"present", false}},
         [](const json& hw) { EXPECT_EQ(row(hw["inputs"], "slot 1 \u00b7 HDMI port 0")["signal"], false); }},
        {"input-format", {{"slot", 1}, {"port", 1}, {"width", 3840}, {"height", 2160}, {"frameRate", 50}, {"colorDepth", 12}},
         [](const json& hw) {
             const json in = row(hw["inputs"], "slot 1 \u00b7 HDMI port 1");
             EXPECT_EQ(in["width"], 3840);
             EXPECT_EQ(in["height"], 2160);
             EXPECT_NEAR(in["frame_rate"].get<double>(), 50.0, 0.01);
             EXPECT_EQ(in["color_depth"], 12);
         }},
        {"output-link", {{"slot", 7}, {"port", 1}, {"connected", false}},
         [](const json& hw) { EXPECT_EQ(row(hw["cables"], "slot 7 \u00b7 port 1")["connected"], false); }},
        {"board-temperature", {{"slot", 1}, {"celsius", 71.5}},
         [](const json& hw) {
             EXPECT_NEAR(row(hw["boards"], "slot 1 \u00b7 Board_HDMIx4In")["celsius"].get<double>(), 71.5, 0.2);
         }},
        {"ambient-temperature", {{"sensor", 2}, {"celsius", 31.25}},
         [](const json& hw) { EXPECT_DOUBLE_EQ(hw["temperatures"]["ambient"][1].get<double>(), 31.25); }},
        {"ambient-temperature", {{"sensor", 2}, {"celsius", nullptr}},
         [](const json& hw) { EXPECT_TRUE(hw["temperatures"]["ambient"][1].is_null()); }},
        {"genlock", {{"present", true}, {"frameRate", 50}},
         [](const json& hw) {
             EXPECT_EQ(hw["genlock"]["present"], true);
             EXPECT_NEAR(hw["genlock"]["frame_rate"].get<double>(), 50.0, 0.01);
         }},
        {"receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 3}},
         [](const json& hw) { EXPECT_EQ(row(hw["chains"], "slot 7 \u00b7 port 0")["cards"], 3); }},
        {"receiving-card", {{"slot", 7}, {"port", 0}, {"card", 1}, {"temperature", 66}, {"reply", "cut"}},
         [](const json& hw) {
             const json card = row(hw["cards"], "slot 7 \u00b7 port 0 \u00b7 card 1");
             EXPECT_EQ(card["temperature"], 66);
             EXPECT_EQ(card["reply"], "cut");
         }},
        // A pulled board takes its cables and chains with it.
        {"board", {{"slot", 7}, {"present", false}},
         [](const json& hw) {
             // The cable and chain rows stay in the lists while their board is out: they read as
             // disconnected and as 0 cards, with board_present telling why.
             const json cable = row(hw["cables"], "slot 7 \u00b7 port 0");
             EXPECT_EQ(cable["connected"], false);
             EXPECT_EQ(cable["board_present"], false);
             const json chain = row(hw["chains"], "slot 7 \u00b7 port 0");
             EXPECT_EQ(chain["cards"], 0);
             EXPECT_EQ(chain["board_present"], false);
         }},
        {"board", {{"slot", 7}, {"present", true}},
         [](const json& hw) {
             // The cable and the 3 cards come back without being set again, so pulling the board
             // hides these settings but does not erase them.
             EXPECT_EQ(row(hw["cables"], "slot 7 \u00b7 port 0")["connected"], true);
             EXPECT_EQ(row(hw["chains"], "slot 7 \u00b7 port 0")["cards"], 3);
         }},
        {"soc-temperature", {{"celsius", 55.5}},
         [](const json& hw) { EXPECT_DOUBLE_EQ(hw["temperatures"]["soc"].get<double>(), 55.5); }},
        {"fpga-link-silent", {{"seconds", 600}}, [](const json& hw) { EXPECT_EQ(hw["link_silent"], true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + (" " + c.params.dump()));
        // Taken anew for each row, so that every event must add exactly one version: none would
        // mean that it went unseen, two that one event was reported twice.
        const uint64_t version = tracker.version();
        ASSERT_TRUE(hwevents::apply(c.kind, c.params).ok);
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version + 1);
        doc = json::parse(tracker.text());
        c.check(doc["hardware"]);
    }
    // Validated once, after all rows, when the hardware member holds what every event left behind;
    // each validation starts a Python process.
    EXPECT_TRUE(passesSchema(tracker.text()));
}

TEST_F(StateHardware, RowsAreNamedByTheirPlaceAndBoardsByTheirTypesName)
{
    CDeviceBase& device = *testDevice();
    // Ports of one board carry the board's index among its type, their
    // place in their flat number.
    SOutputPort port, second;
    // The flat numbers 4 and 6 must come out as places 0 and 2 on the board in slot 7, giving the
    // names "port 0 (global 4)" and "port 2 (global 6)". Type 131 is the one shown as
    // Board_5GNetport.
    port.mask = SOutputMask{7, 131, 0, 4};
    second.mask = SOutputMask{7, 131, 0, 6};
    device.SetOutputPortInfos({port, second});
    SInputSignal input;
    input.mask.slotNum = 1;
    input.mask.boardType = 17;
    input.mask.sourceIndex = 1;
    input.mask.eSignalType = 17;
    ASSERT_TRUE(device.AddInputSignalInfo(input));
    SReceiverStatus card;
    card.mask = port.mask;
    card.rcv_index = 2;
    // The key is the card's index and has to agree with rcv_index, here 2, which also ends the
    // card's name in the document.
    std::map<int, SReceiverStatus> cards{{2, card}};
    ASSERT_TRUE(device.SetPortReceiversInfo(port.mask, cards));
    tracker.refresh();
    const std::string text = tracker.text();
    const json doc = json::parse(text);
    // Named by the numbers the events (slot, place) and the cabinets (global) take.
    const json out = row(doc["outputs"]["ports"], "slot 7 \u00b7 port 0 (global 4)");
    EXPECT_EQ(out["mask"]["board_type_name"], "Board_5GNetport");
    EXPECT_EQ(row(doc["outputs"]["ports"], "slot 7 \u00b7 port 2 (global 6)")["mask"]["global_index"], 6);
    const json in = row(doc["inputs"], "slot 1 \u00b7 HDMI port 1");
    EXPECT_EQ(in["mask"]["board_type_name"], "Board_HDMIx4In");
    const json receivers = row(doc["receivers"]["ports"], "slot 7 \u00b7 port 0 (global 4)");
    // A card's name starts with the full name of its port, so it says where the card is even when
    // read on its own.
    EXPECT_EQ(row(receivers["cards"], "slot 7 \u00b7 port 0 (global 4) \u00b7 card 2")["index"], 2);
    for (const json& board : doc["boards"])
        EXPECT_EQ(board["board_type_name"], CDictUtils::boardType(board["board_type"].get<int>()));
    EXPECT_TRUE(passesSchema(text));
    // The cards and ports made here would otherwise stay in the shared device model and show up in
    // later documents.
    device.ClearReceiverInfos();
    device.SetOutputPortInfos({});
}

TEST_F(StateHardware, EveryEditOfTheCabinetsAndEveryChangeOfTheirDriveIsSeen)
{
    // Reads that find the cabinets as before take them from the last read:
    // each edit of one, and each change of what drives them, is still a
    // new version showing it.
    CDeviceBase& device = *testDevice();
    // The ports are saved here and put back at the end, because the next lines replace them with a
    // single one.
    std::map<SOutputMask, SOutputPort> ports;
    device.GetAllPortInfo(ports);
    SOutputPort first;
    first.mask = SOutputMask{7, 131, 0, 0};
    device.SetOutputPortInfos({first});
    device.DeleteAllCabinet(false);
    ASSERT_TRUE(addTestCabinet(device, 0, 1, 0x7200, 0));
    ASSERT_TRUE(addTestCabinet(device, 0, 1, 0x7201, 1));
    std::vector<SCabinetInfo> held;
    device.GetAllCabinetInfo(held);
    ASSERT_EQ(held.size(), 2u);
    const SUUID id = held[0].id;
    // Parses the text anew on every call, so it shows the last refresh. For a cabinet that is gone
    // it returns a null value, which the "removed" case checks for.
    const auto shown = [&] {
        const json doc = json::parse(tracker.text());
        for (const json& c : doc["wall"]["cabinets"])
            if (c["id"] == id.ToString())
                return c;
        return json();
    };
    // Counts the cabinets drawn dark for exactly this reason. The closing quote is part of the
    // search text, so a reason that merely begins the same way is not counted; at + 1 moves the
    // search past the match just found.
    const auto darkShown = [&](const std::string& reason) {
        const std::string svg = tracker.drawing().svg;
        size_t n = 0;
        for (size_t at = svg.find("data-dark=\"" + reason + "\""); at != std::string::npos;
             at = svg.find("data-dark=\"" + reason + "\"", at + 1))
            ++n;
        return n;
    };
    tracker.refresh();
    // The port is there and linked but no receiving cards have been reported, so both cabinets
    // start as "card missing". The counts in the cases below build on this state.
    ASSERT_EQ(darkShown("card missing"), 2u) << tracker.drawing().svg.substr(0, 2000);
    SOverrideGain gain;
    gain.bEnable = true;
    gain.dRedGain = 0.5;
    // Same id on another port: adding it must replace the cabinet instead of making a third one.
    SCabinetInfo replaced = held[0];
    replaced.iPortIndex = held[0].iPortIndex + 1;
    struct Case {
        const char* name;
        std::function<bool()> change;
        std::function<void()> check;
    };
    // The order matters. "replaced" moves the first cabinet from port 0 to port 1, so the cable
    // pulled on port 0 afterwards darkens one cabinet with "no link" and not two. Black-out then
    // covers both, and "removed" comes last because the earlier cases need the cabinet.
    const Case cases[] = {
        {"position", [&] { return device.SetCabinetPosition(id, SPoint{640, 320}); },
         [&] { EXPECT_EQ(shown()["x"], 640); }},
        {"size", [&] { return device.SetCabinetSize(id, SSize{96, 48}); }, [&] { EXPECT_EQ(shown()["height"], 48); }},
        {"z order", [&] { return device.SetCabinetZOrder(id, 5); }, [&] { EXPECT_EQ(shown()["z_order"], 5); }},
        {"type", [&] { return device.SetCabinetParamType(id, 2); }, [&] { EXPECT_EQ(shown()["param_id"], 2); }},
        {"override gain", [&] { return device.SetCabinetOverrideGain(id, gain); },
         [&] { EXPECT_EQ(shown()["override_gain"]["enabled"], true); }},
        {"chain place", [&] { return device.SetCabinetLayoutIndex(id, 7); },
         [&] { EXPECT_EQ(shown()["chain_index"], 7); }},
        {"replaced", [&] { return device.AddNewCabinet(replaced); },
         [&] { EXPECT_EQ(shown()["port"], replaced.iPortIndex); }},
        {"cable pulled", [&] { return hwevents::apply("output-link", {{"slot", 7}, {"port", 0}, {"connected", false}}).ok; },
         [&] { EXPECT_EQ(darkShown("no link"), 1u); }},
        {"black-out", [&] { return device.SetBlackoutOnOff(true); }, [&] { EXPECT_EQ(darkShown("black-out"), 2u); }},
        {"removed", [&] { return device.DeleteCabinet(id); }, [&] { EXPECT_TRUE(shown().is_null()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t version = tracker.version();
        // This refresh without a change shows that the previous case left nothing unseen, so the
        // step counted below belongs to this case alone.
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version) << "nothing changed yet";
        ASSERT_TRUE(c.change());
        // This event reaches the simulator only, while the drawing takes the link from the
        // hardware model. Without taking the report, the refresh would find nothing new.
        if (std::string(c.name) == "cable pulled")
            takeReport();
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version + 1);
        c.check();
    }
    // An edit undone between two looks is no change; the edit after it is.
    const SCabinetInfo& other = held[1];
    const uint64_t version = tracker.version();
    ASSERT_TRUE(device.SetCabinetPosition(other.id, SPoint{512, 256}));
    // The position is back to what the last refresh saw. Two edits were made, yet the version must
    // stay, so it follows the content shown and not the number of edits.
    ASSERT_TRUE(device.SetCabinetPosition(other.id, other.position));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), version);
    ASSERT_TRUE(device.SetCabinetPosition(other.id, SPoint{512, 256}));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), version + 1);
    // The black-out was switched on by a case above and belongs to the shared device, so it is
    // undone along with the cabinets and the ports.
    device.SetBlackoutOnOff(false);
    device.DeleteAllCabinet(false);
    std::vector<SOutputPort> before;
    for (const auto& [mask, port] : ports)
        before.push_back(port);
    device.SetOutputPortInfos(before);
}

TEST(InspectorState, EveryChangeOfTheReceivingCardsIsSeen)
{
    CDeviceBase& device = *testDevice();
    const SOutputMask port{7, 131, 0, 0};
    SReceiverStatus card;
    card.mask = port;
    std::map<int, SReceiverStatus> cards{{0, card}};
    ASSERT_TRUE(device.SetPortReceiversInfo(port, cards));
    inspector::CStateTracker tracker;
    tracker.refresh();
    // Looks at the cards of the first port listed, so it can be used only while some port has
    // cards.
    const auto shown = [&] { return json::parse(tracker.text())["receivers"]["ports"][0]["cards"]; };
    // Each way the cards change, one after the other, is a new version showing it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"temperature", [&] {
             cards[0].temperature_valid = true;
             cards[0].temperature = 61.5;
             ASSERT_TRUE(device.SetPortReceiversInfo(port, cards));
         }},
        {"added", [&] {
             SReceiverStatus more = card;
             more.rcv_index = 1;
             ASSERT_TRUE(device.AddReceiverInfo(port, more));
         }},
        {"removed", [&] { ASSERT_TRUE(device.RemoveReceiverInfo(port, 1)); }},
        {"cleared", [&] { device.ClearReceiverInfos(); }},
    };
    // Matched to the changes by index, so both lists must keep the same order and length. The last
    // entry is a filler: once the cards are cleared there is no port for shown() to look into, and
    // the loop checks the empty list itself.
    const std::vector<std::function<void(const json&)>> checks = {
        [](const json& c) { EXPECT_EQ(c[0]["temperature"], 61.5); },
        [](const json& c) { EXPECT_EQ(c.size(), 2u); },
        [](const json& c) { EXPECT_EQ(c.size(), 1u); },
        [](const json&) {},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].first);
        const uint64_t version = tracker.version();
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version) << "nothing changed yet";
        changes[i].second();
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version + 1);
        if (i + 1 < changes.size())
            checks[i](shown());
        else
            EXPECT_TRUE(json::parse(tracker.text())["receivers"]["ports"].empty());
    }
}

// The cabinets' and the cards' texts are kept from one version to the next
// while they show the same: after each change, of one part or another, the
// document is the one a tracker that reads the models afresh writes.
TEST(InspectorState, EachVersionsDocumentIsTheOneAFreshReadWrites)
{
    CDeviceBase& device = *testDevice();
    const std::vector<SCabinetInfo> held = freshCabinets(device, 2, 0x7200);
    ASSERT_EQ(held.size(), 2u);
    const SOutputMask port{7, 131, 0, 0};
    SReceiverStatus card;
    card.mask = port;
    std::map<int, SReceiverStatus> cards{{0, card}};
    ASSERT_TRUE(device.SetPortReceiversInfo(port, cards));
    // Leaves out what differs by design. A fresh tracker is at version 1 while the long-lived one
    // has moved on, and the service member carries counts such as the frames sent, which are no
    // part of the models compared here.
    const auto sections = [](const std::string& text) {
        json doc = json::parse(text);
        doc.erase("version");
        doc.erase("service");
        return doc;
    };
    inspector::CStateTracker tracker;
    tracker.refresh();
    const int brightness = device.GetBrightness();
    // The changes alternate between the picture, the cabinets and the cards, so each step rewrites
    // one part while the others can be kept. The second brightness change comes after both lists
    // were rewritten and would show an older text of either being used again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"brightness", [&] { ASSERT_TRUE(device.SetBrightness(brightness == 55 ? 56 : 55)); }},
        {"a cabinet moved", [&] { ASSERT_TRUE(device.SetCabinetPosition(held[1].id, SPoint{384, 256})); }},
        {"a card's temperature", [&] {
             cards[0].temperature_valid = true;
             cards[0].temperature = 47.5;
             ASSERT_TRUE(device.SetPortReceiversInfo(port, cards));
         }},
        {"brightness again", [&] { ASSERT_TRUE(device.SetBrightness(brightness)); }},
        {"a cabinet gone", [&] { ASSERT_TRUE(device.DeleteCabinet(held[0].id)); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const uint64_t version = tracker.version();
        change();
        tracker.refresh();
        EXPECT_EQ(tracker.version(), version + 1);
        // This tracker has no earlier text to keep, so it must read everything. Comparing whole
        // documents finds an outdated part wherever it is, not just in the field that was changed.
        inspector::CStateTracker fresh;
        fresh.refresh();
        EXPECT_EQ(sections(tracker.text()), sections(fresh.text()));
    }
    device.DeleteAllCabinet(false);
    device.ClearReceiverInfos();
}

TEST(InspectorState, TheDrawingIsOfTheReadTheStateShows)
{
    CDeviceBase& device = *testDevice();
    device.DeleteAllCabinet(false);
    ASSERT_TRUE(addTestCabinet(device, 1, 1, 0x7100, 0));
    inspector::CStateTracker tracker;
    tracker.refresh();
    const uint64_t version = tracker.version();
    // The model changes after the read: until the next read, the state and
    // its drawing both show the wall as read, with the version of that read.
    ASSERT_TRUE(addTestCabinet(device, 1, 1, 0x7101, 1));
    EXPECT_EQ(json::parse(tracker.text())["wall"]["cabinets"].size(), 1u);
    // The model already holds two cabinets here, but the drawing must show one, like the text.
    // After the refresh below both go to two, and the version grows by one for them together.
    inspector::CStateTracker::Drawing drawing = tracker.drawing();
    EXPECT_EQ(drawing.version, version);
    EXPECT_NE(drawing.svg.find("data-cabinets=\"1\""), std::string::npos);
    EXPECT_NE(drawing.svg.find("data-version=\"" + std::to_string(version) + "\""), std::string::npos);
    tracker.refresh();
    drawing = tracker.drawing();
    EXPECT_EQ(drawing.version, version + 1);
    EXPECT_EQ(tracker.version(), version + 1);
    EXPECT_NE(drawing.svg.find("data-cabinets=\"2\""), std::string::npos);
    EXPECT_EQ(json::parse(tracker.text())["wall"]["cabinets"].size(), 2u);
    device.DeleteAllCabinet(false);
}

TEST(BoardFrameTap, KeepsTheLastFramesInOrderAndCountsEveryKind)
{
    CBoardFrameTap& tap = CBoardFrameTap::instance();
    // Other tests also record into this tap, and the totals and frame numbers below are exact.
    tap.clear();
    // A frame of 64 bytes whose command code is at byte 48. It is recorded with an empty name, so
    // the tap has to name it from that byte, as "code 0x4a".
    std::vector<uint8_t> lan(64, 0);
    lan[32 + 16] = 0x4a;  // the command code after the raw context
    std::vector<uint8_t> big(2000, 0xab);
    // Of the 300 frames, n % 3 sends 100 each to "setVsync", "big" and the LAN frame. Number 300
    // is divisible by 3, so the newest is a LAN frame, and 299 leaves 2, so the one before it is
    // "big".
    for (int n = 1; n <= 300; ++n) {
        if (n % 3 == 0) {
            tap.record("lan", "", 7, 131, lan.data(), lan.size());
        } else {
            tap.record("spi", n % 3 == 1 ? "setVsync" : "big", 0, 241, big.data(), big.size());
        }
    }
    EXPECT_EQ(tap.total(), 300u);
    const auto counts = tap.counts();
    EXPECT_EQ(counts.at("code 0x4a"), 100u);
    EXPECT_EQ(counts.at("setVsync"), 100u);
    EXPECT_EQ(counts.at("big"), 100u);
    const auto last = tap.last();
    ASSERT_EQ(last.size(), CBoardFrameTap::kRingSize);
    for (size_t i = 0; i < last.size(); ++i) {
        // Numbers start at 1 and run on when old frames drop out: the newest kept is 300 and the
        // oldest 300 - kRingSize + 1, without gaps.
        EXPECT_EQ(last[i].number, 300 - CBoardFrameTap::kRingSize + 1 + i);
    }
    EXPECT_EQ(last.back().name, "code 0x4a");
    EXPECT_EQ(last.back().link, "lan");
    EXPECT_EQ(last.back().slot, 7);
    EXPECT_EQ(last.back().bytes, lan);
    const auto& cut = last[last.size() - 2];
    // A long frame keeps its true size, here 2000, next to the shortened bytes, so a reader can
    // tell that it was cut.
    EXPECT_EQ(cut.size, big.size());
    EXPECT_EQ(cut.bytes.size(), CBoardFrameTap::kBytesKept);

    const json frames = inspector::framesDocument();
    EXPECT_EQ(frames["total"], 300);
    ASSERT_EQ(frames["last"].size(), CBoardFrameTap::kRingSize);
    // Two hex digits a byte: 48 zero bytes give 96 digits, then comes 4a, then 15 zero bytes give
    // 30, which makes 128 digits for the 64 bytes.
    EXPECT_EQ(frames["last"].back()["bytes"], std::string(2 * 48, '0') + "4a" + std::string(2 * 15, '0'));
    tap.clear();
}

}  // namespace inspector_state_test
