/*
 * Lets a test play one end of a socket and watch how the receiving code treats the bytes.
 * hostFrame lays out what to send, recvBytes collects the reply, and CRecordingFrame keeps the
 * envelope of each frame that was processed, so a test thread can block in waitFor and then empty
 * the list with take. CLogCapture replaces spdlog's default logger while it lives. Recorded
 * envelopes are static per Tag and outlive the frames, so leftovers stay until the next take.
 */
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/EventWait.h"
#include "core/baseFrame.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace nettest {

// Builds a host frame header (16 bytes) followed by payload bytes; the
// length field is the total size unless given.
inline std::vector<uint8_t> hostFrame(uint16_t command, uint8_t sub, uint16_t deviceIndex, uint16_t targetIndex,
                                      uint8_t flags, const std::vector<uint8_t>& body, int lengthField = -1)
{
    std::vector<uint8_t> f(16, 0);
    f[0] = command & 0xFF;
    f[1] = command >> 8;
    f[2] = sub;
    f[5] = deviceIndex & 0xFF;
    f[6] = deviceIndex >> 8;
    f[7] = targetIndex & 0xFF;
    f[8] = targetIndex >> 8;
    f[9] = flags;
    f.insert(f.end(), body.begin(), body.end());
    // A negative lengthField means the real size; zero or more is written as given, so a frame can
    // claim a length it does not have. A 300-byte body gives 316 = 0x013C, stored low byte first
    // as 3C 01.
    uint16_t length = lengthField < 0 ? static_cast<uint16_t>(f.size()) : static_cast<uint16_t>(lengthField);
    f[3] = length & 0xFF;
    f[4] = length >> 8;
    return f;
}

// Reads exactly n bytes, or fewer when the peer closes or timeoutMs pass
// without a byte.
inline std::vector<uint8_t> recvBytes(int fd, size_t n,
                                      int timeoutMs = eventwait::kTimeoutMs)
{
    std::vector<uint8_t> out;
    while (out.size() < n) {
        pollfd pfd{fd, POLLIN, 0};
        // The timeout starts afresh for each chunk, and a poll error ends the loop just as a
        // timeout does, keeping what was read.
        if (::poll(&pfd, 1, timeoutMs) != 1) {
            break;
        }
        uint8_t buf[4096];
        // Capped at what is still wanted, so later bytes stay in the socket for the next call.
        ssize_t got = ::recv(fd, buf, std::min(sizeof(buf), n - out.size()), 0);
        if (got <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

// A frame class that records every envelope reaching it; one instance of
// the template per registered class name.
template <int Tag>
class CRecordingFrame : public CBaseFrame {
public:
    explicit CRecordingFrame(std::string name) : CBaseFrame(std::move(name)) {}
    FrameList process() override
    {
        std::lock_guard<std::mutex> lock(mutex());
        received().push_back(getFrameWrapper());
        cond().notify_all();
        return {};
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& cond()
    {
        static std::condition_variable c;
        return c;
    }
    static std::vector<FrameWrapperPtr>& received()
    {
        static std::vector<FrameWrapperPtr> r;
        return r;
    }
    static std::vector<FrameWrapperPtr> take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        auto r = received();
        received().clear();
        return r;
    }
    static bool waitFor(size_t count, std::chrono::milliseconds timeout = eventwait::kTimeout)
    {
        std::unique_lock<std::mutex> lock(mutex());
        // The predicate is checked before sleeping, so envelopes that came earlier count too;
        // take() starts the tally again.
        return cond().wait_for(lock, timeout, [count] { return received().size() >= count; });
    }
};

// Collects every line of the default logger while alive (the ring buffer
// of LogCapture drops lines in the long server runs).
class CLogCapture {
public:
    CLogCapture()
    {
        m_sink = std::make_shared<CSink>();
        m_previous = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~CLogCapture() { spdlog::set_default_logger(m_previous); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        return m_sink->lines;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos) {
                ++n;
            }
        }
        return n;
    }

private:
    class CSink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        // The mutex inside base_sink is protected, so this one guards lines between logging
        // threads and the reader.
        std::mutex linesMutex;
        std::vector<std::string> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            std::lock_guard<std::mutex> lock(linesMutex);
            // The payload is a view that ends with the call, so its text is copied; it is the bare
            // message without time or level.
            lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}
    };
    std::shared_ptr<CSink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};

}  // namespace nettest
