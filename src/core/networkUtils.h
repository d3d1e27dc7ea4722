#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/CBasicData.h"

#pragma pack(push, 1)
// State of one network interface.
struct tagSNetworkState {
    uint8_t running = 0;
    uint8_t ip[4] = {};
    uint8_t other1[4] = {};
    uint8_t other2[4] = {};
    uint8_t mac[6] = {};
};
#pragma pack(pop)

struct tagUIPV4 {
    uint8_t octet[4] = {};
};

// Static network operations: interface state, address text, the LAN
// configuration broadcast and the media-player check.
class CNetworkUtils {
public:
    static bool getNetworkState(tagSNetworkState& state, const std::string& name);
    static std::map<std::string, tagSNetworkState>& getSNetworkStateMap();
    // Copy of the map's entry; false when the name has none.
    static bool getMappedState(const std::string& name, tagSNetworkState& state);

    static std::string transIPNumToString(const tagUIPV4& ip);
    static tagUIPV4 transStringToIPNum(const std::string& text);
    static std::string transMACAddr(const uint8_t* bytes, size_t count, bool separators);

    static bool QuilletIsRunning();
    static void SetIpAddress(const tagSNetworkSetting& setting, const std::string& name);
    static std::string GetConfigLanName() { return "eth0"; }

    // Checks used before a value reaches a command.
    static bool isValidInterfaceName(const std::string& name);
    static bool isDottedIPv4(const std::string& text);
    // The broadcast command for the setting; empty when a value is not valid.
    static std::vector<std::string> buildConfigIntent(const tagSNetworkSetting& setting, const std::string& name);

    static std::string s_dns1;
    static std::string s_dns2;

private:
    static std::mutex& mapMutex();
};

// Applies the stored LAN settings through the processor's system.
class CNetWorkConfig {
public:
    static bool SetLanIpAddress(int wait);
    static bool ConfigLanIpAddressTry20s();
    // Ends the waits of a running retry early (shut-down); Reset undoes it.
    static void Cancel();
    static void Reset();
    // Sleeps for the time unless cancelled; false when cancelled.
    static bool waitFor(std::chrono::milliseconds time);
};
