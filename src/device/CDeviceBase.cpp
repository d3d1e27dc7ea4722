/*
 * Builds, owns and resets the 23 data objects of a device and hands out its interfaces by id.
 * Callers ask QueryInterface for an interface pointer, and twelve of the ids are refused while no
 * project is current. Copy, compare and diff work on the same four objects: input signal, cabinet
 * layout, view and dynamic gamut. AddProject makes the project current, resets the objects and
 * then applies the values of the new project, in that order. The modified mark is an atomic flag.
 */
#include "device/CDeviceBase.h"

#include "device/C3DLUT.h"
#include "device/CBlackout.h"
#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CColorCurves.h"
#include "device/CColorMagic.h"
#include "device/CColorReplace.h"
#include "device/CDynaGamut.h"
#include "device/CFailover.h"
#include "device/CFreeze.h"
#include "device/CGlobalColor.h"
#include "device/CHealthSetting.h"
#include "device/CInputSignal.h"
#include "device/CNetwork.h"
#include "device/COSCM.h"
#include "device/COutputPort.h"
#include "device/CPrcBasicData.h"
#include "device/CPrcStatusData.h"
#include "device/CPresetsParam.h"
#include "device/CRcvStatusData.h"
#include "device/CScaler.h"
#include "device/CTestPattern.h"
#include "device/CViewParam.h"

CDeviceBase::CDeviceBase()
{
    m_pPrcBasicData = new CPrcBasicData();
    m_pPrcStatusData = new CPrcStatusData();
    m_pRcvStatusData = new CRcvStatusData();
    m_pInputSignal = new CInputSignal();
    // The output port object receives the receiver status pointer, so that object must exist by
    // now; created earlier, it would be given null.
    m_pOutputPort = new COutputPort(m_pRcvStatusData);
    m_pCabinetLibrary = new CCabinetLibraryData();
    m_pColorReplace = new CColorReplace();
    m_pColorMagic = new CColorMagic();
    m_pColorCurves = new CColorCurves();
    m_p3DLUT = new C3DLUT();
    m_pScaler = new CScaler();
    m_pTestPattern = new CTestPattern();
    m_pFreeze = new CFreeze();
    m_pBlackout = new CBlackout();
    m_pGlobalColor = new CGlobalColor();
    m_pNetwork = new CNetwork();
    m_pFailover = new CFailover();
    m_pViewParam = new CViewParam();
    // Needs the cabinet library, output ports, failover and receiver status, all created above.
    // Any further object it is to work with has to be created before this line too.
    m_pCabinetLayout = new CCabinetLayout(m_pCabinetLibrary, m_pOutputPort, m_pFailover, m_pRcvStatusData);
    m_pPresetsParam = new CPresetsParam();
    m_pHealthSetting = new CHealthSetting();
    m_pOSCM = new COSCM();
    m_pDynaGamut = new CDynaGamut();
}

CDeviceBase::~CDeviceBase()
{
    // Same order as created. The objects that keep pointers to others only
    // use them from their operations, never from their destructors.
    delete m_pPrcBasicData;
    delete m_pPrcStatusData;
    delete m_pRcvStatusData;
    delete m_pInputSignal;
    delete m_pOutputPort;
    delete m_pCabinetLibrary;
    delete m_pColorReplace;
    delete m_pColorMagic;
    delete m_pColorCurves;
    delete m_p3DLUT;
    delete m_pScaler;
    delete m_pTestPattern;
    delete m_pFreeze;
    delete m_pBlackout;
    delete m_pGlobalColor;
    delete m_pNetwork;
    delete m_pFailover;
    delete m_pViewParam;
    delete m_pCabinetLayout;
    delete m_pPresetsParam;
    delete m_pHealthSetting;
    delete m_pOSCM;
    delete m_pDynaGamut;
}

bool CDeviceBase::MarkIfChanged(bool changed)
{
    if (changed)
        SetProjectModify(true);
    return changed;
}

// ---- IDUnknown / IDeviceBase ----

