#pragma once

#include <atomic>

class CDeviceBase;

// Operations of the desktop application's requests on the device model.
class CMiravoHelper {
public:
    CMiravoHelper();
    ~CMiravoHelper();
    CMiravoHelper(const CMiravoHelper&) = delete;
    CMiravoHelper& operator=(const CMiravoHelper&) = delete;

    CDeviceBase* getDeviceBase() const { return m_pDeviceBase; }

    // Stage 1: first start-up stage finished; stage 0: the second.
    void InitFinished(int stage);
    bool isInitFinished(int stage) const;

private:
    CDeviceBase* m_pDeviceBase = nullptr;
    std::atomic<bool> m_firstStage{false};
    std::atomic<bool> m_secondStage{false};
};
