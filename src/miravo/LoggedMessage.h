#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include "core/ActivityLog.h"

// How the activity log shows a message of the desktop protocol: decoded by
// protobuf's JSON printer when it is small, summarised when it is large, its
// secrets masked either way.
namespace loggedmessage {

// A repeated field of a summary shows its count and at most this many items.
constexpr int kFirstItems = 3;
// A summary's string keeps this many bytes.
constexpr size_t kTextBytes = 64;
// The values a summary shows at most; the fields past them are left out.
constexpr int kMaxValues = 64;

// A field whose name holds "password" or "passwd", or is "account".
bool secretField(const std::string& name);
// Every secret string or bytes field, at any depth, becomes "***".
void maskSecrets(google::protobuf::Message& message);

// The message by protobuf's JSON printer (field names of the .proto, defaults
// printed), its secrets masked; {} when it cannot be printed.
nlohmann::json printed(const google::protobuf::Message& message);
// A bounded picture of the message, secrets masked: its fields named as the
// printer names them, taken in number order; a repeated field of more than
// kFirstItems as {"count": n, "first": [...]}, a longer string cut and marked
// with its size ("<first bytes>… (n bytes)"), a bytes field as "(n bytes)";
// once kMaxValues values are shown, the fields left are left out ("…" says
// how many) and so are the items left. The items of a repeated message field
// share the values left evenly, so each shows its first fields.
nlohmann::json summary(const google::protobuf::Message& message);

// A new message of that full type name from the generated pool, parsed from
// the bytes; null for an unknown type or bytes that do not parse.
std::unique_ptr<google::protobuf::Message> parsed(const std::string& typeName, const char* data, size_t size);

// What an entry keeps of a message of entry.typeName: its size, and its bytes
// when they are at most CActivityLog::kMaxBytes, else its summary's text, of
// at most CActivityLog::kMaxSummary bytes (fewer values shown when needed).
void keep(CActivityLog::SEntry& entry, const char* data, size_t size);

// The entry's message as the log shows it: the kept bytes printed, or the
// kept summary; {} when it has none or cannot be decoded.
nlohmann::json fieldsOf(const CActivityLog::SEntry& entry);

}  // namespace loggedmessage
