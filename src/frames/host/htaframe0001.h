#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/htaFrame.h"
#include "frames/host/StatusBlock.h"

// Status read-back 0x0001: one status data block, chosen by the block code
// at request data byte 6, answered in one frame 0x00F1.
class CHostToArmFrame000100 : public CHostToArmFrame00 {
public:
    static constexpr size_t kAnswerSize = 2468;
    static constexpr size_t kBlockAt = 8;
    static constexpr size_t kCodes = 255;

    using BlockFunction = uint32_t (CHostToArmFrame000100::*)(SStatusBlockCall&);

    explicit CHostToArmFrame000100(std::string name);
    ~CHostToArmFrame000100() override = default;

    bool isReady() override;
    FrameList localProcess() override;

    // Writes the block of the call's code; returns its length.
    uint32_t buildBlock(SStatusBlockCall& call);
    const std::string& description(uint8_t code) const { return m_descriptions[code]; }

private:
    void initFuncDebugMessag();
    void initFunc();

    uint32_t detectNull(SStatusBlockCall& call);
    uint32_t detectEmpty(SStatusBlockCall& call);
    uint32_t detect01(SStatusBlockCall& call);
    uint32_t detect02(SStatusBlockCall& call);
    uint32_t detect03(SStatusBlockCall& call);
    uint32_t detect04(SStatusBlockCall& call);
    uint32_t detect05(SStatusBlockCall& call);
    uint32_t detect06(SStatusBlockCall& call);
    uint32_t detect07(SStatusBlockCall& call);
    uint32_t detect08(SStatusBlockCall& call);
    uint32_t detect0c(SStatusBlockCall& call);
    uint32_t detect0d(SStatusBlockCall& call);
    uint32_t detect30(SStatusBlockCall& call);
    uint32_t detect31(SStatusBlockCall& call);
    uint32_t detect32(SStatusBlockCall& call);
    uint32_t detect37(SStatusBlockCall& call);
    uint32_t detect38(SStatusBlockCall& call);
    uint32_t detect39(SStatusBlockCall& call);
    uint32_t detect3a(SStatusBlockCall& call);
    uint32_t detect3b(SStatusBlockCall& call);
    uint32_t detect3c(SStatusBlockCall& call);
    uint32_t detect3d(SStatusBlockCall& call);
    uint32_t detect3e(SStatusBlockCall& call);
    uint32_t detect3f(SStatusBlockCall& call);
    uint32_t detect46(SStatusBlockCall& call);
    uint32_t detect47(SStatusBlockCall& call);
    uint32_t detect48(SStatusBlockCall& call);
    uint32_t detect49(SStatusBlockCall& call);
    uint32_t detect4a(SStatusBlockCall& call);
    uint32_t detect4b(SStatusBlockCall& call);
    uint32_t detect4c(SStatusBlockCall& call);
    uint32_t detect4d(SStatusBlockCall& call);
    uint32_t detect4e(SStatusBlockCall& call);
    uint32_t detect53(SStatusBlockCall& call);
    uint32_t detect57(SStatusBlockCall& call);
    uint32_t detect58(SStatusBlockCall& call);
    uint32_t detect59(SStatusBlockCall& call);
    uint32_t detect60(SStatusBlockCall& call);
    uint32_t detect61(SStatusBlockCall& call);
    uint32_t detect62(SStatusBlockCall& call);
    uint32_t detect63(SStatusBlockCall& call);
    uint32_t detect64(SStatusBlockCall& call);
    uint32_t detect66(SStatusBlockCall& call);
    uint32_t detect67(SStatusBlockCall& call);
    uint32_t detect69(SStatusBlockCall& call);
    uint32_t detect6c(SStatusBlockCall& call);
    uint32_t detect90(SStatusBlockCall& call);
    uint32_t detecta0(SStatusBlockCall& call);
    uint32_t detecta1(SStatusBlockCall& call);
    uint32_t detecta2(SStatusBlockCall& call);
    uint32_t detectf0(SStatusBlockCall& call);
    uint32_t detectf1(SStatusBlockCall& call);

    std::array<BlockFunction, kCodes> m_functions{};
    std::array<std::string, kCodes> m_descriptions;
    std::string m_name = "CHostToArmFrame000100";
};
