#pragma once

#include <condition_variable>
#include <mutex>

#include "core/BaseThread.h"

// Reassembles and runs the requests carried by host command 0x0002.
class CDealHtaFrame0002Thread : public CBaseThread {
public:
    CDealHtaFrame0002Thread();
    ~CDealHtaFrame0002Thread() override;

    void preRun() override {}
    void dealFrame();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
