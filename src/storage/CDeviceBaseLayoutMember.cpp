// Cabinet layout member of a project archive.

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "storage/ArchiveUnavailable.h"


bool CDeviceBase::ReadCabinetLayout(std::string path, bool)
{
    return ArchiveOperationUnavailable("ReadCabinetLayout", path);
}

bool CDeviceBase::WriteCabinetLayout(std::string path)
{
    return ArchiveOperationUnavailable("WriteCabinetLayout", path);
}
