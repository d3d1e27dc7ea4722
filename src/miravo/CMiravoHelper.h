#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CDeviceBase;
class CmiravoOptLog;
class CTrans2Miravo;
class CMiravoTrans;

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
    // Translators between the hardware model and the device model.
    CTrans2Miravo* GetTrans2Miravo() const { return m_trans2Miravo.get(); }
    CMiravoTrans* GetMiravoTrans() const { return m_miravoTrans.get(); }

    // Stage 1: first start-up stage finished; stage 0: the second.
    void InitFinished(int stage);
    bool isInitFinished(int stage) const;
    // Path of the ready marker: the simulator root and the UDP port.
    static std::string readyMarkerPath();
    // Removes this run's ready marker when one is left from an earlier run.
    static void removeStaleReadyMarker();

    // Copies the hardware model into the device model and on to the processor.
    void InitParamInfo();

private:
    CDeviceBase* m_pDeviceBase = nullptr;
    std::unique_ptr<CmiravoOptLog> m_optLog;
    std::unique_ptr<CTrans2Miravo> m_trans2Miravo;
    std::unique_ptr<CMiravoTrans> m_miravoTrans;
    std::atomic<bool> m_firstStage{false};
    std::atomic<bool> m_secondStage{false};
    std::mutex m_markerMutex;
    bool m_markerWritten = false;
};
