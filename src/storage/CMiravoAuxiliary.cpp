#include "storage/CMiravoAuxiliary.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <spdlog/spdlog.h>

#include "core/configure.h"
#include "storage/CZipImplement.h"

namespace {
const char* const kAuxiliaryName = "CMiravoAuxiliary";

bool allSafe(const char* method, std::initializer_list<const std::string*> parts)
{
    for (const std::string* part : parts) {
        if (!CMiravoAuxiliary::IsSafePathPart(*part)) {
            spdlog::warn("{}/{}: refused path part \"{}\"", kAuxiliaryName, method, std::string(part->c_str()));
            return false;
        }
    }
    return true;
}
}  // namespace

CMiravoAuxiliary::CMiravoAuxiliary() = default;

CMiravoAuxiliary::~CMiravoAuxiliary() = default;

bool CMiravoAuxiliary::IsSafePathPart(const std::string& part)
{
    if (part.empty() || part == "." || part == "..")
        return false;
    return part.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string CMiravoAuxiliary::GetDocumentDirPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        QDir().mkpath(documents);
    return documents.toStdString();
}

bool CMiravoAuxiliary::HasDocumentDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).exists();
}

std::string CMiravoAuxiliary::GetSimulatorRootPath()
{
    return GetDocumentDirPath() + "/" + "Vantrel" + "/" + "Miravo" + "/Simulators/" + "Processor" + "/";
}

std::string CMiravoAuxiliary::GetRunParamTempPath(std::string processorId)
{
    if (!allSafe("GetRunParamTempPath", {&processorId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/Projects/" + "ProjectCabParams";
}

std::string CMiravoAuxiliary::GetCabParamFilePath(std::string processorId, std::string packId, std::string name)
{
    if (!allSafe("GetCabParamFilePath", {&processorId, &packId, &name}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/ParamPacks/" + packId + "/CabinetPackage/" + name + ".rcvbp";
}

std::string CMiravoAuxiliary::GetProjectDirPath(std::string processorId, std::string projectId, bool temp)
{
    if (!allSafe("GetProjectDirPath", {&processorId, &projectId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/Projects/" + projectId + (temp ? "_temp.prjz" : ".prjz");
}

std::string CMiravoAuxiliary::GetParamPacksPath(std::string processorId, std::string packId)
{
    if (!allSafe("GetParamPacksPath", {&processorId, &packId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/ParamPacks/" + packId + ".cbp";
}

std::string CMiravoAuxiliary::GetParamPacksSubPath(std::string processorId, std::string packId)
{
    if (!allSafe("GetParamPacksSubPath", {&processorId, &packId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/ParamPacks/" + packId + "_sub.scbp";
}

std::string CMiravoAuxiliary::GetCurrentRunDirPath()
{
    const size_t slash = g_appPathDir.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return g_appPathDir.substr(0, slash + 1);
}

std::string CMiravoAuxiliary::GetCabUpgradeFilePath(std::string processorId, std::string packId, std::string name)
{
    if (!allSafe("GetCabUpgradeFilePath", {&processorId, &packId, &name}))
        return std::string();
    if (name.find(".hex") == std::string::npos)
        name += ".hex";
    return GetSimulatorRootPath() + processorId + "/ParamPacks/" + packId + "/CabinetPackage/" + name;
}

std::string CMiravoAuxiliary::GetUpgradeFilePath(std::string processorId, int kind)
{
    if (kind != -1)
        m_upgradeFileType = kind;
    static const char* const kFiles[] = {"/Upgrade/CurUpgradeFile.fw", "/Upgrade/CurFontFile.bin",
                                         "/Upgrade/CurLogFile.bmp", "/Upgrade/CurImage.zip"};
    if (m_upgradeFileType < 0 || m_upgradeFileType > 3 || !allSafe("GetUpgradeFilePath", {&processorId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + kFiles[m_upgradeFileType];
}

std::string CMiravoAuxiliary::GetTempDirPath()
{
    return QDir::tempPath().toStdString();
}

void CMiravoAuxiliary::CreateSubData(std::string packPath, std::string subPath)
{
    namespace fs = std::filesystem;
    if (packPath.empty() || subPath.empty())
        return;
    const size_t dot = packPath.rfind('.');
    const size_t slash = packPath.rfind('/');
    const std::string base =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? packPath.substr(0, dot) : packPath;
    std::string subFolder = base + "_sub/CabinetPackage/";
    CZipImplement::CreatedFolder(subFolder, false);
    CZipImplement unpack;
    unpack.Zip_UnPackFiles(packPath, base);
    const fs::path packFolder = base + "/CabinetPackage/";
    std::error_code ec;
    if (!fs::is_directory(packFolder, ec)) {
        spdlog::warn("{}/{}: \"{}\" holds no CabinetPackage folder, no sub-pack", kAuxiliaryName, "CreateSubData", packPath);
        return;
    }
    for (const fs::directory_entry& item : fs::directory_iterator(packFolder, ec)) {
        const std::string path = item.path().string();
        if (!item.is_regular_file(ec) ||
            (path.find(".rcvcfg") == std::string::npos && path.find(".xml") == std::string::npos))
            continue;
        // The sub folder is scratch: only the sub-pack made from it is kept.
        CZipImplement::DCopyFile(path, subFolder + item.path().filename().string(), false);
    }
    CZipImplement pack;
    if (!pack.Zip_PackFiles(subFolder, subPath))
        spdlog::error("{}/{}: sub-pack \"{}\" not written", kAuxiliaryName, "CreateSubData", subPath);
}

// ---- project and pack ids ----

bool CMiravoAuxiliary::IsIdText(const std::string& text)
{
    if (text.size() != 35)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::string CMiravoAuxiliary::GetParamPacksRootPath(std::string processorId, std::string packId)
{
    if (!allSafe("GetParamPacksRootPath", {&processorId, &packId}))
        return std::string();
    return GetSimulatorRootPath() + processorId + "/ParamPacks/" + packId + "/";
}

// ---- end of project and pack ids ----
