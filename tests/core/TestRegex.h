#pragma once
// <regex> for the tests and the benchmarks. GCC 12 at -Og, and at -O2 with
// AddressSanitizer, takes the std::function members of the regex
// compiler's states for maybe used uninitialized, inside libstdc++ (a false
// positive): that warning is off for this header's code alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
