#include "miravo/CMiravoHelper.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

#include "core/libevent.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CTrans2Miravo.h"
#include "miravo/CmiravoOptLog.h"
#include "storage/CMiravoAuxiliary.h"

#include "core/ValueTypes.h"
#include "core/configure.h"

#include "device/CProcessorKestin.h"

CMiravoHelper::CMiravoHelper() : m_optLog(std::make_unique<CmiravoOptLog>())
{
    m_pDeviceBase = new CProcessorKestin(SUUID(CConfigure::getProcessorUuid()), true);
    m_trans2Miravo = std::make_unique<CTrans2Miravo>(m_pDeviceBase);
    m_miravoTrans = std::make_unique<CMiravoTrans>(m_pDeviceBase);
}

CMiravoHelper::~CMiravoHelper()
{
    m_miravoTrans.reset();
    m_trans2Miravo.reset();
    if (m_pDeviceBase != nullptr) {
        m_pDeviceBase->Release();
        m_pDeviceBase = nullptr;
    }
}

void CMiravoHelper::InitFinished(int stage)
{
    if (stage == 1) {
        m_firstStage = true;
    } else if (stage == 0) {
        m_secondStage = true;
    }
    spdlog::info("CMiravoHelper/InitFinished stage {}", stage);
    if (!m_firstStage.load() || !m_secondStage.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_markerMutex);
    if (m_markerWritten) {
        return;
    }
    std::string path = readyMarkerPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            spdlog::error("CMiravoHelper/InitFinished cannot write ready marker {}", path);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        spdlog::error("CMiravoHelper/InitFinished cannot write ready marker {}: {}", path, ec.message());
        std::filesystem::remove(temp, ec);
        return;
    }
    m_markerWritten = true;
    spdlog::info("CMiravoHelper/InitFinished ready marker {}", path);
}

std::string CMiravoHelper::readyMarkerPath()
{
    CMiravoAuxiliary auxiliary;
    return auxiliary.GetSimulatorRootPath() + std::to_string(CLibevent::getInstance()->getUDPPort());
}

void CMiravoHelper::removeStaleReadyMarker()
{
    std::string path = readyMarkerPath();
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) {
        spdlog::info("CMiravoHelper/removeStaleReadyMarker ready marker of an earlier run removed: {}", path);
    } else if (ec) {
        spdlog::error("CMiravoHelper/removeStaleReadyMarker cannot remove ready marker {}: {}", path, ec.message());
    }
}

void CMiravoHelper::InitParamInfo()
{
    spdlog::info("InitParamInfo InitParamToMiravo");
    m_trans2Miravo->InitParamToMiravo();
    spdlog::info("InitParamInfo SetParamInfoToProcessor");
    m_miravoTrans->SetParamInfoToProcessor();
}

bool CMiravoHelper::isInitFinished(int stage) const
{
    if (stage == 1) {
        return m_firstStage.load();
    }
    if (stage == 0) {
        return m_secondStage.load();
    }
    return false;
}
