#include "core/networkUtils.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

std::string CNetworkUtils::s_dns1 = "8.8.8.8";
std::string CNetworkUtils::s_dns2 = "1.1.1.1";

namespace {

std::string joined(const std::vector<std::string>& argv)
{
    std::string text;
    for (const auto& arg : argv) {
        if (!text.empty()) {
            text += ' ';
        }
        text += arg;
    }
    return text;
}

std::string dotted(const uint8_t (&octets)[4])
{
    tagUIPV4 ip;
    for (int i = 0; i < 4; ++i) {
        ip.octet[i] = octets[i];
    }
    return CNetworkUtils::transIPNumToString(ip);
}

}  // namespace

// Both live until the process ends: background threads may still ask
// while static objects are destroyed at exit.
std::mutex& CNetworkUtils::mapMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::map<std::string, tagSNetworkState>& CNetworkUtils::getSNetworkStateMap()
{
    static auto* states = new std::map<std::string, tagSNetworkState>();
    return *states;
}

bool CNetworkUtils::getMappedState(const std::string& name, tagSNetworkState& state)
{
    std::lock_guard<std::mutex> lock(mapMutex());
    auto& states = getSNetworkStateMap();
    auto it = states.find(name);
    if (it == states.end()) {
        return false;
    }
    state = it->second;
    return true;
}

bool CNetworkUtils::getNetworkState(tagSNetworkState& state, const std::string& name)
{
    if (name.size() > 15) {
        return false;
    }
    platform::SInterfaceQuery query = platform::QueryInterface(name);
    if (!query.socketOpened) {
        spdlog::error("getNetworkState socket fail");
        return false;
    }
    if (!query.flagsRead) {
        spdlog::error("getNetworkState SIOCGIFFLAGS fail\xEF\xBC\x9A {}", name);
        return false;
    }
    bool ok = true;
    if ((query.flags & platform::kIfUp) != 0) {
        state.running = (query.flags & platform::kIfRunning) != 0 ? 1 : 0;
        if (!query.addressRead) {
            spdlog::error("getNetworkState SIOCGIFADDR fail\xEF\xBC\x9A {}", name);
            ok = false;
        } else {
            for (int i = 0; i < 4; ++i) {
                state.ip[i] = query.ipv4[i];
            }
        }
        std::lock_guard<std::mutex> lock(mapMutex());
        getSNetworkStateMap()[name] = state;
    }
    return ok;
}

std::string CNetworkUtils::transIPNumToString(const tagUIPV4& ip)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ip.octet[0], ip.octet[1], ip.octet[2], ip.octet[3]);
    return text;
}

tagUIPV4 CNetworkUtils::transStringToIPNum(const std::string& text)
{
    tagUIPV4 ip;
    size_t start = 0;
    for (int k = 0; k < 4 && start <= text.size(); ++k) {
        size_t end = k < 3 ? text.find('.', start) : std::string::npos;
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        uint64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') {
                break;
            }
            value = (value * 10 + static_cast<uint64_t>(c - '0')) & 0xFFFFFFFFu;
        }
        ip.octet[k] = static_cast<uint8_t>(value & 0xFF);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return ip;
}

std::string CNetworkUtils::transMACAddr(const uint8_t* bytes, size_t count, bool separators)
{
    if (bytes == nullptr || count == 0) {
        return {};
    }
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
        if (separators && i < 5 && i + 1 < count) {
            text += '-';
        }
    }
    return text;
}

bool CNetworkUtils::QuilletIsRunning()
{
    platform::SCommandResult result = platform::RunShellCommand("ps -e |grep com.vantrel.quillet");
    if (result.started && result.exitedNormally && result.exitStatus == 0) {
        spdlog::info("quillet exist");
        return true;
    }
    return false;
}

bool CNetworkUtils::isValidInterfaceName(const std::string& name)
{
    if (name.empty() || name.size() > 15) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool CNetworkUtils::isDottedIPv4(const std::string& text)
{
    int parts = 0;
    size_t pos = 0;
    while (true) {
        size_t digits = 0;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        ++parts;
        if (pos == text.size()) {
            return parts == 4;
        }
        if (text[pos] != '.' || parts == 4) {
            return false;
        }
        ++pos;
    }
}

std::vector<std::string> CNetworkUtils::buildConfigIntent(const tagSNetworkSetting& setting, const std::string& name)
{
    if (!isValidInterfaceName(name) || !isDottedIPv4(s_dns1) || !isDottedIPv4(s_dns2)) {
        return {};
    }
    std::vector<std::string> argv{"am", "broadcast", "-a", "com.vantrel.intent.action.CONFIG"};
    auto extra = [&argv](const std::string& key, const std::string& value) {
        argv.push_back("--es");
        argv.push_back(key);
        argv.push_back(value);
    };
    extra("lan.enable", "1");
    extra("lan.ethPath", name);
    extra("lan.mode", setting.dhcp == 0 ? "static" : "dhcp");
    extra("lan.static.ip", dotted(setting.ip));
    extra("lan.static.netmask", dotted(setting.mask));
    extra("lan.static.gateway", dotted(setting.gateway));
    extra("lan.static.dns1", s_dns1);
    extra("lan.static.dns2", s_dns2);
    return argv;
}

void CNetworkUtils::SetIpAddress(const tagSNetworkSetting& setting, const std::string& name)
{
    std::vector<std::string> argv = buildConfigIntent(setting, name);
    if (argv.empty()) {
        spdlog::error("SetIpAddress: interface name or DNS setting not valid, nothing sent");
        return;
    }
    spdlog::info("intent = {}", joined(argv));
    platform::RunCommand(argv);
}
