#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#pragma pack(push, 1)
// Network setting of the device (32 bytes, kept as the host command carries it).
struct tagSNetworkSetting {
    uint8_t dhcp = 0;           // 0: static address
    uint8_t ip[4] = {};         // first octet first
    uint8_t mask[4] = {};
    uint8_t gateway[4] = {};
    uint16_t tcpPort = 0;       // port of the host TCP server
    uint8_t further[17] = {};   // stored unchanged

    bool operator==(const tagSNetworkSetting& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(tagSNetworkSetting) == 32, "tagSNetworkSetting is 32 bytes");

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
