/*
 * Catches the frames that code under test hands to the installed frame route, so that a test can
 * inspect them. Wrappers and output batches go into two lists under one mutex. Readers get copies
 * of the lists, but the frames in them are still shared. Use one recorder at a time: a second one
 * takes over the route, and the end of either leaves no route installed.
 */
#pragma once
// A frame route that keeps the wrappers sent, installed for the life of the
// object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FrameRoute.h"
#include "frames/output/CompositeFrame.h"
#include "frames/output/OutputFrames.h"

class FrameRecorder : public IFrameRoute {
public:
    FrameRecorder() { frameroute::install(this); }
    ~FrameRecorder() override { frameroute::install(nullptr); }

    // Input frames are dropped and do not show in total().
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>&) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(wrapper);
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_outputFrames;
        m_frames.push_back(frame);
    }
    // A constant time keeps frames that carry a time stamp the same from run to run.
    uint64_t getTimeStamp() const override { return 0; }

    std::vector<std::shared_ptr<_stFrameWrapper>> sent() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    // The wrappers a builder of that name queued.
    std::vector<std::shared_ptr<_stFrameWrapper>> by(const std::string& debug) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::shared_ptr<_stFrameWrapper>> out;
        for (const auto& w : m_sent) {
            if (w->debug == debug) {
                out.push_back(w);
            }
        }
        return out;
    }
    // The output frames (batches) queued, in order.
    std::vector<std::shared_ptr<COutputBaseFrame>> outputFrames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // The batches of that composite type.
    size_t batchesOfType(_eFrameCompositeType type) const
    {
        size_t n = 0;
        // outputFrames() takes the lock and returns a copy. Holding m_mutex here as well would
        // deadlock, since std::mutex is not recursive.
        for (const auto& frame : outputFrames()) {
            n += frame != nullptr && frame->getCpFrameType() == type ? 1 : 0;
        }
        return n;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
        m_frames.clear();
        m_outputFrames = 0;
    }
    size_t total() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent.size() + m_outputFrames;
    }
    // The FPGA command codes of the wrappers sent, in order.
    std::vector<uint8_t> codes() const
    {
        std::vector<uint8_t> out;
        for (const auto& w : sent()) {
            // Frames outside the SPI channel have 32 bytes in front, so the command code is at
            // byte 48 instead of 16. Wrappers too short to hold it are skipped, so positions here
            // may differ from those in sent().
            const size_t at = w->channelType == FrameChannelType_ATF_SPI ? 0 : 32;
            if (w->bufferSize > static_cast<int64_t>(at + 16)) {
                out.push_back(w->data[at + 16]);
            }
        }
        return out;
    }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<_stFrameWrapper>> m_sent;
    std::vector<std::shared_ptr<COutputBaseFrame>> m_frames;
    size_t m_outputFrames = 0;
};
