#pragma once

#include <functional>
#include <string>

// The sink of run-log lines (the relay of the service's log), installed by
// the service. Until then a line written goes nowhere.
namespace runlog {

using Sink = std::function<void(const std::string& line)>;

// An empty sink removes the installed one; it returns once no line is
// being written to the old one.
void install(Sink sink);
bool isInstalled();
void write(const std::string& line);

}  // namespace runlog
