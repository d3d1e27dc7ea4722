// The hardware events on the simulated hardware: each changes the report
// the FPGAs send (or the cards' replies, or the thermal zone), and the
// hardware model shows the change once that report is taken in; a refused
// event names its field and changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/TestHome.h"
#include "core/fpgaTestFile.h"
#include "core/frameWrapper.h"
#include "frames/fpga/CFpgaBoardInfoProcessor.h"
#include "hardware/CBackBoardSimulator.h"
#include "hardware/CDeviceSimulator.h"
#include "hardware/CFpgaLinkSimulator.h"
#include "hardware/CInputBoardSimulator.h"
#include "hardware/CInputPortSimulator.h"
#include "hardware/COutputBoardSimulator.h"
#include "hardware/COutputPortSimulator.h"
#include "hardware/HardwareEvents.h"
#include "hardware/SimulatedHardware.h"
#include "platform/Platform.h"
#include "miravo/hwevents/ShippedHardware.h"

namespace hardware_events_test {
namespace {

using nlohmann::json;

// Binding the reference at namespace scope calls TestHome::path() as this file's statics are set
// up, ahead of the first SetUp.
const auto& g_home = TestHome::path();

// Takes the report the simulated FPGAs send now into the hardware model.
void takeReport()
{
    // reportFrames writes the report's generation here. This helper takes in whatever frames it
    // gets, changed or not, and on a silent link it gets none and leaves the model alone.
    uint64_t generation = 0;
    for (const auto& frame : CSimulatedHardware::instance().reportFrames(generation)) {
        auto packet = std::make_shared<_stFrameWrapper>();
        packet->channelType = FrameChannelType_FTA_SPI;
        packet->setData(frame.data(), static_cast<int64_t>(frame.size()));
        tagSBoardHotPlug plug;
        // The parser needs somewhere to put its hot-plug findings; they are dropped here, since
        // the tests read the result from the model instead.
        CFpgaBoardInfoProcessor::parseFrame(packet, plug);
    }
}

CDeviceSimulator* model() { return CDeviceSimulator::getInstance(); }

// The input signal as the model holds it for a port of slot 1. It is only as new as the last
// takeReport().
tagSVibEachSignalInfo signalOf(uint8_t port)
{
    auto board = model()->getInputBoardSimulator(1, 17, 1);
    if (board == nullptr || board->getInputPortSimulator(port) == nullptr ||
        board->getInputPortSimulator(port)->getVideoSource() == nullptr) {
        // A pulled board, an unknown port or a port with no source gives a value-initialised
        // record, so callers can read fields without a null check.
        return {};
    }
    return board->getInputPortSimulator(port)->getVideoSource()->GetSignalInfo();
}

// Bit 0 of `connected` is the link state. A missing board reads as no link, the same answer as an
// unplugged port.
bool linkOf(size_t position)
{
    auto board = model()->getOutputBoardSimulator(7, 131, 1);
    return board != nullptr && (board->getNetportSimulators().at(position)->GetPortInfo().connected & 0x01) != 0;
}

// The record keeps size and sign apart: a magnitude in hundredths of a degree, and bit 0x02 of the
// flags for below zero. A magnitude of 6150 gives 61.5 with the bit clear and -61.5 with it set.
// With no board or record the answer is -1000, far outside the 0.2 degree tolerance the tests
// allow.
double chipDegrees(uint16_t slot, uint8_t type)
{
    // The local shared_ptr holds the board until the return, while the raw record pointer taken
    // from it is still being read.
    std::shared_ptr<CBaseBoard> board = model()->getSubBoardSimulator(slot, type, 1);
    const tagSBoardTempChipInfo* record = board != nullptr ? board->GetChipTempInfo(0) : nullptr;
    return record == nullptr ? -1000.0 : record->magnitude / 100.0 * ((record->flags & 0x02) != 0 ? -1 : 1);
}

class HardwareEvents : public ::testing::Test {
protected:
    // The reset has to come before the report, so that the report taken in describes the shipped
    // hardware. The model learns the state from parsed frames, so the tests need both steps before
    // they read it.
    void SetUp() override
    {
        (void)g_home;
        resetToShippedHardware();
        takeReport();
    }

