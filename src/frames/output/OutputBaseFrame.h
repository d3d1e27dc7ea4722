#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

// Unit of the output queue.
class COutputBaseFrame {
public:
    explicit COutputBaseFrame(std::string name) : m_name(std::move(name)) {}
    virtual ~COutputBaseFrame() = default;

    const std::string& getName() const { return m_name; }
    virtual int32_t getChannelType() const = 0;
    virtual uint32_t getInterval() const = 0;
    virtual int32_t getControlType() const = 0;
    virtual int32_t getPriority() const = 0;
    virtual uint16_t getSlot() const = 0;
    virtual uint16_t getBoardType() const = 0;
    virtual std::string getKey() const = 0;
    virtual uint32_t getTimeStamp() const = 0;
    virtual uint16_t getSendProgress() const { return m_progress; }

    // The envelopes to send, in order.
    virtual std::vector<std::shared_ptr<_stFrameWrapper>> getFrameWrappers() const = 0;
    virtual void setSendProgress(uint16_t progress) { m_progress = progress; }

private:
    std::string m_name;
    uint16_t m_progress = 0;
};

// One envelope as an output frame.
class COutputRawFrame : public COutputBaseFrame {
public:
    explicit COutputRawFrame(const std::shared_ptr<_stFrameWrapper>& wrapper)
        : COutputBaseFrame("COutputRawFrame"), m_wrapper(wrapper)
    {
    }

    int32_t getChannelType() const override { return m_wrapper->channelType; }
    uint32_t getInterval() const override { return m_wrapper->interval; }
    int32_t getControlType() const override { return m_wrapper->controlType; }
    int32_t getPriority() const override { return m_wrapper->priority; }
    uint16_t getSlot() const override { return m_wrapper->slot; }
    uint16_t getBoardType() const override { return m_wrapper->boardType; }
    std::string getKey() const override { return m_wrapper->info; }
    uint32_t getTimeStamp() const override { return static_cast<uint32_t>(m_wrapper->tm); }
    std::vector<std::shared_ptr<_stFrameWrapper>> getFrameWrappers() const override { return {m_wrapper}; }

private:
    std::shared_ptr<_stFrameWrapper> m_wrapper;
};
