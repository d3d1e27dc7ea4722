#pragma once

#include <string>
#include <vector>

// One call of a builder that so far only records itself: its name and its
// arguments as text.
struct SLeastFormCall {
    std::string name;
    std::vector<std::string> args;
};

// The record of such calls, for tests.
namespace leastformcalls {

// The calls since the last clear, in order; past 8192 the oldest half is
// dropped.
std::vector<SLeastFormCall> calls();
void clear();
void record(std::string name, std::vector<std::string> args);

}  // namespace leastformcalls
