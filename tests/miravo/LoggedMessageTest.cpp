/*
 * Checks how messages are turned into JSON for the activity log. One test builds a message type at
 * run time and holds the two renderings, printed() and summary(), to the same masking rules. The
 * others serialise a message, pass the bytes to keep() on an entry that so far holds only the
 * type's name, and turn the entry back into JSON with fieldsOf(). The expected choice between
 * keeping bytes and keeping a summary follows the serialised size, measured against kMaxBytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <nlohmann/json.hpp>

#include "core/ActivityLog.h"
#include "miravo/LoggedMessage.h"
#include "vprotocal/protobuf/ProjectOperate.CabinetLayout.pb.h"
#include "vprotocal/protobuf/ProjectOperate.GlobalColor.pb.h"
#include "vprotocal/protobuf/ResponseFrame.pb.h"

namespace logged_message_test {
namespace {

using nlohmann::json;
namespace pb = google::protobuf;

// A message type made here, of none of the project's schemas: secrets under
// each name the mask knows, in strings and bytes, singular and repeated, at
// the top and nested, beside fields that are no secret.
class CDynamicLogin {
public:
    // Describes the schema as a FileDescriptorProto, lets the pool build descriptors from it,
    // takes a prototype from the factory and fills a new message through reflection. No generated
    // code knows the type, so the fields are found by name.
    CDynamicLogin()
    {
        pb::FileDescriptorProto file;
        file.set_name("logged_message_test.proto");
        file.set_package("loggedtest");
        file.set_syntax("proto3");
        pb::DescriptorProto* inner = file.add_message_type();
        inner->set_name("SUser");
        field(inner, "account", 1, pb::FieldDescriptorProto::TYPE_STRING);
        field(inner, "display_name", 2, pb::FieldDescriptorProto::TYPE_STRING);
        pb::DescriptorProto* outer = file.add_message_type();
        outer->set_name("CLogin");
        field(outer, "account", 1, pb::FieldDescriptorProto::TYPE_STRING);
        field(outer, "login_password", 2, pb::FieldDescriptorProto::TYPE_STRING);
        field(outer, "old_passwd", 3, pb::FieldDescriptorProto::TYPE_BYTES, true);
        field(outer, "note", 4, pb::FieldDescriptorProto::TYPE_STRING);
        // The leading dot makes the name fully qualified, package included; the pool resolves it
        // to SUser in BuildFile.
        field(outer, "users", 5, pb::FieldDescriptorProto::TYPE_MESSAGE, true)->set_type_name(".loggedtest.SUser");
        // This name begins with a masked one but is not equal to it, and its value has to stay
        // readable.
        field(outer, "accounts", 6, pb::FieldDescriptorProto::TYPE_STRING);
        m_file = m_pool.BuildFile(file);
        const pb::Descriptor* type = m_pool.FindMessageTypeByName("loggedtest.CLogin");
        m_message.reset(m_factory.GetPrototype(type)->New());
        const pb::Reflection* r = m_message->GetReflection();
        r->SetString(m_message.get(), type->FindFieldByName("account"), "operator-7");
        r->SetString(m_message.get(), type->FindFieldByName("login_password"), "pw-login-secret");
        r->AddString(m_message.get(), type->FindFieldByName("old_passwd"), "pw-old-secret");
        r->SetString(m_message.get(), type->FindFieldByName("note"), "kept as sent");
        r->SetString(m_message.get(), type->FindFieldByName("accounts"), "not a secret by name");
        pb::Message* user = r->AddMessage(m_message.get(), type->FindFieldByName("users"));
        user->GetReflection()->SetString(user, user->GetDescriptor()->FindFieldByName("account"), "nested-user-9");
        user->GetReflection()->SetString(user, user->GetDescriptor()->FindFieldByName("display_name"), "Wall team");
    }

    const pb::Message& message() const { return *m_message; }

private:
    // The returned field still belongs to its message type; it is handed back so that a message
    // field can have its type name set in the same statement.
    static pb::FieldDescriptorProto* field(pb::DescriptorProto* type, const char* name, int number,
                                           pb::FieldDescriptorProto::Type kind, bool repeated = false)
    {
        pb::FieldDescriptorProto* f = type->add_field();
        f->set_name(name);
        f->set_number(number);
        f->set_type(kind);
        f->set_label(repeated ? pb::FieldDescriptorProto::LABEL_REPEATED : pb::FieldDescriptorProto::LABEL_OPTIONAL);
        return f;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // message goes before the factory that made its type, and the factory before the pool whose
    // descriptors it uses.
    pb::DescriptorPool m_pool;
    const pb::FileDescriptor* m_file = nullptr;
    pb::DynamicMessageFactory m_factory{&m_pool};
    std::unique_ptr<pb::Message> m_message;
};

// Both pictures of a message, the printer's and the summary's, mask every
// secret and keep every other field as sent.
TEST(LoggedMessage, BothPicturesMaskEverySecretAndKeepTheRest)
{
    const CDynamicLogin login;
    struct SCase {
        const char* name;
        json fields;
    };
    const SCase cases[] = {{"printed", loggedmessage::printed(login.message())},
                           {"summary", loggedmessage::summary(login.message())}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.fields.dump();
        // The whole dump is searched, so a secret that shows up under an unexpected key is caught
        // too; the checks by field follow.
        for (const char* secret : {"operator-7", "pw-login-secret", "pw-old-secret", "nested-user-9"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
        }
        EXPECT_EQ(c.fields["account"], "***");
        EXPECT_EQ(c.fields["login_password"], "***");
        EXPECT_EQ(c.fields["users"][0]["account"], "***");
        EXPECT_EQ(c.fields["users"][0]["display_name"], "Wall team");
        EXPECT_EQ(c.fields["note"], "kept as sent");
        EXPECT_EQ(c.fields["accounts"], "not a secret by name");
    }
    // The printer writes bytes as base64: the mask's, "***".
    EXPECT_EQ(cases[0].fields["old_passwd"], json::array({"Kioq"}));
    // Three stars are the bytes 2A 2A 2A, in six-bit groups 10, 34, 40, 42, which base64 writes as
    // Kioq above. The summary shows the stars without encoding.
    EXPECT_EQ(cases[1].fields["old_passwd"], json::array({"***"}));
    // The message itself is left as it was.
    EXPECT_NE(login.message().DebugString().find("pw-login-secret"), std::string::npos);
}

ProjectOperate::CabinetLayout::CAddMultiCabinet cabinets(int count, const std::string& idTail)
{
    ProjectOperate::CabinetLayout::CAddMultiCabinet message;
    for (int i = 0; i < count; ++i) {
        auto* cabinet = message.add_cabinets_infos();
        // The running number keeps the ids distinct, and steps of 128 in x put the third cabinet
        // at 256, the value read back below.
        cabinet->set_cabinet_id("0123ABCD-0000-1111-" + idTail + std::to_string(i));
        cabinet->set_type_id(0x6BED0201);
        cabinet->set_position_x(128 * i);
    }
    return message;
}

// What an entry keeps: a small message's bytes, printed whole when read; a
// large one's summary only, with the count and first items of its long
// field, its long texts cut with their size, and bounded whatever its size.
TEST(LoggedMessage, AnEntryKeepsSmallMessagesWholeAndLargeOnesSummarised)
{
    ProjectOperate::GlobalColor::CSetGlobalBrightness brightness;
    brightness.set_brightness(750);
    const std::string longId(300, 'A');
    struct SCase {
        const char* name;
        const pb::Message* message;
        bool summarised;
    };
    // The case table keeps plain pointers, so these messages have to live as long as the loop.
    const auto few = cabinets(2, "2222");
    const auto many = cabinets(400, "2222333344440");
    const auto longText = cabinets(1, longId);
    const auto huge = cabinets(20000, "2222333344440");
    // A long id is not enough for a summary: its text is 19 + 300 + 1 = 320 characters, and the
    // one-cabinet message is still kept whole.
    const SCase cases[] = {{"small", &brightness, false},
                           {"two cabinets", &few, false},
                           {"400 cabinets", &many, true},
                           {"a long id", &longText, false},
                           {"20000 cabinets", &huge, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.message->SerializeAsString();
        CActivityLog::SEntry entry;
        // Points at the descriptor's own string, which outlives the entry. It is set before
        // keep(), as the entry would otherwise have raw bytes with no type.
        entry.typeName = &c.message->GetDescriptor()->full_name();
        loggedmessage::keep(entry, bytes.data(), bytes.size());
        // The full size is recorded even when the bytes are dropped, and exactly one of bytes and
        // summary is filled.
        EXPECT_EQ(entry.size, bytes.size());
        EXPECT_EQ(entry.size > CActivityLog::kMaxBytes, c.summarised);
        EXPECT_EQ(entry.bytes.empty(), c.summarised);
        EXPECT_EQ(entry.summary.empty(), !c.summarised);
        EXPECT_LE(entry.summary.size(), CActivityLog::kMaxSummary);
        const json fields = loggedmessage::fieldsOf(entry);
        if (!c.summarised) {
            EXPECT_EQ(fields, loggedmessage::printed(*c.message));
            continue;
        }
        // Holds because both summarised rows are cabinet messages; a summarised row of another
        // type would need its own branch.
        const auto& list = static_cast<const ProjectOperate::CabinetLayout::CAddMultiCabinet&>(*c.message);
        ASSERT_TRUE(fields["cabinets_infos"].is_object()) << fields.dump();
        EXPECT_EQ(fields["cabinets_infos"]["count"], list.cabinets_infos_size());
        ASSERT_EQ(fields["cabinets_infos"]["first"].size(), size_t(loggedmessage::kFirstItems));
        EXPECT_EQ(fields["cabinets_infos"]["first"][1]["cabinet_id"], list.cabinets_infos(1).cabinet_id());
        EXPECT_EQ(fields["cabinets_infos"]["first"][2]["position_x"], 256);
    }

    // A string past the summary's length, in a message past the entry's.
    auto longer = cabinets(40, longId);
    const std::string bytes = longer.SerializeAsString();
    CActivityLog::SEntry entry;
    entry.typeName = &longer.GetDescriptor()->full_name();
    loggedmessage::keep(entry, bytes.data(), bytes.size());
    const json id = loggedmessage::fieldsOf(entry)["cabinets_infos"]["first"][0]["cabinet_id"];
    // The id has 320 bytes, so the text is its first kTextBytes, an ellipsis and (320 bytes). The
    // size is that of the whole id, not of the part cut off.
    const std::string expected =
        longer.cabinets_infos(0).cabinet_id().substr(0, loggedmessage::kTextBytes) + "\u2026 (" +
        std::to_string(longer.cabinets_infos(0).cabinet_id().size()) + " bytes)";
    EXPECT_EQ(id, expected);
}

// A card change of many values: the summary names each card shown (its
// port and index), and past its values leaves the rest out, saying how many
// fields it left.
TEST(LoggedMessage, ASummaryNamesTheCardsAndWhatItLeftOut)
{
    ResponseFrame::CReceiverChange change;
    for (int card = 0; card < 5; ++card) {
        ResponseFrame::SSingleReceiverInfo* info = change.add_changed_rcv_infos();
        info->mutable_from_port()->set_slot_number(7);
        info->mutable_from_port()->set_global_port_index(1);
        info->set_string_index(card);
        for (int k = 0; k < 3; ++k) {
            info->add_serial_number(std::string(200, 'S'));
            info->add_cabinet_type("VT500");
        }
        for (int m = 0; m < 20; ++m) {
            info->add_module_infos();
        }
    }
    const std::string bytes = change.SerializeAsString();
    // Below this size the entry would keep the bytes, and the checks on the summary would have
    // nothing to test.
    ASSERT_GT(bytes.size(), CActivityLog::kMaxBytes);
    CActivityLog::SEntry entry;
    entry.typeName = &change.GetDescriptor()->full_name();
    loggedmessage::keep(entry, bytes.data(), bytes.size());
    const json fields = loggedmessage::fieldsOf(entry);
    const json& cards = fields["changed_rcv_infos"];
    EXPECT_EQ(cards["count"], 5);
    // The values are shared among the cards shown: each names its port and
    // index, and leaves its last fields out, saying so.
    ASSERT_EQ(cards["first"].size(), size_t(loggedmessage::kFirstItems)) << fields.dump();
    for (int card = 0; card < loggedmessage::kFirstItems; ++card) {
        SCOPED_TRACE(card);
        // On a const json, operator[] needs the element to exist, which is why the array's size is
        // asserted first.
        const json& shown = cards["first"][card];
        EXPECT_EQ(shown["from_port"]["slot_number"], 7);
        EXPECT_EQ(shown["from_port"]["global_port_index"], 1);
        // Card 0 has the index 0, and the summary must show it rather than leave it out as a
        // default.
        EXPECT_EQ(shown["string_index"], card);
        // These texts are replaced by their size alone, unlike the long cabinet id above, which
        // keeps its beginning.
        EXPECT_EQ(shown["serial_number"], json::array({"(200 bytes)", "(200 bytes)", "(200 bytes)"}));
        EXPECT_TRUE(shown.contains("\u2026")) << shown.dump();
        EXPECT_FALSE(shown.contains("support_pemra_bit"));
    }
}

}  // namespace
}  // namespace logged_message_test
