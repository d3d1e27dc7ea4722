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
    static constexpr uint32_t kRunLogChange = 0x010601;

    static SPushToHostFrame getRunLogChange(const std::string& line);
};
