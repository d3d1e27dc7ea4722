#pragma once

#include "miravo/CMiravoBase.h"

// What the request handlers share: the request's message and the sync result.
namespace requestmessage {

// The payload parsed into Message; the parse result is not tested, so what
// did not parse keeps its default.
template <class Message>
Message parsed(const CMiravoBase::SRequest& request)
{
    Message message;
    (void)message.ParseFromArray(request.payload, request.length);
    return message;
}

inline void result(CMiravoBase::SOutcome& outcome, bool ok) { outcome.ret.op_result = ok ? 1 : 0; }

}  // namespace requestmessage
