#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/baseFrame.h"

// Builder of the front-panel status frame (command 0x00F1).
class CArmToFrontFrame0001 : public CArmToHostBaseFrame {
public:
    static constexpr uint32_t kRoom = 10240;
    static constexpr uint32_t kMinRoom = 2048;
    static constexpr int kEndKey = 45;
    // Writes one status block at the address; returns the bytes written.
    using BlockWriter = std::function<uint32_t(uint8_t*)>;

    explicit CArmToFrontFrame0001(std::string className);

    // Writes one status frame into the wrapper's buffer (at least kRoom bytes).
    uint32_t WriteData2FrontPanleBuffer(std::shared_ptr<_stFrameWrapper>& wrapper);

    void InitAnswerFuncMap();
    // Status table: key to (name, block writer).
    std::map<int, std::pair<std::string, BlockWriter>>& table() { return m_table; }

private:
    std::map<int, std::pair<std::string, BlockWriter>> m_table;
};

// The front panel's key lock frame (command 0x0040).
class CArmToFrontFrame0040 {
public:
    static void lockFrontPanel(bool lock);
};
