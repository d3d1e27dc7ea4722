/*
 * Turns protocol messages into JSON for the activity log while bounding their size and masking
 * secrets. On the way in, keep() stores the raw bytes of a small message or a summary text of a
 * large one; on the way out, fieldsOf() prints the bytes or parses the summary back. Both routes
 * find the message class by name through parsed(). The printing route masks a copy before
 * printing, whereas the summary masks each value as it reads it, so a change to the secrets must
 * go into secretField(), which both use.
 */
#include "miravo/LoggedMessage.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/json_util.h>

namespace loggedmessage {
namespace {

using nlohmann::json;
namespace pb = google::protobuf;

// Fixed text, so the mask does not show how long the secret is.
constexpr const char* kMask = "***";
// Messages of the protocol nest a few levels; deeper ones are not shown.
constexpr int kMaxDepth = 8;

// The text cut at a character's start at most kTextBytes in, with its size.
std::string cutText(const std::string& text)
{
    if (text.size() <= kTextBytes) {
        return text;
    }
    size_t end = kTextBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte
    // that starts it. If a three-byte character starts at byte 63, byte 64 is a continuation and
    // the cut falls to 63, leaving the whole character out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return fmt::format("{}\u2026 ({} bytes)", text.substr(0, end), text.size());
}

// Walks a message by reflection with a budget of values that all nesting levels draw on. The
// budget is used up as values are read, so an instance serves one message.
class CSummary {
public:
    explicit CSummary(int values) : m_values(values) {}

    json message(const pb::Message& message, int depth)
    {
        json out = json::object();
        const pb::Descriptor* descriptor = message.GetDescriptor();
        const pb::Reflection* reflection = message.GetReflection();
        int left = 0;
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const pb::FieldDescriptor* field = descriptor->field(i);
            // An unset singular submessage is skipped without being counted as left out, since
            // there is nothing to show. Unset plain fields do go on and show their default.
            if (!field->is_repeated() && field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE &&
                !reflection->HasField(message, field)) {
                continue;
            }
            // The loop continues after the budget is gone so that the remaining fields can be
            // counted for the closing note.
            if (m_values <= 0 || depth >= kMaxDepth) {
                ++left;
                continue;
            }
            out[field->name()] = field->is_repeated() ? repeated(message, field, depth) : value(message, field, -1, depth);
        }
        if (left > 0) {
            out["\u2026"] = fmt::format("{} more field{}", left, left == 1 ? "" : "s");
        }
        return out;
    }

private:
    json repeated(const pb::Message& message, const pb::FieldDescriptor* field, int depth)
    {
        const int count = message.GetReflection()->FieldSize(message, field);
        const int shown = std::min(count, kFirstItems);
        json items = json::array();
        // The budget is tested before each item, so a list of plain values can stop before it
        // reaches kFirstItems.
        for (int k = 0; k < shown && m_values > 0; ++k) {
            if (field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) {
                items.push_back(value(message, field, k, depth));
                continue;
            }
            // Each item shown gets its share of the values left, so that the
            // first fields of every one (a card's port and index) are shown.
            const int left = m_values;
            // Dividing by the items still to come spreads the budget. With 30 values left and 3
            // items, the first gets 10; if it uses 4, then 26 remain and the second gets 13. The
            // minimum of 1 lets an item show something when fewer values than items are left.
            const int share = std::max(1, left / (shown - k));
            m_values = share;
            items.push_back(value(message, field, k, depth));
            // Takes off only what the item really used; the unused part of its share goes back for
            // later items.
            m_values = left - (share - std::max(m_values, 0));
        }
        // The plain array means the list is complete. When the budget ran out early, even a short
        // list takes the object form, so the count shows that items are missing.
        if (count <= kFirstItems && static_cast<int>(items.size()) == count) {
            return items;
        }
        return json{{"count", count}, {"first", std::move(items)}};
    }

    // One value: of a singular field (index -1) or one item of a repeated one.
    json value(const pb::Message& message, const pb::FieldDescriptor* field, int index, int depth)
    {
        const pb::Reflection* r = message.GetReflection();
        const bool one = index < 0;
        if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
            // A nested message costs nothing itself; only the plain values inside it are charged
            // to the budget. The depth grows here and nowhere else.
            return this->message(one ? r->GetMessage(message, field) : r->GetRepeatedMessage(message, field, index),
                                 depth + 1);
        }
        --m_values;
        switch (field->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32:
            return one ? r->GetInt32(message, field) : r->GetRepeatedInt32(message, field, index);
        case pb::FieldDescriptor::CPPTYPE_UINT32:
            return one ? r->GetUInt32(message, field) : r->GetRepeatedUInt32(message, field, index);
        // The printer writes 64-bit integers as strings.
        case pb::FieldDescriptor::CPPTYPE_INT64:
            return std::to_string(one ? r->GetInt64(message, field) : r->GetRepeatedInt64(message, field, index));
        case pb::FieldDescriptor::CPPTYPE_UINT64:
            return std::to_string(one ? r->GetUInt64(message, field) : r->GetRepeatedUInt64(message, field, index));
        case pb::FieldDescriptor::CPPTYPE_DOUBLE:
            return one ? r->GetDouble(message, field) : r->GetRepeatedDouble(message, field, index);
        case pb::FieldDescriptor::CPPTYPE_FLOAT:
            return one ? r->GetFloat(message, field) : r->GetRepeatedFloat(message, field, index);
        case pb::FieldDescriptor::CPPTYPE_BOOL:
            return one ? r->GetBool(message, field) : r->GetRepeatedBool(message, field, index);
        case pb::FieldDescriptor::CPPTYPE_ENUM: {
            const pb::EnumValueDescriptor* e = one ? r->GetEnum(message, field) : r->GetRepeatedEnum(message, field, index);
            return e->name();
        }
        case pb::FieldDescriptor::CPPTYPE_STRING: {
            // Tested before the bytes case, so a secret bytes field is masked too and does not
            // reveal its size.
            if (secretField(field->name())) {
                return kMask;
            }
            const std::string text = one ? r->GetString(message, field) : r->GetRepeatedString(message, field, index);
            if (field->type() == pb::FieldDescriptor::TYPE_BYTES) {
                return fmt::format("({} bytes)", text.size());
            }
            return cutText(text);
        }
        case pb::FieldDescriptor::CPPTYPE_MESSAGE:
            break;
        }
        // Message fields have returned before the switch, so the listed types do not get here; it
        // gives the function a result on every path.
        return nullptr;
    }

