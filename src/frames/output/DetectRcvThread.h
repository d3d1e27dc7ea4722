#pragma once

#include <atomic>

#include "core/BaseThread.h"

// Receiving-card detection; created by the thread manager, not started.
class CDetectRcvThread : public CBaseThread {
public:
    CDetectRcvThread();
    ~CDetectRcvThread() override;

    void preRun() override {}
    void detectStep();

    // Raises the receiving-cards-changed flag; returns its previous value.
    bool rcvCardChanged() { return m_rcvCardChanged.exchange(true); }

private:
    std::atomic<bool> m_rcvCardChanged{false};
};
