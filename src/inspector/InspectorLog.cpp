#include "inspector/InspectorLog.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include "inspector/Inspector.h"
#include "inspector/StateRoutes.h"

namespace inspector {
namespace {

using nlohmann::json;
namespace pb = google::protobuf;

constexpr const char* kMask = "***";

bool secretField(const std::string& name)
{
    return name.find("password") != std::string::npos || name.find("passwd") != std::string::npos ||
           name == "account";
}

// Every secret string field, at any depth, becomes the mask.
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
                reflection->SetString(&message, field, kMask);
            }
        }
    }
}

// The notification's message as JSON; {} when it has no known type or does not parse.
json fieldsOf(const CActivityLog::SEntry& entry)
{
    if (entry.typeName == nullptr || entry.bytes.empty()) {
        return json::object();
    }
    const pb::Descriptor* descriptor = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(*entry.typeName);
    const pb::Message* prototype =
        descriptor != nullptr ? pb::MessageFactory::generated_factory()->GetPrototype(descriptor) : nullptr;
    if (prototype == nullptr) {
        return json::object();
    }
    std::unique_ptr<pb::Message> message(prototype->New());
    if (!message->ParseFromString(entry.bytes)) {
        return json::object();
    }
    maskSecrets(*message);
    pb::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    options.always_print_primitive_fields = true;
    std::string text;
    if (!pb::util::MessageToJsonString(*message, &text, options).ok()) {
        return json::object();
    }
    json fields = json::parse(text, nullptr, false);
    return fields.is_object() ? fields : json::object();
}

std::string shortName(const std::string* typeName)
{
    if (typeName == nullptr) {
        return "";
    }
    const size_t dot = typeName->rfind('.');
    return dot == std::string::npos ? *typeName : typeName->substr(dot + 1);
}

json connectionOf(uint64_t id) { return id == 0 ? json(nullptr) : json(id); }

}  // namespace

json logEntryJson(const CActivityLog::SEntry& entry)
{
    json out = {{"seq", entry.seq}, {"t_s", entry.t_s}};
    switch (entry.kind) {
    case CActivityLog::EKind::Request:
        out["kind"] = "request";
        out["connection"] = connectionOf(entry.connection);
        if (entry.datagram) {
            out["transport"] = "udp";
        }
        out["main"] = entry.main;
        out["sub"] = entry.sub;
        out["grand"] = entry.grand;
        out["name"] = shortName(entry.typeName);
        out["serial"] = entry.serial;
        out["result"] = entry.result;
        if (!entry.reason.empty()) {
            out["reason"] = entry.reason;
        }
        out["took_ms"] = entry.tookMs;
        break;
    case CActivityLog::EKind::Notification:
        out["kind"] = "notification";
        out["id"] = entry.id;
        out["name"] = shortName(entry.typeName);
        out["connection"] = connectionOf(entry.connection);
        out["fields"] = fieldsOf(entry);
        break;
    case CActivityLog::EKind::HardwareEvent: {
        out["kind"] = "hardware-event";
        out["event"] = entry.event;
        json parameters = json::parse(entry.parameters, nullptr, false);
        out["parameters"] = parameters.is_object() ? parameters : json::object();
        out["applied"] = entry.applied;
        if (!entry.reason.empty()) {
            out["reason"] = entry.reason;
        }
        out["changed"] = entry.changed;
        out["from"] = entry.from;
        break;
    }
    case CActivityLog::EKind::Connection:
        out["kind"] = "connection";
        out["connection"] = entry.connection;
        out["what"] = entry.what;
        out["peer"] = entry.peer;
        if (*entry.why != '\0') {
            out["why"] = entry.why;
        }
        break;
    }
    return out;
}

json logDocument(uint64_t since)
{
    const CActivityLog::SPage page = CActivityLog::instance().since(since);
    json entries = json::array();
    for (const CActivityLog::SEntry& entry : page.entries) {
        entries.push_back(logEntryJson(entry));
    }
    return {{"schema", 1},
            {"first_seq", page.firstSeq},
            {"last_seq", page.lastSeq},
            {"dropped", page.dropped},
            {"entries", std::move(entries)}};
}

std::optional<Response> logAnswer(const Request& request, bool last)
{
    uint64_t since = 0;
    if (!request.query.empty()) {
        const std::string& q = request.query;
        const std::string key = "since=";
        const char* begin = q.data() + std::min(q.size(), key.size());
        const char* end = q.data() + q.size();
        auto [stop, ec] = q.rfind(key, 0) == 0 ? std::from_chars(begin, end, since)
                                               : std::from_chars_result{begin, std::errc::invalid_argument};
        if (ec != std::errc() || stop != end || begin == end) {
            return Response{400, "application/json", R"({"error":"the query takes since=<seq> only"})", {}};
        }
        const uint64_t lastSeq = CActivityLog::instance().lastSeq();
        if (since == lastSeq) {
            if (last) {
                return Response{304, "application/json", "", {}};
            }
            return std::nullopt;
        }
        // Beyond the last seq: of an earlier run, answered with all there is.
        if (since > lastSeq) {
            since = 0;
        }
    }
    return Response{200, "application/json", dumped(logDocument(since)), {}};
}

}  // namespace inspector

void addLogRoutes(CInspector& inspector)
{
    inspector::WaitingRoute log;
    log.path = "/api/log";
    log.refresh = [] {};
    log.answer = [](const inspector::Request& request, bool last) { return inspector::logAnswer(request, last); };
    inspector.addWaitingRoute(log);
}
