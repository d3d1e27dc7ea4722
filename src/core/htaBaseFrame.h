#pragma once

#include <cstdint>

#include "core/baseFrame.h"

// Base of every host command class.
class CHostToArmBaseFrame : public CBaseFrame {
public:
    explicit CHostToArmBaseFrame(std::string className);
    ~CHostToArmBaseFrame() override = default;

    void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) override;
    FrameList process() override;
    void response(const std::shared_ptr<_stFrameWrapper>& answer) override;
    virtual FrameList localProcess() { return {}; }

    bool isForMe() const { return forMe; }
    bool isValid() const { return valid; }
    uint16_t getDataOffset() const { return dataOffset; }

    static uint64_t m_sendParamFlagToFpga;

protected:
    uint16_t dataOffset = 0;
    bool forMe = false;
    bool valid = true;
};
