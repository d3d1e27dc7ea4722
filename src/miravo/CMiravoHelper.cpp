/*
 * Builds the device model with the translators and file helpers that work on it, and takes them
 * down again in a fixed order. Two start-up stages are reported separately, and once both have
 * been seen an empty marker file named after the bound UDP port is put in the simulator root. The
 * port comes from a callback shared by the whole process under its own mutex, so the marker path
 * can be worked out without an instance. A cabinet lookup splits a parameter id into its parts and
 * reads the brightness that goes with it.
 */
#include "miravo/CMiravoHelper.h"

#include <functional>
#include <mutex>
#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

#include "core/ValueTypes.h"
#include "core/configure.h"
#include "device/CProcessorKestin.h"
#include "device/CProjectBakOptMethod1.h"
#include "device/CurrentDevice.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "miravo/ProjectFiles.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"
#include "upgrade/CKestinFwUnpack.h"

CMiravoHelper::CMiravoHelper()
    : m_optLog(std::make_unique<CmiravoOptLog>()), m_auxiliary(std::make_unique<CMiravoAuxiliary>())
{
    // Created first because the backup, both translators and the project files below are handed
    // this pointer. It is a raw pointer that the destructor gives up with Release().
    m_pDeviceBase = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
    setCurrentDevice(m_pDeviceBase);
    m_projectBak = std::make_unique<CProjectBakOptMethod1>(m_pDeviceBase);
    m_trans2Miravo = std::make_unique<CTrans2Miravo>(m_pDeviceBase);
    m_miravoTrans = std::make_unique<CMiravoTrans>(m_pDeviceBase);
    m_fwUnpack = std::make_unique<CKestinFwUnpack>();
    m_projectFiles = std::make_unique<CProjectFiles>(m_pDeviceBase);
    m_storeLimits = SStoreLimits::FromEnvironment();
}

CMiravoHelper::~CMiravoHelper()
{
    // An upload still in its pause ends there; one under way finishes first.
    StopPrcUpgrades();
    // Without a documents folder there is no run folder to remove, and
    // looking its path up would create the documents folder again.
    if (CMiravoAuxiliary::HasDocumentDir()) {
        // GetSimulatorPath() needs both m_auxiliary and the processor id from the device model, so
        // this has to run before either is let go.
        CZipImplement::RemoveFolder(GetSimulatorPath());
    }
    // The translators and the project backup were built on the device model, so they go before its
    // Release() below.
    m_auxiliary.reset();
    m_miravoTrans.reset();
    m_trans2Miravo.reset();
    m_projectBak.reset();
    if (m_pDeviceBase != nullptr) {
        // The current device is cleared only while it is still this one; a device installed later
        // by someone else stays in place.
        if (currentDevice() == m_pDeviceBase) {
            setCurrentDevice(nullptr);
        }
        m_pDeviceBase->Release();
        m_pDeviceBase = nullptr;
    }
    m_fwUnpack.reset();
    m_optLog.reset();
}

std::string CMiravoHelper::GetPrcUUID() const { return m_pDeviceBase->GetProcessorID().ToString(); }

std::string CMiravoHelper::GetCurrentProjectID() const { return m_pDeviceBase->GetCurrentProjectID().ToString(); }

std::string CMiravoHelper::GetSimulatorPath() const
{
    if (m_auxiliary == nullptr) {
        return {};
    }
    const std::string id = GetPrcUUID();
    // The id is a single path component, never a way out of the root.
    if (!CMiravoAuxiliary::IsSafePathPart(id)) {
        return {};
    }
    return m_auxiliary->GetSimulatorRootPath() + id + "/";
}

void CMiravoHelper::InitFinished(int stage)
{
    spdlog::info("CMiravoHelper/InitFinished stage {}", stage);
    // Held to the end of the function, so two threads reporting stages cannot write or rename the
    // same temporary file at once.
    std::lock_guard<std::mutex> lock(m_markerMutex);
    // A stage other than 0 or 1 sets neither flag, yet still goes on to write the marker if both
    // are already set.
    if (stage == 1) {
        m_firstStage = true;
    } else if (stage == 0) {
        m_secondStage = true;
    }
    if (!m_firstStage || !m_secondStage) {
        return;
    }
    std::string path = readyMarkerPath();
    if (path.empty()) {
        spdlog::warn("CMiravoHelper/InitFinished no UDP port bound: no ready marker");
        return;
    }
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file below then fails and is
    // logged.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".tmp";
    {
        // The file stays empty, as the marker's name carries the information. The inner scope
        // closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            spdlog::error("CMiravoHelper/InitFinished cannot write ready marker {}", path);
            return;
        }
    }
    // The temporary file lies in the same folder, so the marker appears under its final name in
    // one step and replaces one already there.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        spdlog::error("CMiravoHelper/InitFinished cannot write ready marker {}: {}", path, ec.message());
        std::filesystem::remove(temp, ec);
        return;
    }
    spdlog::info("CMiravoHelper/InitFinished ready marker {}", path);
}

