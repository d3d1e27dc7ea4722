#include "client/MessageJson.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/json_util.h>

namespace messagejson {

std::unique_ptr<google::protobuf::Message> make(const google::protobuf::Descriptor* type)
{
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    return std::unique_ptr<google::protobuf::Message>(prototype != nullptr ? prototype->New() : nullptr);
}

bool fromJson(const std::string& text, google::protobuf::Message& message, std::string& fault)
{
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        fault = "the body is not JSON";
        return false;
    }
    if (!parsed.is_object()) {
        fault = "the body is not a JSON object";
        return false;
    }
    google::protobuf::util::JsonParseOptions options;
    options.ignore_unknown_fields = false;
    const auto status = google::protobuf::util::JsonStringToMessage(text, &message, options);
    if (!status.ok()) {
        fault = "the body does not fit " + message.GetDescriptor()->full_name() + ": " +
                std::string(status.message());
        return false;
    }
    return true;
}

std::string toJsonText(const google::protobuf::Message& message, bool all)
{
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    options.always_print_primitive_fields = all;
    std::string text;
    if (!google::protobuf::util::MessageToJsonString(message, &text, options).ok()) {
        return "{}";
    }
    return text;
}

nlohmann::json toJson(const google::protobuf::Message& message, bool all)
{
    nlohmann::json out = nlohmann::json::parse(toJsonText(message, all), nullptr, false);
    return out.is_object() ? out : nlohmann::json::object();
}

bool decode(const google::protobuf::Descriptor* type, const std::string& bytes, std::string& out)
{
    std::unique_ptr<google::protobuf::Message> message = make(type);
    // A message with nothing set travels as zero bytes (one, or the 20 of an
    // empty data answer).
    const bool empty = bytes.find_first_not_of('\0') == std::string::npos;
    if (!message || (!empty && !message->ParseFromString(bytes))) {
        return false;
    }
    out = toJsonText(*message, true);
    return true;
}

}  // namespace messagejson