bool CDeviceBase::QueryInterface(std::string iid, void** out)
{
    struct SEntry {
        const char* iid;
        bool needsProject;
        // The pointer is already adjusted to the base in question. With multiple inheritance the
        // bases sit at different addresses, so a caller must cast the void pointer back to exactly
        // the interface the id names.
        void* itf;
    };
    // Built on each call because the entries are addresses inside this object. The IDUnknown entry
    // goes through IDeviceBase, which settles which base part the pointer belongs to.
    const SEntry table[] = {
        {IID_IDUnknown, false, static_cast<IDUnknown*>(static_cast<IDeviceBase*>(this))},
        {IID_IDeviceBase, false, static_cast<IDeviceBase*>(this)},
        {IID_IPrcBasicData, false, static_cast<IPrcBasicData*>(this)},
        {IID_IPrcStatusData, false, static_cast<IPrcStatusData*>(this)},
        {IID_IRcvStatusData, false, static_cast<IRcvStatusData*>(this)},
        {IID_ICabinetLibrary, false, static_cast<ICabinetLibrary*>(this)},
        {IID_IInputSignal, false, static_cast<IInputSignal*>(this)},
        {IID_IOutputPort, false, static_cast<IOutputPort*>(this)},
        {IID_IColorReplace, true, static_cast<IColorReplace*>(this)},
        {IID_IColorMagic, true, static_cast<IColorMagic*>(this)},
        {IID_IColorCurves, true, static_cast<IColorCurves*>(this)},
        {IID_I3DLUT, true, static_cast<I3DLUT*>(this)},
        {IID_IScaler, true, static_cast<IScaler*>(this)},
        {IID_ITestPattern, false, static_cast<ITestPattern*>(this)},
        {IID_IFreeze, false, static_cast<IFreeze*>(this)},
        {IID_IBlackout, false, static_cast<IBlackout*>(this)},
        {IID_IGlobalColor, true, static_cast<IGlobalColor*>(this)},
        {IID_INetwork, false, static_cast<INetwork*>(this)},
        {IID_IFailover, true, static_cast<IFailover*>(this)},
        {IID_IViewParam, true, static_cast<IViewParam*>(this)},
        {IID_IPresetsParam, true, static_cast<IPresetsParam*>(this)},
        {IID_ICabinetLayout, true, static_cast<ICabinetLayout*>(this)},
        {IID_IHealthSetting, true, static_cast<IHealthSetting*>(this)},
        {IID_IOSCM, true, static_cast<IOSCM*>(this)},
        {IID_IDynaGamut, false, static_cast<IDynaGamut*>(this)},
    };
    for (const SEntry& entry : table) {
        if (iid != entry.iid)
            continue;
        // A known id is refused while the current project id is the null one. The caller's pointer
        // is then left untouched, so callers must look at the result and not at the pointer.
        if (entry.needsProject && m_pPrcStatusData->GetCurrentProjectID() == GetNULL_UUID())
            return false;
        if (out != nullptr)
            *out = entry.itf;
        // A null out gives false even for a known id.
        return out != nullptr;
    }
    return false;
}

void CDeviceBase::CopyToOther(IDeviceBase* other)
{
    // The cast gives null for a null pointer as well as for another implementation of IDeviceBase.
    // Both cases, and copying onto itself, end without any change.
    auto* device = dynamic_cast<CDeviceBase*>(other);
    if (device == nullptr || device == this)
        return;
    m_pInputSignal->CopyToOther(device->m_pInputSignal);
    m_pCabinetLayout->CopyToOther(device->m_pCabinetLayout);
    m_pViewParam->CopyToOther(device->m_pViewParam);
    m_pDynaGamut->CopyToOther(device->m_pDynaGamut);
}

bool CDeviceBase::CompareWithOther(IDeviceBase* other)
{
    auto* device = dynamic_cast<CDeviceBase*>(other);
    if (device == nullptr)
        return false;
    if (device == this)
        return true;
    // Stops at the first object that differs. The list has to match the one in CopyToOther; with
    // an extra object here, a fresh copy could compare as different.
    return m_pInputSignal->CompareWithOther(device->m_pInputSignal) &&
           m_pCabinetLayout->CompareWithOther(device->m_pCabinetLayout) &&
           m_pViewParam->CompareWithOther(device->m_pViewParam) &&
           m_pDynaGamut->CompareWithOther(device->m_pDynaGamut);
}

std::vector<SStepInfo> CDeviceBase::GetDiffData(IDeviceBase* other)
{
    std::vector<SStepInfo> steps;
    auto* device = dynamic_cast<CDeviceBase*>(other);
    // An empty list also comes back for a null or foreign device, so it does not prove that two
    // devices are equal; CompareWithOther gives false there.
    if (device == nullptr || device == this)
        return steps;
    auto append = [&steps](std::vector<SStepInfo> part) { steps.insert(steps.end(), part.begin(), part.end()); };
    append(m_pInputSignal->GetDiffData(device->m_pInputSignal));
    append(m_pCabinetLayout->GetDiffData(device->m_pCabinetLayout));
    append(m_pViewParam->GetDiffData(device->m_pViewParam));
    append(m_pDynaGamut->GetDiffData(device->m_pDynaGamut));
    return steps;
}

void CDeviceBase::Release()
{
}

void CDeviceBase::MakeProjectToBuffer(std::string, char*, int&)
{
}

void CDeviceBase::LoadProjectFromBuffer(char*, int)
{
}

SUUID CDeviceBase::GetProcessorID()
{
    std::lock_guard<std::mutex> lock(m_processorIdMutex);
    return m_processorID;
}