    int m_values;
};

}  // namespace

// The two password words match anywhere in the name, "account" only as the whole name:
// "new_password" is secret, "account_id" is not. Matching is case-sensitive.
bool secretField(const std::string& name)
{
    return name.find("password") != std::string::npos || name.find("passwd") != std::string::npos ||
           name == "account";
}

// Changes the message in place, so callers that still need the real values must pass a copy.
void maskSecrets(pb::Message& message)
{
    const pb::Reflection* reflection = message.GetReflection();
    const pb::Descriptor* descriptor = message.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const pb::FieldDescriptor* field = descriptor->field(i);
        if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
            if (field->is_repeated()) {
                for (int k = 0; k < reflection->FieldSize(message, field); ++k) {
                    maskSecrets(*reflection->MutableRepeatedMessage(&message, field, k));
                }
            } else if (reflection->HasField(message, field)) {
                maskSecrets(*reflection->MutableMessage(&message, field));
            }
        } else if (field->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING && secretField(field->name())) {
            if (field->is_repeated()) {
                for (int k = 0; k < reflection->FieldSize(message, field); ++k) {
                    reflection->SetRepeatedString(&message, field, k, kMask);
                }
            } else {
                // Written even when the field is empty, so the log does not show whether a secret
                // was given.
                reflection->SetString(&message, field, kMask);
            }
        }
    }
}

json printed(const pb::Message& message)
{
    // The message is const and may still be in use, so the masking is done on a copy.
    std::unique_ptr<pb::Message> copy(message.New());
    copy->CopyFrom(message);
    maskSecrets(*copy);
    pb::util::JsonPrintOptions options;
    // Keeps the .proto names, so the keys agree with those of a summary, which uses field->name().
    options.preserve_proto_field_names = true;
    options.always_print_primitive_fields = true;
    std::string text;
    if (!pb::util::MessageToJsonString(*copy, &text, options).ok()) {
        return json::object();
    }
    // With exceptions switched off, bad text gives a discarded value, which is not an object and
    // so becomes {}.
    json fields = json::parse(text, nullptr, false);
    return fields.is_object() ? fields : json::object();
}

json summary(const pb::Message& message) { return CSummary(kMaxValues).message(message, 0); }

std::unique_ptr<pb::Message> parsed(const std::string& typeName, const char* data, size_t size)
{
    const pb::Descriptor* descriptor = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(typeName);
    const pb::Message* prototype =
        descriptor != nullptr ? pb::MessageFactory::generated_factory()->GetPrototype(descriptor) : nullptr;
    // ParseFromArray takes the length as an int, so a larger size is refused before the cast.
    if (prototype == nullptr || size > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    // The prototype belongs to the factory and is shared; New() makes a separate message that the
    // caller owns.
    std::unique_ptr<pb::Message> message(prototype->New());
    if (!message->ParseFromArray(data, static_cast<int>(size))) {
        return nullptr;
    }
    return message;
}

void keep(CActivityLog::SEntry& entry, const char* data, size_t size)
{
    // Set before any early return: it lets fieldsOf() tell an empty message that was kept from an
    // entry where nothing was.
    entry.kept = true;
    entry.size = size;
    if (size <= CActivityLog::kMaxBytes) {
        entry.bytes.assign(data, size);
        return;
    }
    // Without a type name the bytes cannot be decoded, so a large message leaves only its size.
    if (entry.typeName == nullptr) {
        return;
    }
    std::unique_ptr<pb::Message> message = parsed(*entry.typeName, data, size);
    if (!message) {
        return;
    }
    // Fewer values until the text fits the entry's bound.
    for (int values = kMaxValues; values > 0; values /= 2) {
        // The replace handler puts a substitute character for invalid UTF-8, where dump() would
        // otherwise throw.
        entry.summary = CSummary(values).message(*message, 0).dump(-1, ' ', false, json::error_handler_t::replace);
        if (entry.summary.size() <= CActivityLog::kMaxSummary) {
            return;
        }
    }
    entry.summary = json{{"\u2026", "too large to show"}}.dump();
}

json fieldsOf(const CActivityLog::SEntry& entry)
{
    // A summary is taken first, as it is stored only when the bytes were too large to keep.
    if (!entry.summary.empty()) {
        json fields = json::parse(entry.summary, nullptr, false);
        return fields.is_object() ? fields : json::object();
    }
    // Fewer bytes than the recorded size means the message is incomplete and is not parsed. An
    // empty message that was kept passes this test and prints with its defaults.
    if (entry.typeName == nullptr || entry.bytes.size() < entry.size || (!entry.kept && entry.bytes.empty())) {
        return json::object();
    }
    std::unique_ptr<pb::Message> message = parsed(*entry.typeName, entry.bytes.data(), entry.bytes.size());
    return message ? printed(*message) : json::object();
}

}  // namespace loggedmessage