    // Applies an event and at once takes in the report that follows, so the model can be checked
    // straight after the call. The report is taken in whether or not the event was accepted. Tests
    // that watch the generation or the frames call hwevents directly instead.
    static hwevents::SResult send(const std::string& kind, const json& params)
    {
        hwevents::SResult result = hwevents::apply(kind, params);
        takeReport();
        return result;
    }
};

// One row of the event table. `before` is checked ahead of the event, so `after` cannot pass
// merely because the hardware was already in that state.
struct SCase {
    const char* name;
    const char* kind;
    json params;
    std::function<bool()> before;  // the state the event changes, as it was
    std::function<bool()> after;   // and as the event leaves it
};

TEST_F(HardwareEvents, EachEventChangesWhatTheNextReportTellsTheModel)
{
    // nlohmann::json reads a brace list made up of two-item lists that each start with a string as
    // an object, so {{"slot", 1}, {"port", 0}} becomes {"slot": 1, "port": 0}.
    const std::vector<SCase> cases = {
        {"signal lost", "input-signal", {{"slot", 1}, {"port", 0}, {"present", false}},
         [] { return (signalOf(0).signal & 1) == 1; }, [] { return (signalOf(0).signal & 1) == 0; }},
        {"signal locked", "input-signal", {{"slot", 1}, {"port", 1}, {"present", true}},
         [] { return (signalOf(1).signal & 1) == 0; }, [] { return (signalOf(1).signal & 1) == 1; }},
        {"format", "input-format",
         {{"slot", 1}, {"port", 0}, {"width", 3840}, {"height", 2160}, {"frameRate", 50}, {"colorDepth", 10}},
         [] { return signalOf(0).width == 1920 && (signalOf(0).format & 3) == 0; },
         [] {
             // A colour depth of 10 shows in the low two bits of `format`, which go from 0 to 1.
             // The frame rate is a float and so is compared within 0.01.
             const tagSVibEachSignalInfo s = signalOf(0);
             return s.width == 3840 && s.height == 2160 && std::abs(s.frameRate - 50.0F) < 0.01F &&
                    (s.format & 3) == 1;
         }},
        {"link lost", "output-link", {{"slot", 7}, {"port", 1}, {"connected", false}}, [] { return linkOf(1); },
         [] { return !linkOf(1); }},
        {"link back", "output-link", {{"slot", 7}, {"port", 5}, {"connected", true}}, [] { return !linkOf(5); },
         [] { return linkOf(5); }},
        {"board pulled", "board", {{"slot", 1}, {"present", false}},
         [] { return model()->getInputBoardSimulator(1, 17, 1) != nullptr; },
         [] { return model()->getInputBoardSimulator(1, 17, 1) == nullptr; }},
        {"board temperature", "board-temperature", {{"slot", 7}, {"celsius", 61.5}},
         [] { return std::abs(chipDegrees(7, 131) - 61.5) > 1.0; },
         [] { return std::abs(chipDegrees(7, 131) - 61.5) < 0.2; }},
        {"ambient", "ambient-temperature", {{"celsius", 31.5}},
         [] { return model()->getBackBoardSimulator(1)->GetTemperatureEnv().valid == 0; },
         [] {
             // The 31.5 degrees sent come back as 3100: the model's value is in hundredths and the
             // half degree is gone. `valid` is 0 until a reading has been set.
             const tagSTemperatureEnv env = model()->getBackBoardSimulator(1)->GetTemperatureEnv();
             return env.valid == 1 && env.temperature == 3100;
         }},
        {"genlock rate", "genlock", {{"present", true}, {"frameRate", 50}},
         [] {
             // The shipped genlock is present at 60, so the 50 sent by this case is a real change.
             const auto genlock = CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().genlock;
             return genlock.present == 1 && std::abs(genlock.frameRate - 60.0F) < 0.01F;
         },
         [] {
             const auto genlock = CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().genlock;
             return genlock.present == 1 && std::abs(genlock.frameRate - 50.0F) < 0.01F;
         }},
        {"genlock lost", "genlock", {{"present", false}},
         [] { return CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().genlock.present == 1; },
         [] { return CDeviceSimulator::m_helper.getBasicData()->GetVsyncInfo().genlock.present == 0; }},
        {"soc", "soc-temperature", {{"celsius", 55.5}},
         [] {
             // A negative return means there is no SoC reading yet, which is how each test starts.
             char text[16] = {};
             return platform::ReadSocThermalZone(text, sizeof(text)) < 0;
         },
         [] {
             char text[16] = {};
             // The text is built from the returned byte count, not from a terminator. It is in
             // thousandths of a degree with a newline at the end, so 55.5 reads as "55500\n".
             const int n = platform::ReadSocThermalZone(text, sizeof(text));
             return n > 0 && std::string(text, static_cast<size_t>(n)) == "55500\n";
         }},
        {"silent", "fpga-link-silent", {{"seconds", 3600}},
         [] { return !CSimulatedHardware::instance().linkSilent(); },
         [] {
             // The hour asked for far outlasts the test, so the silence cannot run out between the
             // event and this check.
             uint64_t generation = 0;
             return CSimulatedHardware::instance().linkSilent() &&
                    CSimulatedHardware::instance().reportFrames(generation).empty();
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest ran SetUp once for the whole test, but each row needs the shipped state again.
        // Without this, the lost signal of the first row would still be there when the format row
        // expects 1920 wide on the same port.
        SetUp();
        // EXPECT and not ASSERT, so that one failing row still lets the later ones run.
        EXPECT_TRUE(c.before());
        const hwevents::SResult result = send(c.kind, c.params);
        EXPECT_TRUE(result.ok) << result.field << ": " << result.message;
        EXPECT_TRUE(result.changed);
        EXPECT_TRUE(c.after());
    }
}

// An event that finds the hardware as it would leave it changes nothing:
// it says so and sends no report.
TEST_F(HardwareEvents, EventsThatChangeNothingSayChangedFalse)
{
    // Each row asks for what the shipped hardware already has: port 0 locked and port 1 not, link
    // 5 down, the board in slot 7 present, genlock at 60, no ambient reading (null) and no
    // receiving cards.
    const std::vector<std::pair<const char*, json>> cases = {
        {"input-signal", {{"slot", 1}, {"port", 0}, {"present", true}}},
        {"input-signal", {{"slot", 1}, {"port", 1}, {"present", false}}},
        {"output-link", {{"slot", 7}, {"port", 5}, {"connected", false}}},
        {"board", {{"slot", 7}, {"present", true}}},
        {"genlock", {{"present", true}, {"frameRate", 60}}},
        {"ambient-temperature", {{"celsius", nullptr}}},
        {"receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 0}}},
    };
    // No reset between rows: none of them may change anything, so each finds the shipped state.
    for (const auto& [kind, params] : cases) {
        SCOPED_TRACE(std::string(kind) + " " + params.dump());
        const uint64_t before = CSimulatedHardware::instance().generation();
        const hwevents::SResult result = hwevents::apply(kind, params);
        EXPECT_TRUE(result.ok) << result.field << ": " << result.message;
        EXPECT_FALSE(result.changed);
        // The generation goes up when the simulated hardware changes, so an equal number shows
        // that nothing was recorded as new.
        EXPECT_EQ(CSimulatedHardware::instance().generation(), before);
    }
    // The SoC: the same reading twice.
    EXPECT_TRUE(hwevents::apply("soc-temperature", {{"celsius", 48}}).changed);
    // The first call took the SoC from no reading to 48, so this one finds the same value in
    // place.
    EXPECT_FALSE(hwevents::apply("soc-temperature", {{"celsius", 48}}).changed);
}

TEST_F(HardwareEvents, BoardInsertedAgainIsBackInTheModel)
{
    ASSERT_TRUE(send("board", {{"slot", 7}, {"present", false}}).ok);
    // Checked between the two events, so the last check cannot pass just because the pull never
    // reached the model.
    EXPECT_EQ(model()->getOutputBoardSimulator(7, 131, 1), nullptr);
    ASSERT_TRUE(send("board", {{"slot", 7}, {"present", true}}).ok);
    EXPECT_NE(model()->getOutputBoardSimulator(7, 131, 1), nullptr);
}

// The card reports of one port, in sending order (its end report left out).
std::vector<std::vector<uint8_t>> cardReports(size_t position)
{
    std::vector<std::vector<uint8_t>> reports;
    for (auto& r : CFpgaLinkSimulator::getInstance()->detectReplies(0xFF)) {
        // Bytes 21 and 22 hold the port position, low byte first, so 1 and 0 mean port 1. Byte 23
        // tells a card's report (0x05) from the end report. The bytes are indexed without a length
        // check, so a reply must have at least 24 of them.
        if (static_cast<size_t>(r[21] | (r[22] << 8)) == position && r[23] == 0x05) {
            reports.push_back(std::move(r));
        }
    }
    return reports;
}

TEST_F(HardwareEvents, ReceivingCardsAnswerAsTheirStateSays)
{
    ASSERT_TRUE(send("receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 3}}).ok);
    // Cards hang on port 0 alone; port 1 must stay empty, which shows that the chain is kept per
    // port.
    ASSERT_EQ(cardReports(0).size(), 3u);
    EXPECT_TRUE(cardReports(1).empty());

    ASSERT_TRUE(send("receiving-card", {{"slot", 7}, {"port", 0}, {"card", 1}, {"present", false}}).ok);
    std::vector<std::vector<uint8_t>> reports = cardReports(0);
    // An absent card sends nothing, while the one behind it still answers: cards 0 and 2 are left.
    ASSERT_EQ(reports.size(), 2u);
    // Replies from the type byte at 37: the card's index at 0x54 after it.
    EXPECT_EQ(reports[1][37 + 1 + 0x55], 2);

    ASSERT_TRUE(send("receiving-card", {{"slot", 7}, {"port", 0}, {"card", 2}, {"temperature", -5}, {"fanSpeed", 1200},
                                        {"powerNormal", false}, {"voltage", 4.5}})
                    .ok);
    // Card 1 is still absent, so card 2 is the second reply, at position 1.
    const std::vector<uint8_t> hot = cardReports(0).at(1);
    // Byte 38 is the same base as 37 + 1 above; the offsets below count from it.
    const uint8_t* b = hot.data() + 38;
    // The temperature is one signed byte: -5 is sent as 251, and without the cast it would compare
    // as 251.
    EXPECT_EQ(static_cast<int8_t>(b[0x04]), -5);
    // The fan speed is high byte first: 1200 is 4 * 256 + 176. The next two bytes repeat it.
    EXPECT_EQ((b[0xB5] << 8) | b[0xB6], 1200);
    EXPECT_EQ((b[0xB7] << 8) | b[0xB8], 1200);
    // With powerNormal false, bits 2 to 5 of this byte are all clear.
    EXPECT_EQ(b[0x7E] & 0x3C, 0);
    // The voltage is split into whole volts and 256ths: 4.5 gives 4 here and 0.5 * 256 = 128 in
    // the next byte.
    EXPECT_EQ(b[0x57], 4);
    EXPECT_EQ(b[0x58], 128);

    ASSERT_TRUE(send("receiving-card", {{"slot", 7}, {"port", 0}, {"card", 2}, {"reply", "cut"}}).ok);
    // Only card 2 was told to cut its reply, so card 0 must still send the full size.
    EXPECT_LT(cardReports(0).at(1).size(), CFpgaLinkSimulator::kDetectReplySize);
    EXPECT_EQ(cardReports(0).at(0).size(), CFpgaLinkSimulator::kDetectReplySize);

    ASSERT_TRUE(send("receiving-card", {{"slot", 7}, {"port", 0}, {"card", 0}, {"reply", "wrong-checksum"}}).ok);
    const std::vector<uint8_t> sound = CFpgaLinkSimulator::cardReply(0x0B, 7, 0, 0);
    // applyCard changes the buffer it is given, so it works on a copy and `sound` stays as the
    // reference.
    std::vector<uint8_t> spoiled = sound;
    CSimulatedHardware::applyCard(CSimulatedHardware::instance().card(7, 0, 0), 0x0B, spoiled);
    EXPECT_NE(spoiled, sound);
    // The readings' reply carries no module checksums and stays as it was.
    std::vector<uint8_t> basic = CFpgaLinkSimulator::cardReply(0xFF, 7, 0, 0);
    CSimulatedHardware::applyCard(CSimulatedHardware::instance().card(7, 0, 0), 0xFF, basic);
    EXPECT_EQ(basic, CFpgaLinkSimulator::cardReply(0xFF, 7, 0, 0));

    ASSERT_TRUE(send("receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 0}}).ok);
    // The states set for single cards above do not bring back replies once the chain has no cards.
    EXPECT_TRUE(cardReports(0).empty());
}

TEST_F(HardwareEvents, ASilentLinkAnswersNoCard)
{
    ASSERT_TRUE(send("receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 2}}).ok);
    ASSERT_TRUE(send("fpga-link-silent", {{"seconds", 3600}}).ok);
    uint64_t generation = 0;
    EXPECT_TRUE(CSimulatedHardware::instance().reportFrames(generation).empty());
    EXPECT_TRUE(CSimulatedHardware::instance().linkSilent());
}

// One row for the refusal and check tests. The body is kept as text so that broken JSON can be a
// case too; `field` is the name the result must give.
struct SRefusal {
    const char* kind;
    const char* body;
    const char* field;
};

TEST_F(HardwareEvents, ARefusedEventNamesItsFieldAndChangesNothing)
{
    // Both the unclosed object and the array are refused as "body". An input-format that sets
    // nothing names the event itself. Card 0 is refused because no receiving-chain event has put
    // cards on the port.
    const std::vector<SRefusal> refusals = {
        {"melt", R"({"slot": 1})", "event"},
        {"input-signal", R"({"slot": 1, "port": 0, "present": false)", "body"},
        {"input-signal", R"([1, 2])", "body"},
        {"input-signal", R"({"slot": 9, "port": 0, "present": false})", "slot"},
        {"input-signal", R"({"slot": 7, "port": 0, "present": false})", "slot"},
        {"input-signal", R"({"slot": 1, "port": 7, "present": false})", "port"},
        {"input-signal", R"({"slot": 1, "port": 0, "present": "no"})", "present"},
        {"input-signal", R"({"slot": 1, "port": 0})", "present"},
        {"input-signal", R"({"slot": 1, "port": 0, "present": false, "colour": 1})", "colour"},
        {"input-signal", R"({"slot": -1, "port": 0, "present": false})", "slot"},
        {"input-format", R"({"slot": 1, "port": 0})", "event"},
        {"input-format", R"({"slot": 1, "port": 0, "width": 0})", "width"},
        {"input-format", R"({"slot": 1, "port": 0, "colorDepth": 9})", "colorDepth"},
        {"input-format", R"({"slot": 1, "port": 0, "frameRate": 1e9})", "frameRate"},
        {"output-link", R"({"slot": 7, "port": 8, "connected": true})", "port"},
        {"output-link", R"({"slot": 1, "port": 0, "connected": true})", "slot"},
        {"board", R"({"slot": 0, "present": false})", "slot"},
        {"board", R"({"slot": 3, "present": false})", "slot"},
        {"board-temperature", R"({"slot": 7, "celsius": 500})", "celsius"},
        {"ambient-temperature", R"({"sensor": 3, "celsius": 20})", "sensor"},
        {"genlock", R"({"present": true, "frameRate": 0})", "frameRate"},
        {"fpga-link-silent", R"({"seconds": 0})", "seconds"},
        {"receiving-chain", R"({"slot": 7, "port": 8, "cards": 2})", "port"},
        {"receiving-chain", R"({"slot": 1, "port": 0, "cards": 2})", "slot"},
        {"receiving-card", R"({"slot": 7, "port": 0, "card": 0, "present": false})", "card"},
        {"receiving-card", R"({"slot": 7, "port": 0, "card": 0, "reply": "burnt"})", "reply"},
        {"soc-temperature", R"({"celsius": "hot"})", "celsius"},
    };
    // The rows share one state without a reset, since a refusal must leave nothing behind for the
    // next.
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.body);
        uint64_t before = 0;
        // The whole report is kept, so a change in any frame byte shows up, not only in the field
        // the event was about.
        const auto frames = CSimulatedHardware::instance().reportFrames(before);
        const hwevents::SResult result = hwevents::applyText(r.kind, r.body);
        EXPECT_FALSE(result.ok);
        // A refusal may leave the field empty when the event itself is at fault; it is read as
        // "event" so the table can name it.
        EXPECT_EQ(result.field.empty() ? "event" : result.field, r.field) << result.message;
        uint64_t after = 0;
        EXPECT_EQ(CSimulatedHardware::instance().reportFrames(after), frames);
        EXPECT_EQ(after, before);
        // The chain, the silence and the SoC reading are checked on their own, next to the
        // comparison of the report frames.
        EXPECT_FALSE(CSimulatedHardware::instance().chain(7, 0).has_value());
        EXPECT_FALSE(CSimulatedHardware::instance().linkSilent());
        char text[16] = {};
        EXPECT_LT(platform::ReadSocThermalZone(text, sizeof(text)), 0);
    }
}

TEST_F(HardwareEvents, TheCatalogueListsEveryEventWithItsParameters)
{
    const json list = hwevents::catalogue();
    ASSERT_TRUE(list.contains("events"));
    std::vector<std::string> names;
    for (const json& event : list["events"]) {
        names.push_back(event["name"]);
        EXPECT_FALSE(event["parameters"].empty()) << event["name"];
        // Every event the catalogue names is one the engine takes.
        EXPECT_NE(hwevents::apply(event["name"], json::object()).field, "event") << event["name"];
    }
    // An event added to or taken from the catalogue needs this count changed with it.
    EXPECT_EQ(names.size(), 11u);
}

TEST_F(HardwareEvents, TheCheckTakesTheShapeAloneAndChangesNothing)
{
    // (kind, parameters, the field refused; "" when the check passes)
    const std::vector<SRefusal> cases = {
        {"input-signal", R"({"slot": 1, "port": 0, "present": false})", ""},
        // Whether the slot or port exists is the apply's to say.
        {"input-signal", R"({"slot": 9, "port": 0, "present": false})", ""},
        {"receiving-card", R"({"slot": 7, "port": 0, "card": 40, "present": false})", ""},
        {"melt", R"({})", "event"},
        {"input-signal", R"([1])", "body"},
        {"input-signal", R"({"slot": 1, "port": 0})", "present"},
        {"input-signal", R"({"slot": 1, "port": 0, "present": "no"})", "present"},
        {"input-signal", R"({"slot": 1, "port": 0, "present": false, "colour": 1})", "colour"},
        {"board-temperature", R"({"slot": 7, "celsius": 500})", "celsius"},
    };
    for (const SRefusal& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.body);
        uint64_t before = 0;
        const auto frames = CSimulatedHardware::instance().reportFrames(before);
        // check takes parsed JSON, and json::parse throws on broken text, so each body in this
        // table has to be valid JSON.
        const hwevents::SResult result = hwevents::check(c.kind, json::parse(c.body));
        // An empty expected field means the check must pass, so `ok` has to be true for just those
        // rows.
        EXPECT_EQ(result.ok, *c.field == '\0') << result.message;
        if (!result.ok) {
            EXPECT_EQ(result.field.empty() ? "event" : result.field, c.field);
        }
        uint64_t after = 0;
        EXPECT_EQ(CSimulatedHardware::instance().reportFrames(after), frames);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(CSimulatedHardware::instance().card(7, 0, 1).temperature.has_value());
    }
    // The first row asked for this very signal to be lost. It passed the check but was never
    // applied, so the model still shows it locked.
    EXPECT_EQ(signalOf(0).signal & 1, 1);
}

TEST_F(HardwareEvents, BackToTheStartTheReportCardsLinkAndSocAreAsRead)
{
    uint64_t generation = 0;
    // The shipped report is kept as the reference that restoreStart() has to reproduce exactly.
    const auto start = CSimulatedHardware::instance().reportFrames(generation);
    const double degrees = chipDegrees(7, 131);
    ASSERT_TRUE(send("input-signal", {{"slot", 1}, {"port", 0}, {"present", false}}).ok);
    ASSERT_TRUE(send("board-temperature", {{"slot", 7}, {"celsius", 70}}).ok);
    ASSERT_TRUE(send("receiving-chain", {{"slot", 7}, {"port", 0}, {"cards", 2}}).ok);
    ASSERT_TRUE(send("receiving-card", {{"slot", 7}, {"port", 0}, {"card", 1}, {"temperature", 80}}).ok);
    ASSERT_TRUE(send("soc-temperature", {{"celsius", 90}}).ok);
    // The silence comes last: from here on no frames are sent, so the model has to have taken in
    // the other changes already.
    ASSERT_TRUE(send("fpga-link-silent", {{"seconds", 3600}}).ok);
    ASSERT_EQ(signalOf(0).signal & 1, 0);
    // Read after the last event, so it is the highest generation before the restore.
    const uint64_t changed = CSimulatedHardware::instance().generation();

    CSimulatedHardware::instance().restoreStart();
    uint64_t after = 0;
    EXPECT_EQ(CSimulatedHardware::instance().reportFrames(after), start);
    // The generation keeps rising and does not go back to its starting number, so a reader that
    // remembers the last one can tell the restored report is new.
    EXPECT_GT(after, changed);
    EXPECT_FALSE(CSimulatedHardware::instance().linkSilent());
    EXPECT_FALSE(CSimulatedHardware::instance().chain(7, 0).has_value());
    EXPECT_FALSE(CSimulatedHardware::instance().card(7, 0, 1).temperature.has_value());
    char text[16] = {};
    EXPECT_LT(platform::ReadSocThermalZone(text, sizeof(text)), 0);
    // The restore changes the simulated hardware; the model follows once this report is taken in,
    // and only then can the signal and temperature be compared with the start.
    takeReport();
    EXPECT_EQ(signalOf(0).signal & 1, 1);
    EXPECT_NEAR(chipDegrees(7, 131), degrees, 0.2);
}

}  // namespace
}  // namespace hardware_events_test
