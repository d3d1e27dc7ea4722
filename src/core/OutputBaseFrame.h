#pragma once

#include <algorithm>
#include <atomic>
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
    // Share of the frame sent, 0 to 100; written by the output thread, read by producers.
    virtual uint16_t getSendProgress() const { return m_progress.load(); }

    // The envelopes to send, in order.
    virtual std::vector<std::shared_ptr<_stFrameWrapper>> getFrameWrappers() const = 0;
    virtual void setSendProgress(uint16_t progress) { m_progress = std::min<uint16_t>(progress, 100); }

private:
    std::string m_name;
    std::atomic<uint16_t> m_progress{0};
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

// Frames sent strictly one after another; the accessors answer for the first frame.
class COutputSerialFrame : public COutputBaseFrame {
public:
    explicit COutputSerialFrame(std::vector<std::shared_ptr<COutputBaseFrame>> frames)
        : COutputBaseFrame("COutputSerialFrame"), m_frames(std::move(frames))
    {
        m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), nullptr), m_frames.end());
        if (!m_frames.empty()) {
            m_front = m_frames.front();
        }
    }
    explicit COutputSerialFrame(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
        : COutputSerialFrame(toRawFrames(wrappers))
    {
    }

    size_t frameCount() const { return m_frames.size(); }
    const std::vector<std::shared_ptr<COutputBaseFrame>>& getFrames() const { return m_frames; }

    int32_t getChannelType() const override { return m_front ? m_front->getChannelType() : FrameChannelType_UNKNOW; }
    uint32_t getInterval() const override { return m_front ? m_front->getInterval() : 0; }
    int32_t getControlType() const override { return m_front ? m_front->getControlType() : FrameControlType_UNKNOWN; }
    int32_t getPriority() const override { return m_front ? m_front->getPriority() : 1; }
    uint16_t getSlot() const override { return m_front ? m_front->getSlot() : 0; }
    uint16_t getBoardType() const override { return m_front ? m_front->getBoardType() : 0; }
    std::string getKey() const override { return m_front ? m_front->getKey() : std::string(); }
    uint32_t getTimeStamp() const override { return m_front ? m_front->getTimeStamp() : 0; }
    std::vector<std::shared_ptr<_stFrameWrapper>> getFrameWrappers() const override
    {
        std::vector<std::shared_ptr<_stFrameWrapper>> all;
        for (const auto& frame : m_frames) {
            auto part = frame->getFrameWrappers();
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

private:
    static std::vector<std::shared_ptr<COutputBaseFrame>> toRawFrames(
        const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
    {
        std::vector<std::shared_ptr<COutputBaseFrame>> frames;
        for (const auto& wrapper : wrappers) {
            if (wrapper) {
                frames.push_back(std::make_shared<COutputRawFrame>(wrapper));
            }
        }
        return frames;
    }

    std::vector<std::shared_ptr<COutputBaseFrame>> m_frames;
    std::shared_ptr<COutputBaseFrame> m_front;
};
