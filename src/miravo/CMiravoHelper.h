#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/CInputSignal.h"

class CAbstractProjectBak;
class CDeviceBase;
class CKestinFwUnpack;
class CMiravoAuxiliary;
class CmiravoOptLog;
class CTrans2Miravo;
class CMiravoTrans;

namespace Nmiravo {
// The three parts of a cabinet's parameter id.
struct SRcvCabinetInfoParam {
    uint16_t manufacturerID = 0;
    uint16_t productFamily = 0;
    uint16_t quendaTVSID = 0;
};
}  // namespace Nmiravo

// Operations of the desktop application's requests on the device model.
class CMiravoHelper {
public:
    CMiravoHelper();
    // Removes the folder of this run below the simulator root.
    ~CMiravoHelper();
    CMiravoHelper(const CMiravoHelper&) = delete;
    CMiravoHelper& operator=(const CMiravoHelper&) = delete;

    CDeviceBase* getDeviceBase() const { return m_pDeviceBase; }
    // Record of the application's operations.
    CmiravoOptLog* GetMiravoLog() const { return m_optLog.get(); }
    // Translators between the hardware model and the device model.
    CTrans2Miravo* GetTrans2Miravo() const { return m_trans2Miravo.get(); }
    CMiravoTrans* GetMiravoTrans() const { return m_miravoTrans.get(); }
    CAbstractProjectBak* GetAbstractProjectBak() const { return m_projectBak.get(); }
    CMiravoAuxiliary* GetMiravoAuxiliary() const { return m_auxiliary.get(); }
    CKestinFwUnpack* GetFwUnpack() const { return m_fwUnpack.get(); }

    // The processor id and the current project id as text.
    std::string GetPrcUUID() const;
    std::string GetCurrentProjectID() const;
    // The simulator root, the processor id and "/": the folder of this run.
    std::string GetSimulatorPath() const;
    bool IsInit() const { return m_bInit; }

    // Stage 1: first start-up stage finished; stage 0: the second. Once both
    // are, every report writes the ready marker.
    void InitFinished(int stage);
    bool isInitFinished(int stage) const;
    // Path of the ready marker: the simulator root and the UDP port bound;
    // empty while no port is bound.
    static std::string readyMarkerPath();
    // Removes this run's ready marker when one is left from an earlier run.
    static void removeStaleReadyMarker();

    // Copies the hardware model into the device model and on to the processor.
    void InitParamInfo();
    // The refresh before each request. It leaves the device model as it is,
    // so what the application set survives every request.
    void SetRealParamInfo() {}

    // The parameter-id parts and brightness of a receiving card's cabinet:
    // port 0xFFFF looks through every cabinet, card 0xFFFF takes the first
    // cabinet of the list. Outputs are left alone when nothing matches.
    void getCabinetInfo(unsigned short netportIdx, unsigned short rcvIdx, Nmiravo::SRcvCabinetInfoParam& info,
                        unsigned short& brightness);

private:
    std::unique_ptr<CmiravoOptLog> m_optLog;
    std::unique_ptr<CMiravoAuxiliary> m_auxiliary;
    CDeviceBase* m_pDeviceBase = nullptr;
    std::unique_ptr<CAbstractProjectBak> m_projectBak;
    std::unique_ptr<CTrans2Miravo> m_trans2Miravo;
    std::unique_ptr<CMiravoTrans> m_miravoTrans;
    std::unique_ptr<CKestinFwUnpack> m_fwUnpack;

    // Hardware-state intake between begin and finish of an update.
    SOutputMask m_rcvUpdatePortMask;
    std::map<int32_t, SReceiverStatus> m_tmpRcvInfos;
    std::map<SOutputMask, bool> m_tmpPortConnects;
    std::map<SOutputMask, bool> m_tmpFiberConnects;
    std::map<SSignalMask, SCnntSignalStatus> m_tmpCnntSignals;
    std::vector<SSignalMask> m_tmpDisCnntSignals;

    std::string m_className = "CMiravoHelper";
    bool m_bInit = false;
    bool m_bProjectLoaded = false;

    bool m_firstStage = false;
    bool m_secondStage = false;
    mutable std::mutex m_markerMutex;
};
