/*
 * Feeds entries to the process-wide activity log and checks the JSON document and the HTTP answers
 * built from it. Each test clears the shared instance first and reads lastSeq, so that its
 * expectations are relative to that number and do not depend on the tests run before. Messages get
 * into an entry either as bytes set directly or through loggedmessage::keep, which cuts large ones
 * down to a summary. The documents are also validated against the JSON schema by a Python command,
 * which covers members that no single check names.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/ActivityLog.h"
#include "core/TestHome.h"
#include "inspector/HardwareHandlers.h"
#include "inspector/InspectorLog.h"
#include "inspector/StateRoutes.h"
#include "miravo/LoggedMessage.h"
#include "vprotocal/protobuf/ProjectOperate.HealthSet.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace inspector_log_test {

using nlohmann::json;

namespace {

// Whether the document passes docs/inspector-log.schema.json.
bool passesLogSchema(const json& doc)
{
    // Each call overwrites the same file in the test home, so it holds the document checked last.
    const std::string path = (TestHome::path() / "log.json").string();
    std::ofstream(path) << inspector::dumped(doc);
    // The script stands in single quotes for the shell, so the two files are passed as argv[1] and
    // argv[2]. validate raises on a mismatch, Python then exits non-zero and the result is false;
    // a Python without the jsonschema module ends the same way.
    const std::string command = std::string(BEXON_PYTHON3) +
                                " -c 'import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[1])), "
                                "json.load(open(sys.argv[2])))' " + path + " " BEXON_SOURCE_DIR "/docs/inspector-log.schema.json";
    return std::system(command.c_str()) == 0;
}

// The entry points to the descriptor's own name, which for generated messages lives as long as the
// program, so the message itself may go. The bytes are stored as given, without the cut that keep
// applies, which lets a test put in bytes that do not parse.
CActivityLog::SEntry notification(const google::protobuf::Message& message, std::string bytes)
{
    CActivityLog::SEntry entry;
    entry.kind = CActivityLog::EKind::Notification;
    entry.id = 0x010202;
    entry.connection = 3;
    entry.typeName = &message.GetDescriptor()->full_name();
    entry.bytes = std::move(bytes);
    return entry;
}

}  // namespace

// Each kind as the contract has it, decoded and masked, passing the schema.
TEST(InspectorLog, EveryKindShowsItsMembersAndNoSecret)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    // The seq before the first entry: what is appended from here on counts from start + 1, and
    // logDocument(start) returns just that.
    const uint64_t start = log.lastSeq();

    CActivityLog::SEntry request;
    request.kind = CActivityLog::EKind::Request;
    request.connection = 3;
    request.main = 5;
    request.sub = 15;
    request.grand = 1;
    request.serial = 9;
    request.result = 0;
    request.reason = "cabinet type 0x00010203 is in no pack of the cabinet library";
    // Shown with two decimals, so 296.57678 must come out as 296.58.
    request.tookMs = 296.57678;
    ProjectOperate::HealthSet::CSetSenderMail asked;
    asked.set_email_address("ops@example.com");
    asked.set_email_password("pw-asked-secret");
    const std::string askedBytes = asked.SerializeAsString();
    request.typeName = &asked.GetDescriptor()->full_name();
    loggedmessage::keep(request, askedBytes.data(), askedBytes.size());
    log.append(request);
    // Has neither a connection nor a message: the document must show a null connection, the
    // transport "udp", and an empty name and fields.
    CActivityLog::SEntry datagram;
    datagram.kind = CActivityLog::EKind::Request;
    datagram.datagram = true;
    datagram.main = 1;
    datagram.sub = 1;
    datagram.result = 1;
    log.append(datagram);

    ProjectOperate::HealthSet::CSetSenderMail mail;
    mail.set_email_address("alerts@example.com");
    mail.set_email_password("pw-4711-secret");
    log.append(notification(mail, mail.SerializeAsString()));
    ResponseFrame::CPrcSubBoardTemp temperature;
    // Each of the three bytes has its continuation bit set, so they are an unfinished number and
    // parsing fails. The entry must still appear, with its name and with empty fields.
    log.append(notification(temperature, "\xff\xff\xff"));  // does not parse

    CActivityLog::SEntry event;
    event.kind = CActivityLog::EKind::HardwareEvent;
    event.event = "soc-temperature";
    event.parameters = R"({"celsius":90})";
    event.applied = true;
    event.changed = true;
    event.from = "http";
    log.append(event);
    activitylog::connectionOpened(3, "127.0.0.1:5000");
    // The last argument becomes the entry's "why"; the opened entry has no such member.
    activitylog::connectionClosed(3, "127.0.0.1:5000", "idle");

    const json doc = inspector::logDocument(start);
    EXPECT_TRUE(passesLogSchema(doc)) << doc.dump(2);
    // Searches the whole text, so a password would be found in whichever member it turned up, not
    // just in the fields compared below.
    EXPECT_EQ(inspector::dumped(doc).find("pw-4711-secret"), std::string::npos);
    EXPECT_EQ(inspector::dumped(doc).find("pw-asked-secret"), std::string::npos);
    const json& e = doc["entries"];
    // An ASSERT, since the indexes below would run past a shorter array. The seven are the
    // request, the datagram, two notifications, the hardware event and the opening and closing of
    // the connection.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(doc["first_seq"], start + 1);
    EXPECT_EQ(doc["last_seq"], start + 7);
    EXPECT_EQ(e[0]["kind"], "request");
    EXPECT_EQ(e[0]["connection"], 3);
    EXPECT_EQ(e[0]["reason"], request.reason);
    EXPECT_EQ(e[0]["took_ms"], 296.58);
    EXPECT_EQ(e[0]["name"], "CSetSenderMail");
    EXPECT_EQ(e[0]["fields"]["email_address"], "ops@example.com");
    EXPECT_EQ(e[0]["fields"]["email_password"], "***");
    // The size is that of the serialised message, although the password in the fields is masked.
    EXPECT_EQ(e[0]["size"], askedBytes.size());
    EXPECT_FALSE(e[0].contains("cut"));
    EXPECT_FALSE(e[0].contains("transport"));
    EXPECT_TRUE(e[1]["connection"].is_null());
    EXPECT_EQ(e[1]["transport"], "udp");
    EXPECT_FALSE(e[1].contains("reason"));
    EXPECT_EQ(e[1]["name"], "");
    EXPECT_EQ(e[1]["fields"], json::object());
    EXPECT_EQ(e[2]["name"], "CSetSenderMail");
    EXPECT_EQ(e[2]["fields"]["email_address"], "alerts@example.com");
    EXPECT_EQ(e[2]["fields"]["email_password"], "***");
    EXPECT_EQ(e[3]["name"], "CPrcSubBoardTemp");
    EXPECT_EQ(e[3]["fields"], json::object());
    EXPECT_EQ(e[4]["parameters"], json({{"celsius", 90}}));
    EXPECT_EQ(e[5]["what"], "opened");
    EXPECT_FALSE(e[5].contains("why"));
    EXPECT_EQ(e[6]["why"], "idle");
}

// A large notification is shown by its summary, with its size, marked cut;
// a large message of no known type by its size alone.
TEST(InspectorLog, LargeMessagesAreSummarisedWithTheirSize)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    const uint64_t start = log.lastSeq();
    ResponseFrame::CCurPrjChange change;
    change.set_current_project_id("E4F8FE5F-5188-4933-B6450699940B9F58");
    // A single element of 5000 bytes makes the message large. The summary replaces it with "(5000
    // bytes)", while the short project id is shown whole.
    change.add_project_file_info(std::string(5000, 'z'));
    const std::string bytes = change.SerializeAsString();
    // Starts without bytes: they come from the serialised message through keep below.
    CActivityLog::SEntry big = notification(change, "");
    loggedmessage::keep(big, bytes.data(), bytes.size());
    log.append(big);
    CActivityLog::SEntry unknown = notification(change, "");
    // Without a type name nothing can be decoded, so the same bytes give a size and the cut mark
    // but no fields.
    unknown.typeName = nullptr;
    loggedmessage::keep(unknown, bytes.data(), bytes.size());
    log.append(unknown);
    // A request refused before its packs were whole: named, but no message.
    CActivityLog::SEntry unread;
    unread.kind = CActivityLog::EKind::Request;
    unread.result = -2;
    unread.reason = "packs missing";
    unread.typeName = &change.GetDescriptor()->full_name();
    log.append(unread);

    const json doc = inspector::logDocument(start);
    EXPECT_TRUE(passesLogSchema(doc)) << doc.dump(2);
    const json& e = doc["entries"];
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["size"], bytes.size());
    EXPECT_EQ(e[0]["cut"], true);
    EXPECT_EQ(e[0]["fields"]["current_project_id"], change.current_project_id());
    EXPECT_EQ(e[0]["fields"]["project_file_info"], json::array({"(5000 bytes)"}));
    EXPECT_EQ(e[1]["size"], bytes.size());
    EXPECT_EQ(e[1]["cut"], true);
    EXPECT_EQ(e[1]["fields"], json::object());
    EXPECT_EQ(e[2]["name"], "CCurPrjChange");
    EXPECT_EQ(e[2]["fields"], json::object());
    EXPECT_EQ(e[2]["size"], 0);
}

// A reset empties the log, which then starts with the reset's own entry;
// the seq goes on, so a client polling from before sees it.
TEST(InspectorLog, AResetEmptiesTheLogAndStartsIt)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    activitylog::connectionOpened(1, "127.0.0.1:1");
    activitylog::connectionOpened(2, "127.0.0.1:2");
    // Read after both openings, so an entry left over from before the reset could not have a seq
    // above it.
    const uint64_t before = log.lastSeq();
    // Both values run on the same log with no clear between them: the second reset must also drop
    // the entry the first one left, or the count would be 2.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        activitylog::reset(keep);
        // Asked from 0, the document would show any older entry still held. The emptied ones must
        // not be reported as dropped either.
        const json doc = inspector::logDocument(0);
        EXPECT_TRUE(passesLogSchema(doc)) << doc.dump(2);
        ASSERT_EQ(doc["entries"].size(), 1u) << doc.dump(2);
        EXPECT_EQ(doc["entries"][0]["kind"], "reset");
        EXPECT_EQ(doc["entries"][0]["keep_projects"], keep);
        EXPECT_EQ(doc["dropped"], 0);
        EXPECT_GT(doc["entries"][0]["seq"].get<uint64_t>(), before);
        EXPECT_EQ(inspector::logDocument(before)["entries"].size(), 1u);
    }
}

// The query: at once, waiting while nothing is newer (304 on the last
// look), at once for a seq of another run, 400 for anything else.
TEST(InspectorLog, SinceWaitsOnlyAtTheLastSeq)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    activitylog::connectionOpened(1, "127.0.0.1:1");
    activitylog::connectionOpened(2, "127.0.0.1:2");
    const uint64_t last = log.lastSeq();
    struct SCase {
        std::string query;
        bool lastLook;
        int status;  // 0: waits
        size_t entries;
    };
    // With two entries in the log, last - 1 leaves one newer entry and last leaves none. last +
    // 100 is ahead of anything handed out here, so it gets both entries at once instead of
    // waiting. An empty number or a second parameter is refused just as a word is.
    const SCase cases[] = {
        {"", false, 200, 2},
        {"since=" + std::to_string(last), false, 0, 0},
        {"since=" + std::to_string(last), true, 304, 0},
        {"since=" + std::to_string(last - 1), false, 200, 1},
        {"since=" + std::to_string(last + 100), false, 200, 2},
        {"since=x", false, 400, 0},
        {"since=", false, 400, 0},
        {"since=1&x=2", false, 400, 0},
        {"until=1", false, 400, 0},
    };
    for (const SCase& c : cases) {
        inspector::Request request;
        request.method = "GET";
        request.path = "/api/log";
        request.query = c.query;
        const auto answer = inspector::logAnswer(request, c.lastLook);
        SCOPED_TRACE(c.query);
        // An empty optional is how logAnswer says that the request should go on waiting; there is
        // no status to compare then.
        if (c.status == 0) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        // Only a 200 carries a document; the rows with 304 and 400 are judged by their status
        // alone.
        if (c.status == 200) {
            const json doc = json::parse(answer->body);
            EXPECT_EQ(doc["entries"].size(), c.entries);
            EXPECT_EQ(doc["last_seq"], last);
        }
    }
}

// An event's outcome, from either source, is one entry with its parameters.
TEST(InspectorLog, HardwareEventsFromBothSources)
{
    CActivityLog& log = CActivityLog::instance();
    log.clear();
    const uint64_t start = log.lastSeq();
    // ok is left at its default here, which the entry must show as not applied.
    hwevents::SResult refused;
    refused.field = "celsius";
    refused.message = "is not a number";
    hwevents::SResult applied;
    applied.ok = true;
    // The source text decides "from": "the inspector" becomes "http" and "the scenario" becomes
    // "scenario". Field and message are joined to the reason "celsius: is not a number".
    hardwareaccess::logOutcome("soc-temperature", json({{"celsius", "hot"}}), refused, "the inspector");
    hardwareaccess::logOutcome("genlock", json({{"present", false}}), applied, "the scenario");
    // An array is not a set of named parameters; the entry must still be written and pass the
    // schema, with an empty object in its place.
    hardwareaccess::logOutcome("genlock", json::parse("[1]"), applied, "the scenario");
    const json doc = inspector::logDocument(start);
    EXPECT_TRUE(passesLogSchema(doc)) << doc.dump(2);
    const json& e = doc["entries"];
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["from"], "http");
    EXPECT_EQ(e[0]["applied"], false);
    EXPECT_EQ(e[0]["changed"], false);
    EXPECT_EQ(e[0]["reason"], "celsius: is not a number");
    EXPECT_EQ(e[0]["parameters"], json({{"celsius", "hot"}}));
    EXPECT_EQ(e[1]["from"], "scenario");
    EXPECT_EQ(e[1]["applied"], true);
    EXPECT_FALSE(e[1].contains("reason"));
    EXPECT_EQ(e[1]["parameters"], json({{"present", false}}));
    EXPECT_EQ(e[2]["parameters"], json::object());
}

}  // namespace inspector_log_test
