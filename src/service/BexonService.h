#pragma once

#include <memory>
#include <string>

namespace spdlog {
class logger;
}

// Runs the service; returns the process exit status.
int bexonServiceMain(int argc, char** argv);

// The service's default logger "BexonService": a colour console sink and the
// rotating file "rotating.log" in logDir, both at info, its lines written on
// the log writer thread. Throws when the file cannot be opened.
std::shared_ptr<spdlog::logger> createServiceLogger(const std::string& logDir);
