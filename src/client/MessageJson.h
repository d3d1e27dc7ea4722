#pragma once

#include <memory>
#include <string>

#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

// Messages to and from JSON by protobuf's JSON mapping, field names as the
// .proto files give them.
namespace messagejson {

// A new, empty message of the compiled type.
std::unique_ptr<google::protobuf::Message> make(const google::protobuf::Descriptor* type);

// Parses text into message; false with one line in fault saying what did
// not fit (the field and what was wrong) or that the text is no object.
bool fromJson(const std::string& text, google::protobuf::Message& message, std::string& fault);

// The message's fields; fields at their defaults are left out unless all is set.
nlohmann::json toJson(const google::protobuf::Message& message, bool all = false);

// The same as JSON text, every field printed.
std::string toJsonText(const google::protobuf::Message& message, bool all);

// The serialized bytes decoded as type (bytes all zero: the empty message)
// into JSON text, every field printed; false when they do not parse.
bool decode(const google::protobuf::Descriptor* type, const std::string& bytes, std::string& out);

}  // namespace messagejson
