#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "core/BaseThread.h"

// Autosaves the current project when it is marked modified: every three
// seconds it writes the project into the run's data root and refreshes the
// project's list entry.
class CSaveProjectThread : public CBaseThread {
public:
    CSaveProjectThread();
    ~CSaveProjectThread() override;

    void preRun() override {}
    void wake() override;
    // One turn: the autosave step, then a wait of three seconds that the
    // thread's stop ends early.
    void saveProject();
    // The autosave step alone; true when an archive was written.
    bool saveModifiedProject();

private:
    std::string m_className = "CSaveProjectThread";
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
