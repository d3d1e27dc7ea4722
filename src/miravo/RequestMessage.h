#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/RequestNote.h"
#include "miravo/CMiravoBase.h"

// What the request handlers share: the request's message and the sync result.
namespace requestmessage {

// The payload parsed into Message; the parse result is not tested, so what
// did not parse keeps its default.
template <class Message>
Message parsed(const CMiravoBase::SRequest& request)
{
    Message message;
    requestnote::message(Message::descriptor()->full_name());
    (void)message.ParseFromArray(request.payload, request.length);
    return message;
}

inline void result(CMiravoBase::SOutcome& outcome, bool ok) { outcome.ret.op_result = ok ? 1 : 0; }

// Refused, for that reason.
inline void refused(CMiravoBase::SOutcome& outcome, std::string reason)
{
    requestnote::refuse(std::move(reason));
    outcome.ret.op_result = 0;
}

// One record per entry of a repeated field, made by make(entry), in message
// order, duplicates included.
template <class Repeated, class Make>
auto records(const Repeated& field, Make make)
{
    const size_t count = static_cast<size_t>(field.size());
    std::vector<decltype(make(field.Get(0)))> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(make(field.Get(static_cast<int>(i))));
    }
    return out;
}

// The entries of a repeated string field.
template <class Repeated>
std::vector<std::string> texts(const Repeated& field)
{
    return records(field, [](const std::string& text) { return text; });
}

}  // namespace requestmessage
