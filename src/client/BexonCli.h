#pragma once

#include <iosfwd>

// The command line of bexon: list, describe, call, listen and detect.
// Exit status: 0 success, 1 a refusal, 2 a usage error, an unknown operation
// or a body that does not fit, 3 nothing listening or no answer in time.
namespace bexoncli {

constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kNoAnswer = 3;

// in: standard input, read for a body of "-".
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace bexoncli
