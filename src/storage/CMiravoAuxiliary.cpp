#include "storage/CMiravoAuxiliary.h"

#include <initializer_list>

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <spdlog/spdlog.h>

namespace {
const char* const kName = "CMiravoAuxiliary";

bool allSafe(const char* method, std::initializer_list<const std::string*> parts)
{
    for (const std::string* part : parts) {
        if (!CMiravoAuxiliary::IsSafePathPart(*part)) {
            spdlog::warn("{}/{}: refused path part \"{}\"", kName, method, std::string(part->c_str()));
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

std::string CMiravoAuxiliary::GetSimulatorRootPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    return documents.toStdString() + "/" + "Vantrel" + "/" + "Miravo" + "/Simulators/" + "Processor" + "/";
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
