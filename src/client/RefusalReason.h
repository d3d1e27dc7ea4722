#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The inspector's activity log, read over HTTP for the reason of a refusal.
namespace refusal {

// The reason the newest refused request of these ids and serial carries in
// the log at host:port/api/log; "" when the inspector does not answer by
// the deadline or the log holds no such entry.
std::string refusalReason(const std::string& host, uint16_t port, int main, int sub, int grand, uint16_t serial,
                          std::chrono::steady_clock::time_point deadline);

}  // namespace refusal
