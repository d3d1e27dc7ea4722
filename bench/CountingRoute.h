#pragma once
// A frame route for benchmarks that counts the bytes queued and lets the
// frames go, and the counters of a batch benchmark.

#include <atomic>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "core/FrameRoute.h"
#include "frames/output/OutputFrames.h"

class CCountingRoute : public IFrameRoute {
public:
    void setInputFrame(const std::shared_ptr<_stFrameWrapper>& /*wrapper*/) override {}
    void setOutputFrame(const std::shared_ptr<_stFrameWrapper>& wrapper) override
    {
        m_bytes += static_cast<uint64_t>(wrapper->bufferSize);
        ++m_frames;
    }
    void setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) override
    {
        for (const auto& wrapper : frame->getFrameWrappers()) {
            m_bytes += static_cast<uint64_t>(wrapper->bufferSize);
            ++m_frames;
        }
    }
    uint64_t getTimeStamp() const override { return 0; }

    // The bytes counted since the last call.
    uint64_t take() { return m_bytes.exchange(0); }
    // The frames (wrappers, batch members counted one by one) since the last call.
    uint64_t takeFrames() { return m_frames.exchange(0); }

private:
    std::atomic<uint64_t> m_bytes{0};
    std::atomic<uint64_t> m_frames{0};
};

// Batches per second and bytes per batch of a run that queued `bytes`.
inline void reportBatches(benchmark::State& state, uint64_t bytes)
{
    state.counters["batches/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/batch"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