void CDeviceBase::SetProcessorID(SUUID id)
{
    std::lock_guard<std::mutex> lock(m_processorIdMutex);
    m_processorID = id;
}

bool CDeviceBase::IsSimulator()
{
    return m_bSimulator;
}

bool CDeviceBase::IsProjectModify(bool clear)
{
    // Reading and clearing are one atomic step: a change marked by another thread comes either
    // before it and is reported, or after it and stays marked.
    if (clear)
        return m_bProjectModify.exchange(false);
    return m_bProjectModify.load();
}

bool CDeviceBase::SetProjectModify(bool modified)
{
    // The exchange succeeds only when the flag holds the opposite value. With the flag false, a
    // call with true stores true and returns true; a second such call finds true instead of the
    // expected false and returns false.
    bool expected = !modified;
    return m_bProjectModify.compare_exchange_strong(expected, modified);
}

bool CDeviceBase::IsProjectValid(std::string)
{
    return true;
}

// ---- whole-device operations ----

void CDeviceBase::ResetProjectObjects(bool factory, bool dynaGamut, SUUID layerId, const std::string& layerName)
{
    m_pInputSignal->SetDefault();
    m_pOutputPort->SetDefault();
    m_pColorReplace->SetDefault();
    m_pColorMagic->SetDefault();
    m_pColorCurves->SetDefault();
    m_p3DLUT->SetDefault();
    m_pScaler->SetDefault();
    m_pTestPattern->SetDefault(factory);
    // Freeze and blackout outlive a new project and the project defaults; among the resets here
    // they go back only with the factory one.
    if (factory) {
        m_pFreeze->SetDefault();
        m_pBlackout->SetDefault();
    }
    m_pGlobalColor->SetDefault();
    m_pNetwork->SetDefault();
    m_pFailover->SetDefault();
    m_pViewParam->SetDefault();
    m_pCabinetLayout->SetDefault(layerId, layerName);
    m_pPresetsParam->SetDefault();
    m_pHealthSetting->SetDefault();
    if (dynaGamut)
        m_pDynaGamut->SetDefault();
}

bool CDeviceBase::AddProject(SNewProjectInfo& info)
{
    m_pPrcStatusData->AddProject(info);
    m_pPrcStatusData->SetCurrentProjectID(info.project_id);
    // Must come before the settings below: it puts view, failover and output ports back to their
    // defaults and would wipe them.
    ResetProjectObjects(false, true, info.layer_id, info.layer_name);

    m_pViewParam->SetCanvasSelectItem(info.resolution_index);
    m_pViewParam->SetCanvasSize(SSize{info.canvas_width, info.canvas_height});
    m_pViewParam->SetHDREnable(info.hdr_on);
    m_pFailover->SetFailOverRole(info.failover_role);

    const SOutputMask noPort;
    if (!info.fiber_backup) {
        const int count = m_pOutputPort->GetAccessPortCount();
        // Clears the backup of the access ports first, so that the entries below start from ports
        // without a primary.
        for (int i = 0; i < count; ++i)
            m_pOutputPort->SetNetworkPortBackup(m_pOutputPort->GetAccessPortMask(i), false, noPort);
        for (const SBackupEntry& entry : info.port_backups) {
            // An entry that is not a backup gets the empty mask, whatever its primary_index holds.
            SOutputMask primary = entry.is_backup ? m_pOutputPort->GetOutputPortMask(entry.primary_index) : noPort;
            m_pOutputPort->SetNetworkPortBackup(m_pOutputPort->GetOutputPortMask(entry.global_index),
                                                entry.is_backup, primary);
        }
    } else {
        std::map<SOutputMask, SOutputFiber> fibers;
        m_pOutputPort->GetAllFiberInfo(fibers);
        for (const auto& [mask, fiber] : fibers)
            m_pOutputPort->SetFiberBackup(mask, false, noPort, true);
        for (const SBackupEntry& entry : info.fiber_backups) {
            SOutputMask primary = entry.is_backup ? m_pOutputPort->GetOutputFiberMask(entry.primary_index) : noPort;
            m_pOutputPort->SetFiberBackup(m_pOutputPort->GetOutputFiberMask(entry.global_index), entry.is_backup,
                                          primary, true);
        }
    }
    return true;
}

bool CDeviceBase::SetRecoverFactory(SRecoverFactory)
{
    // Passes false for the dynamic gamut, so this call does not reset it; AddProject is the caller
    // that does.
    ResetProjectObjects(true, false, GetNULL_UUID(), "");
    m_pCabinetLibrary->ResetCabinetLibrary();
    SetProjectModify(true);
    return true;
}

bool CDeviceBase::SetProjectDefault()
{
    // Unlike the factory reset, this keeps the cabinet library and does not set the modified mark
    // itself.
    ResetProjectObjects(false, false, GetNULL_UUID(), "");
    return true;
}
