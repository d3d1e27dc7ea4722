#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "core/BaseThread.h"

// Watches the LAN interface every ten seconds and revives it when it has
// lost its address.
class CDealNetWorkValidityThread : public CBaseThread {
public:
    CDealNetWorkValidityThread();
    ~CDealNetWorkValidityThread() override;
    void preRun() override {}
    void wake() override;

    // One step: check, repair when needed, then wait.
    void dealNetworkValidity();
    // The check and repair of one step, without the wait.
    void checkAndRepair();

private:
    // False when the wait ended because the thread is stopping.
    bool waitFor(std::chrono::milliseconds time);
    void runIfconfig(const std::string& action);

    std::string m_name = "CDealNetWorkValidityThread";
    std::mutex m_mutex;
    std::condition_variable m_cond;
};
