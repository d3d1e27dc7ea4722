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
    // True while a detect command is outstanding.
    bool isDetecting() const { return m_detecting.load(); }

protected:
    std::atomic<bool> m_detecting{false};

private:
    std::atomic<bool> m_rcvCardChanged{false};
};
