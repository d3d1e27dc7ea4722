#include "client/RefusalReason.h"

#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/HostLink.h"

namespace refusal {

std::string refusalReason(const std::string& host, uint16_t port, int main, int sub, int grand, uint16_t serial,
                          std::chrono::steady_clock::time_point deadline)
{
    CHostLink link;
    if (link.open(host, port, false, deadline) != CHostLink::EStatus::Ok) {
        return "";
    }
    const std::string ask = fmt::format("GET /api/log HTTP/1.1\r\nHost: {}:{}\r\nConnection: close\r\n\r\n", host, port);
    if (link.send(std::vector<uint8_t>(ask.begin(), ask.end()), deadline) != CHostLink::EStatus::Ok) {
        return "";
    }
    std::string reply;
    // Whole once the body holds the bytes its Content-Length gives.
    const auto whole = [](const std::string& text) {
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        std::string head = text.substr(0, end);
        for (char& c : head) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const size_t at = head.find("content-length:");
        return at != std::string::npos && text.size() - end - 4 >= std::stoul(head.substr(at + 15));
    };
    if (!link.readAll(deadline, reply, whole)) {
        return "";
    }
    const size_t body = reply.find("\r\n\r\n");
    if (body == std::string::npos) {
        return "";
    }
    const nlohmann::json log = nlohmann::json::parse(reply.substr(body + 4), nullptr, false);
    if (!log.is_object() || !log.contains("entries") || !log["entries"].is_array()) {
        return "";
    }
    const nlohmann::json& entries = log["entries"];
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const nlohmann::json& e = *it;
        if (e.value("kind", "") == "request" && e.value("main", -1) == main && e.value("sub", -1) == sub &&
            e.value("grand", -1) == grand && e.value("serial", -1) == serial && e.value("result", 1) != 1) {
            return e.value("reason", "");
        }
    }
    return "";
}

}  // namespace refusal
