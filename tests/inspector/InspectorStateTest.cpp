/*
 * Checks the JSON state document built from the test device, the long-poll answers given on it,
 * and the record of frames sent to boards. The state tests drive a CStateTracker by hand: a device
 * change becomes visible in its text and version only after refresh(). The device is reached
 * through testDevice() and the frame tap through a singleton, so each test first sets up or clears
 * the parts its counts depend on. The schema check also needs a Python interpreter with the
 * jsonschema module.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hardware/TestDevice.h"
#include "service/BoardFrameTap.h"
#include "inspector/InspectorState.h"

namespace inspector_state_test {

using nlohmann::json;

namespace {

// Whether the document passes docs/inspector-state.schema.json.
bool passesSchema(const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command opens it.
    const std::string path = (TestHome::path() / "state.json").string();
    std::ofstream(path) << text;
    const std::string command = std::string(BEXON_PYTHON3) +
                                " -c 'import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                                "json.load(open(sys.argv[2])))' " + path + " " BEXON_SOURCE_DIR "/docs/inspector-state.schema.json";
    // A validation error raises in Python and gives a non-zero exit status, but so does a missing
    // module or an unreadable schema, so false does not always mean a bad document.
    return std::system(command.c_str()) == 0;
}

}  // namespace

TEST(InspectorState, ShowsEveryCabinetWithItsPlaceAndTheVersionGrowsOnlyOnAChange)
{
    CDeviceBase& device = *testDevice();
    // Cabinets already on the device would break the exact count of three below.
    device.DeleteAllCabinet(false);
    for (uint32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(addTestCabinet(device, static_cast<uint16_t>(n), 1, 0x7000 + n, static_cast<int>(n) - 1));
    }
    std::vector<SCabinetInfo> held;
    device.GetAllCabinetInfo(held);
    ASSERT_EQ(held.size(), 3u);
    // Moved before the first refresh, so the move belongs to version 1. The copies in held still
    // have the old position.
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
        // Read again from the device, because held was filled before the second cabinet moved.
        const SCabinetInfo now = device.GetCabinetInfo(c.id);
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
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 1u);
    EXPECT_EQ(json::parse(tracker.text())["service"]["frames_to_boards"]["by_kind"]["counted"], 1);

    // Picks a value that differs from the current one, 56 if it is 55 and 55 otherwise, since
    // setting an equal brightness would leave the version at 1.
    const int brightness = device.GetBrightness() == 55 ? 56 : 55;
    ASSERT_TRUE(device.SetBrightness(brightness));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 2u);
    EXPECT_EQ(json::parse(tracker.text())["picture"]["brightness"], brightness);
    ASSERT_TRUE(device.SetCabinetPosition(held[0].id, SPoint{512, 0}));
    tracker.refresh();
    EXPECT_EQ(tracker.version(), 3u);
}

TEST(InspectorState, TheLongPollAnswersANewerOrForeignVersionAtOnceAndWaitsOnTheCurrentOne)
{
    testDevice();
    inspector::CStateTracker tracker;
    tracker.refresh();
    const uint64_t current = tracker.version();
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
    // With a current version of 1, the numeric queries are since=0, since=6 and since=1. A number
    // ahead of the tracker gets the full document rather than a wait, and last turns the wait into
    // a 304. An extra parameter is refused even beside a well-formed since.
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
        // An empty answer means the request keeps waiting, which the table writes as 0.
        EXPECT_EQ(answer ? answer->status : 0, c.status);
        if (c.status == 200) {
            EXPECT_EQ(json::parse(answer->body)["version"], current);
        }
    }
}

TEST(BoardFrameTap, KeepsTheLastFramesInOrderAndCountsEveryKind)
{
    CBoardFrameTap& tap = CBoardFrameTap::instance();
    // The tap is shared by the process and the state test records into it too. Clearing also
    // restarts the numbering, so the frames below are numbered 1 to 300.
    tap.clear();
    std::vector<uint8_t> lan(64, 0);
    lan[32 + 16] = 0x4a;  // the command code after the raw context
    std::vector<uint8_t> big(2000, 0xab);
    // Each remainder of n by 3 gets 100 frames. Frame 300 is a "lan" one without a name, and frame
    // 299 (remainder 2) is a "big" one.
    for (int n = 1; n <= 300; ++n) {
        if (n % 3 == 0) {
            tap.record("lan", "", 7, 131, lan.data(), lan.size());
        } else {
            tap.record("spi", n % 3 == 1 ? "setVsync" : "big", 0, 241, big.data(), big.size());
        }
    }
    EXPECT_EQ(tap.total(), 300u);
    const auto counts = tap.counts();
    // Frames recorded with an empty name are counted under a name made from their command byte.
    EXPECT_EQ(counts.at("code 0x4a"), 100u);
    EXPECT_EQ(counts.at("setVsync"), 100u);
    EXPECT_EQ(counts.at("big"), 100u);
    const auto last = tap.last();
    ASSERT_EQ(last.size(), CBoardFrameTap::kRingSize);
    for (size_t i = 0; i < last.size(); ++i) {
        // The oldest kept frame comes first: i = 0 gives 300 - kRingSize + 1, and the last index
        // gives 300.
        EXPECT_EQ(last[i].number, 300 - CBoardFrameTap::kRingSize + 1 + i);
    }
    EXPECT_EQ(last.back().name, "code 0x4a");
    EXPECT_EQ(last.back().link, "lan");
    EXPECT_EQ(last.back().slot, 7);
    EXPECT_EQ(last.back().bytes, lan);
    // Frame 299 reports its full size of 2000, though only the first kBytesKept bytes are stored.
    const auto& cut = last[last.size() - 2];
    EXPECT_EQ(cut.size, big.size());
    EXPECT_EQ(cut.bytes.size(), CBoardFrameTap::kBytesKept);

    const json frames = inspector::framesDocument();
    EXPECT_EQ(frames["total"], 300);
    ASSERT_EQ(frames["last"].size(), CBoardFrameTap::kRingSize);
    // Two hex digits per byte: 48 zero bytes precede index 32 + 16, and 64 - 48 - 1 = 15 follow
    // it.
    EXPECT_EQ(frames["last"].back()["bytes"], std::string(2 * 48, '0') + "4a" + std::string(2 * 15, '0'));
    tap.clear();
}

}  // namespace inspector_state_test
