#include "upgrade/CKestinFwUnpack.h"

#include <spdlog/spdlog.h>

uint8_t CKestinFwUnpack::programTypeParse(uint8_t code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

void CKestinFwUnpack::unpackFw(const std::string& path, bool send)
{
    m_programs.clear();
    spdlog::info("CKestinFwUnpack/unpackFw {} (report {}): package reading not built, no program kept", path, send);
}

void CKestinFwUnpack::getProgramInfos(std::map<tagSChipType, std::vector<tagSFirmwarePack*>>& programs) const
{
    programs = m_programs;
}
