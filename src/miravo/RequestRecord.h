#pragma once

#include <chrono>

#include "miravo/CMiravoBase.h"

// The activity log's entry of one answered request, and the console line of a
// refused one: the operation, its message's name, the serial, the result and
// the reason its handling noted (requestnote::refuse), else a generic one.
namespace requestrecord {

// result: the answer's op_result (1 success); began: when its handling began.
void record(const CMiravoBase::SRequest& request, int result, std::chrono::steady_clock::time_point began);
// The result of an answer of that kind: a sync answer's op_result; for a
// data answer or none, 0 when the handling noted a refusal, else 1.
int resultOf(CMiravoBase::EAnswer kind, const CMiravoBase::SOutcome& outcome);

}  // namespace requestrecord
