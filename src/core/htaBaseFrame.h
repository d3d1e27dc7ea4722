#pragma once

#include <cstdint>
#include <mutex>

#include "core/baseFrame.h"

// Base of every host command class: addressing and validity of the header.
class CHostToArmBaseFrame : public CBaseFrame {
public:
    explicit CHostToArmBaseFrame(std::string className);
    ~CHostToArmBaseFrame() override = default;

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) override;
    FrameList process() override;
    void response(const std::shared_ptr<_stFrameWrapper>& answer) override;
    virtual FrameList localProcess() { return {}; }

    void frameIsValid();
    void updateLocalProcess();
    uint16_t updateCmdDataOffset();
    void answerImmediately() {}
    static uint8_t CheckSum(const uint8_t* data, uint16_t count);

    bool isForMe() const { return forMe; }
    bool isValid() const { return valid; }
    uint16_t getDataOffset() const { return dataOffset; }

    // FPGA parameter groups waiting for the next push. Zero at start; only
    // the push clears it. Setting bits and the push that reads and clears
    // the mask both hold m_sendParamFlagMutex.
    static uint64_t m_sendParamFlagToFpga;
    static std::mutex m_sendParamFlagMutex;
    static void addSendParamFlag(uint64_t bits);

protected:
    uint16_t dataOffset = 0;
    bool forMe = false;
    bool valid = true;
};
