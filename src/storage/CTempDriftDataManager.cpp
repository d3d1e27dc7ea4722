/*
 * Translates a temperature-drift table between a vector of entries and an XML document. Loading
 * and exporting both go through forEachValue, which pairs each field with its element name, so the
 * two directions cannot drift apart. The document is built or parsed in memory, and the file is
 * touched only by LoadXmlDocument and SaveXmlDocument.
 */
#include "storage/CTempDriftDataManager.h"

#include <spdlog/spdlog.h>

#include "storage/XmlDocumentFile.h"
#include "storage/XmlElementHelpers.h"

namespace {

const char* const kRoot = "TemperatureDriftDataConfig";
const char* const kEntry = "TemperatureDriftData";

// The thirteen values of an entry with their element names, in file order.
template <typename Entry, typename Visit>
void forEachValue(Entry& e, Visit visit)
{
    // Entry is deduced as const when exporting and as mutable when loading, so a value added here
    // is both written and read.
    visit("ColorTemperature", e.ColorTemperature);
    visit("RL", e.RL);
    visit("RX", e.RX);
    visit("RY", e.RY);
    visit("GL", e.GL);
    visit("GX", e.GX);
    visit("GY", e.GY);
    visit("BL", e.BL);
    visit("BX", e.BX);
    visit("BY", e.BY);
    visit("WL", e.WL);
    visit("WX", e.WX);
    visit("WY", e.WY);
}

}  // namespace

bool CTempDriftDataManager::LoadDataFromFile(std::string path, std::vector<STemperatureDriftData>& entries)
{
    tinyxml2::XMLDocument doc;
    if (!LoadXmlDocument(doc, path)) {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement(kRoot);
    if (root == nullptr) {
        return false;
    }
    // Entries are counted by walking the elements; the stored TemperatureDriftDataCount is not
    // consulted. No failure is returned from here on, so a false result means nothing was
    // appended.
    for (const tinyxml2::XMLElement* item = root->FirstChildElement(kEntry); item != nullptr;
         item = item->NextSiblingElement(kEntry)) {
        STemperatureDriftData entry;
        // Passes 0.0f as the fallback for each value.
        forEachValue(entry, [item](const char* name, float& value) { value = GetElementNodeDataFloat(item, name, 0.0f); });
        entries.push_back(entry);
    }
    return true;
}

bool CTempDriftDataManager::ExportDataToFile(std::string path, const std::vector<STemperatureDriftData>& entries)
{
    tinyxml2::XMLDocument doc;
    StartXmlDocument(doc);
    tinyxml2::XMLElement* root = InsertElement(&doc, kRoot);
    if (root == nullptr ||
        AddSubNodeElement(&doc, root, "TemperatureDriftDataCount", static_cast<int32_t>(entries.size())) == nullptr) {
        return false;
    }
    for (const STemperatureDriftData& entry : entries) {
        tinyxml2::XMLElement* item = AddSubNodeElement(&doc, root, kEntry);
        if (item == nullptr) {
            // Leaves before anything is saved, so a file already at the path stays as it was.
            return false;
        }
        forEachValue(entry, [&](const char* name, const float& value) { AddSubNodeElement(&doc, item, name, value); });
    }
    if (!SaveXmlDocument(doc, path)) {
        spdlog::error("CTempDriftDataManager/ExportDataToFile \"{}\" not written", path);
        return false;
    }
    return true;
}
