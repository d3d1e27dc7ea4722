#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

class CObject {
public:
    explicit CObject(std::string className) : m_className(std::move(className)) {}
    virtual ~CObject() = default;
    virtual std::string getClassName() const { return m_className; }

private:
    std::string m_className;
};

using FrameList = std::vector<std::shared_ptr<_stFrameWrapper>>;

class CBaseFrame : public CObject {
public:
    explicit CBaseFrame(std::string className) : CObject(std::move(className)) {}
    ~CBaseFrame() override = default;

    virtual void setFrameWrapper(std::shared_ptr<_stFrameWrapper> wrapper) { m_frameWrapper = std::move(wrapper); }
    virtual bool isComplete() { return true; }
    virtual bool isReady() { return true; }
    virtual FrameList process() { return {}; }
    virtual void response(const std::shared_ptr<_stFrameWrapper>&) {}

    const std::shared_ptr<_stFrameWrapper>& getFrameWrapper() const { return m_frameWrapper; }

protected:
    std::shared_ptr<_stFrameWrapper> m_frameWrapper;
};

// Base of frames sent to the host and the front panel.
class CArmToHostBaseFrame : public CBaseFrame {
public:
    explicit CArmToHostBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}
};

// Base of the FPGA report frames.
class CFpgaToArmBaseFrame : public CBaseFrame {
public:
    explicit CFpgaToArmBaseFrame(std::string className) : CBaseFrame(std::move(className)) {}

    bool isComplete() override { return true; }
    FrameList process() override { return localProcess(); }
    // Queues one answer for output.
    void response(const std::shared_ptr<_stFrameWrapper>& answer) override;
    virtual FrameList localProcess() { return {}; }
};
