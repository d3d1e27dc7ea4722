#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CDeviceBase;
class CmiravoOptLog;

// Operations of the desktop application's requests on the device model.
class CMiravoHelper {
public:
    CMiravoHelper();
    ~CMiravoHelper();
    CMiravoHelper(const CMiravoHelper&) = delete;
    CMiravoHelper& operator=(const CMiravoHelper&) = delete;

    CDeviceBase* getDeviceBase() const { return m_pDeviceBase; }
    // Record of the application's operations.
    CmiravoOptLog* getOptLog() const { return m_optLog.get(); }

    // Stage 1: first start-up stage finished; stage 0: the second.
    void InitFinished(int stage);
    bool isInitFinished(int stage) const;
    // Path of the ready marker: the simulator root and the UDP port.
    static std::string readyMarkerPath();

    // Copies the hardware model into the device model and on to the processor.
    void InitParamInfo();

private:
    CDeviceBase* m_pDeviceBase = nullptr;
    std::unique_ptr<CmiravoOptLog> m_optLog;
    std::atomic<bool> m_firstStage{false};
    std::atomic<bool> m_secondStage{false};
    std::mutex m_markerMutex;
    bool m_markerWritten = false;
};
