#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/BaseThread.h"
#include "core/OutputBaseFrame.h"

// One output queue and the thread that sends it.
class COutputThread : public CBaseThread {
public:
    explicit COutputThread(const char* name);
    ~COutputThread() override;

    void preRun() override {}
    void push(const std::shared_ptr<COutputBaseFrame>& frame);
    void sendStep();
    void releaseThread();
    size_t pending();

private:
    const char* m_name;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<COutputBaseFrame>> m_queue;
};

class COutputManager {
public:
    COutputManager();
    virtual ~COutputManager();
    COutputManager(const COutputManager&) = delete;
    COutputManager& operator=(const COutputManager&) = delete;

    void setOutputBaseFrame(const std::shared_ptr<COutputBaseFrame>& frame);

private:
    COutputThread* threadFor(int32_t channelType);

    std::vector<COutputThread*> m_threads; // host and front panel, FPGA over LAN, FPGA over SPI
    std::atomic<uint64_t> m_sequence{0};
};
