#pragma once

#include <condition_variable>
#include <mutex>

#include "core/BaseThread.h"

// Autosaves the current project when it is marked modified.
class CSaveProjectThread : public CBaseThread {
public:
    CSaveProjectThread();
    ~CSaveProjectThread() override;

    void preRun() override {}
    void saveProject();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
