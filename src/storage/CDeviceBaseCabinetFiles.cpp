// The file steps of the device object's cabinet layout: the run folder's
// cabinet parameter files and the layout files.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "device/CCabinetLayout.h"
#include "device/CCabinetLibraryData.h"
#include "device/CDeviceBase.h"
#include "storage/CMiravoAuxiliary.h"
#include "storage/CZipImplement.h"

namespace {
std::string typeFileName(unsigned int paramType)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%08x", paramType);
    return name;
}

// Whether both files exist and hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b)
{
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    if (!left || !right)
        return false;
    return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}
}  // namespace

bool CDeviceBase::ImportLayout(std::string path)
{
    return ReadCabinetLayout(std::move(path), false);
}

bool CDeviceBase::ExportLayout(std::string path)
{
    WriteCabinetLayout(std::move(path));
    return true;
}

std::string CDeviceBase::CabinetParamFilePath(unsigned int paramType, bool createFolder)
{
    CMiravoAuxiliary auxiliary;
    std::string folder = auxiliary.GetRunParamTempPath(GetProcessorID().ToString());
    if (folder.empty())
        return folder;
    if (createFolder && !CZipImplement::FolderExist(folder))
        CZipImplement::CreatedFolder(folder, false);
    return folder + "/" + typeFileName(paramType) + ".rcvbp";
}

bool CDeviceBase::AddNewCabinet(SCabinetInfo info)
{
    const bool added = MarkIfChanged(m_pCabinetLayout->AddNewCabinet(info));
    const std::string target = CabinetParamFilePath(info.uParamType, true);
    if (target.empty())
        return added;
    const SCabinetParam param = m_pCabinetLibrary->GetCabinetParamById(info.uParamType);
    CMiravoAuxiliary auxiliary;
    const std::string source = auxiliary.GetCabParamFilePath(GetProcessorID().ToString(), param.pack_id.ToString(),
                                                             typeFileName(info.uParamType));
    // The copy replaces the project's file only once it is complete; a
    // copy that already holds the pack's bytes is kept (a wall of one type
    // copies its file once, not once per cabinet).
    if (!source.empty() && CZipImplement::FileExist(source) && !sameBytes(source, target))
        CZipImplement::DCopyFile(source, target);
    return added;
}

bool CDeviceBase::DeleteCabinet(SUUID id)
{
    const unsigned int type = m_pCabinetLayout->GetCabinetParamType(id);
    const bool removed = MarkIfChanged(m_pCabinetLayout->DeleteCabinet(id));
    // The file goes with the last cabinet of the type, whether or not the
    // remaining ones have a receiving card.
    if (removed && m_pCabinetLayout->GetCabinetCountByParam(type) == 0) {
        const std::string target = CabinetParamFilePath(type, false);
        std::error_code ec;
        if (!target.empty())
            std::filesystem::remove(target, ec);
    }
    return removed;
}
