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

    // Block writers: each takes the address where its block begins and
    // returns the bytes it took.
    uint32_t answer62(uint8_t* at);
    uint32_t answer63(uint8_t* at);
    uint32_t answer4a(uint8_t* at);
    uint32_t answer60(uint8_t* at);
    uint32_t answer67(uint8_t* at);
    uint32_t answer61(uint8_t* at);
    uint32_t answer66(uint8_t* at);
    uint32_t answer4b(uint8_t* at);
    uint32_t answer58(uint8_t* at);
    uint32_t answer59(uint8_t* at);
    uint32_t answer02(uint8_t* at);
    uint32_t answer46(uint8_t* at);
    uint32_t answer47(uint8_t* at);
    uint32_t answer07(uint8_t* at);
    uint32_t answer3d(uint8_t* at);
    uint32_t answerf0(uint8_t* at);
    uint32_t answer3f(uint8_t* at);
    uint32_t answera0(uint8_t* at);
    uint32_t answera1(uint8_t* at);

private:
    // Bytes of the frame buffer left from the address on.
    uint32_t roomFrom(const uint8_t* at) const;

    std::map<int, std::pair<std::string, BlockWriter>> m_table;
    const uint8_t* m_bufferEnd = nullptr;
};

// The front panel's key lock frame (command 0x0040).
class CArmToFrontFrame0040 {
public:
    static void lockFrontPanel(bool lock);
};
