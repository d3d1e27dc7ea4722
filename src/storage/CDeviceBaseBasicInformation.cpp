// BasicInformation member of a project archive: the project's id, the
// processor it was made for, version numbers and the project's name.

#include <cstdio>
#include <string>

#include <tinyxml2.h>

#include <spdlog/spdlog.h>

#include "device/CDeviceBase.h"
#include "storage/MemberDocument.h"
#include "storage/XmlElementHelpers.h"
#include "storage/StorageLogNames.h"

namespace {
using storagelog::kDeviceBase;

// The processor's firmware version of chip type 2: the last such entry of
// the firmware list, 0 and 0 without one.
void rkVersion(CDeviceBase& device, int32_t& first, int32_t& second)
{
    first = 0;
    second = 0;
    const int count = device.GetFirmwareCount();
    for (int i = 0; i < count; ++i) {
        const SFirmwareInfo info = device.GetFirmwareInfo(i);
        if (info.chip_type == 2) {
            first = info.main_version;
            second = info.sub_version;
        }
    }
}

// The text of the document of five top-level elements.
std::string documentText(CDeviceBase& device, const SUUID& id, const std::string& name, int32_t softwareSecond)
{
    tinyxml2::XMLDocument doc;
    doc.InsertFirstChild(doc.NewDeclaration());
    InsertElement(&doc, "ProjectID", id.ToString());
    InsertElement(&doc, "ProcessorType", static_cast<int32_t>(device.GetProcessorType()));
    int32_t first = 0;
    int32_t second = 0;
    rkVersion(device, first, second);
    tinyxml2::XMLElement* processor = InsertElement(&doc, "ProcessorVersion");
    tinyxml2::XMLElement* rk = AddSubNodeElement(&doc, processor, "RKVersion");
    AddSubNodeElement(&doc, rk, "FirstVersion", first);
    AddSubNodeElement(&doc, rk, "SecondVersion", second);
    tinyxml2::XMLElement* software = InsertElement(&doc, "SoftwareVersion");
    AddSubNodeElement(&doc, software, "FirstVersion", int32_t{1});
    AddSubNodeElement(&doc, software, "SecondVersion", softwareSecond);
    InsertElement(&doc, "ProjectName", name);
    return MemberDocumentText(doc);
}

// The document written to path.
bool writeDocument(CDeviceBase& device, const std::string& path, const SUUID& id, const std::string& name,
                   int32_t softwareSecond)
{
    if (!SaveMemberBytes(path, documentText(device, id, name, softwareSecond))) {
        spdlog::error("{}/{}: \"{}\" not written", kDeviceBase, "BasicInformation", path);
        return false;
    }
    return true;
}

}  // namespace

bool CDeviceBase::WriteBasicInformation(const std::string& path, SUUID projectId)
{
    return writeDocument(*this, path, GetCurrentProjectID(), GetProjectBasicInfo(projectId).project_name, 2);
}

std::string CDeviceBase::BasicInformationText(SUUID projectId)
{
    return documentText(*this, GetCurrentProjectID(), GetProjectBasicInfo(projectId).project_name, 2);
}

bool CDeviceBase::ReWriteBasicInformation(const std::string& path, SNewProjectInfo& info)
{
    return writeDocument(*this, path, info.project_id, info.project_name, 0);
}

bool CDeviceBase::ReadBasicInformation(const std::string& path, SNewProjectInfo& info)
{
    tinyxml2::XMLDocument doc;
    if (!LoadMemberDocument(doc, path))
        return false;
    const tinyxml2::XMLElement* id = doc.FirstChildElement("ProjectID");
    if (id == nullptr || id->GetText() == nullptr || *id->GetText() == '\0')
        return false;
    info.project_id = SUUID(std::string(id->GetText()));
    if (doc.FirstChildElement("ProcessorType") != nullptr &&
        GetDocumentNodeDataInt(&doc, "ProcessorType", -1) != static_cast<int32_t>(GetProcessorType()))
        return false;
    if (const tinyxml2::XMLElement* processor = doc.FirstChildElement("ProcessorVersion")) {
        const tinyxml2::XMLElement* rk = processor->FirstChildElement("RKVersion");
        info.first_version = GetElementNodeDataInt(rk, "FirstVersion", 0);
        info.second_version = GetElementNodeDataInt(rk, "SecondVersion", 0);
    }
    if (doc.FirstChildElement("ProjectName") != nullptr)
        info.project_name = GetDocumentNodeDataString(&doc, "ProjectName", std::string());
    std::remove(path.c_str());
    return true;
}
