// The cabinet packs' sub-pack archives for the detection of cabinet packs.
#include <spdlog/spdlog.h>

#include "core/CharConvert.h"
#include "miravo/CMiravoHelper.h"
#include "storage/CMiravoAuxiliary.h"

void CMiravoHelper::GetAllCabinetPacks(const std::string& packId, char*& data, int& size) const
{
    if (!CMiravoAuxiliary::IsIdText(packId)) {
        spdlog::warn("{}/{} pack id \"{}\" is no id text: no archive read", m_className, "GetAllCabinetPacks",
                     CCharConvert::MendUtf8(packId));
        return;
    }
    const std::string path = m_auxiliary->GetParamPacksSubPath(GetPrcUUID(), packId);
    if (path.empty()) {
        return;
    }
    ReadWholeFile(path, data, size);
}