namespace {
std::mutex g_udpPortMutex;
std::function<uint16_t()> g_udpBoundPort;

uint16_t udpBoundPort()
{
    // The callback runs with this mutex held, so it must not call setUdpBoundPort(), which would
    // deadlock on the same mutex.
    std::lock_guard<std::mutex> lock(g_udpPortMutex);
    return g_udpBoundPort ? g_udpBoundPort() : 0;
}
}  // namespace

void CMiravoHelper::setUdpBoundPort(std::function<uint16_t()> port)
{
    // Waits for a callback in progress, so once this returns the previous function is no longer
    // running and will not be called again.
    std::lock_guard<std::mutex> lock(g_udpPortMutex);
    g_udpBoundPort = std::move(port);
}

std::string CMiravoHelper::readyMarkerPath()
{
    const uint16_t port = udpBoundPort();
    if (port == 0) {
        return {};
    }
    CMiravoAuxiliary auxiliary;
    // With port 9000 bound, the path is the simulator root followed by "9000".
    return auxiliary.GetSimulatorRootPath() + std::to_string(port);
}

void CMiravoHelper::removeStaleReadyMarker()
{
    // The port must be bound before this is called: without one the path is empty and nothing is
    // removed. A marker left under a different port is not found.
    std::string path = readyMarkerPath();
    if (path.empty()) {
        return;
    }
    std::error_code ec;
    // remove() returns false without an error when no such file exists, so that case passes
    // silently.
    if (std::filesystem::remove(path, ec)) {
        spdlog::info("CMiravoHelper/removeStaleReadyMarker ready marker of an earlier run removed: {}", path);
    } else if (ec) {
        spdlog::error("CMiravoHelper/removeStaleReadyMarker cannot remove ready marker {}: {}", path, ec.message());
    }
}

void CMiravoHelper::InitParamInfo()
{
    spdlog::info("InitParamInfo InitParamToMiravo");
    // Has to come first, since the second step passes on what this one stored in the device model.
    m_trans2Miravo->InitParamToMiravo();
    spdlog::info("InitParamInfo SetParamInfoToProcessor");
    m_miravoTrans->SetParamInfoToProcessor();
}

bool CMiravoHelper::isInitFinished(int stage) const
{
    std::lock_guard<std::mutex> lock(m_markerMutex);
    if (stage == 1) {
        return m_firstStage;
    }
    if (stage == 0) {
        return m_secondStage;
    }
    return false;
}

void CMiravoHelper::getCabinetInfo(unsigned short netportIdx, unsigned short rcvIdx,
                                   Nmiravo::SRcvCabinetInfoParam& info, unsigned short& brightness)
{
    constexpr unsigned short kAny = 0xFFFF;
    std::vector<SCabinetInfo> cabinets;
    if (netportIdx == kAny) {
        m_pDeviceBase->GetAllCabinetInfo(cabinets);
    } else {
        m_pDeviceBase->GetCabinetInfoByPort(netportIdx, cabinets);
    }
    const SCabinetInfo* chosen = nullptr;
    // With port 0xFFFF the card index is not consulted: the first cabinet of the whole list is
    // taken.
    if (!cabinets.empty() && (netportIdx == kAny || rcvIdx == kAny)) {
        // Points into the local list, which must not be changed while chosen is in use.
        chosen = &cabinets.front();
    } else {
        for (const SCabinetInfo& cabinet : cabinets) {
            if (m_pDeviceBase->GetRcvIndexByCabinet(netportIdx, cabinet.iStringIndex) == rcvIdx) {
                chosen = &cabinet;
                break;
            }
        }
    }
    // The caller gets no result telling it that nothing matched, so it should set info and
    // brightness beforehand.
    if (chosen == nullptr) {
        return;
    }
    // The upper 16 bits are the manufacturer, the next 8 the family and the lowest 8 the last
    // part: 0x00120304 gives 18, 3 and 4.
    const uint32_t id = chosen->uParamType;
    info.manufacturerID = static_cast<uint16_t>(id >> 16);
    info.productFamily = static_cast<uint16_t>((id >> 8) & 0xFF);
    info.quendaTVSID = static_cast<uint16_t>(id & 0xFF);
    const SCabinetParam param = m_pDeviceBase->GetUsedCabinetParamByID(id);
    brightness = static_cast<unsigned short>(param.max_luminance);
    spdlog::info("CMiravoHelper::getCabinetInfo netportIdx = {},rcvIdx = {},manufacturerID = {}, productFamily = "
                 "{},quendaTVSID = {},brigtness = {}",
                 netportIdx, rcvIdx, info.manufacturerID, info.productFamily, info.quendaTVSID, brightness);
}
