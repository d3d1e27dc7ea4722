#include "hardware/CVideoSource.h"

#include <cstring>

CVideoSource::CVideoSource(uint8_t portType)
{
    (void)portType;
}

int CVideoSource::SetSignalInfo(const tagSVibEachSignalInfo& info)
{
    if (std::memcmp(&m_signalInfo, &info, sizeof(info)) == 0) {
        return 0;
    }
    m_signalInfo = info;
    return 1;
}
