#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One notification for the desktop application: its id and message bytes.
struct SPushToHostFrame {
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

// Builders of the notifications pushed to the desktop application.
class miravoToHost {
public:
    static constexpr uint32_t kPrcConnectInfo = 0x010208;
    static constexpr uint32_t kRunLogChange = 0x010601;

    // Whether another control program is connected.
    static SPushToHostFrame getPrcConnectInfo(const bool& connected);
    static SPushToHostFrame getRunLogChange(const std::string& line);
};
