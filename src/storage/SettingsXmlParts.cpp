#include "storage/SettingsXmlParts.h"

#include <cmath>
#include <limits>

#include "storage/XmlElementHelpers.h"

void AddSignalKeyElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SSignalMask& mask)
{
    AddSubNodeElement(doc, parent, "slotNum", mask.slotNum);
    AddSubNodeElement(doc, parent, "boardType", mask.boardType);
    AddSubNodeElement(doc, parent, "sameBoardIndex", mask.sameBoardIndex);
    AddSubNodeElement(doc, parent, "sourceIndex", mask.sourceIndex);
    AddSubNodeElement(doc, parent, "eSignalType", mask.eSignalType);
}

SSignalMask ReadSignalKeyElements(const tinyxml2::XMLElement* parent)
{
    SSignalMask mask;
    mask.slotNum = GetElementNodeDataInt(parent, "slotNum", 0);
    mask.boardType = GetElementNodeDataInt(parent, "boardType", 0);
    mask.sameBoardIndex = GetElementNodeDataInt(parent, "sameBoardIndex", 0);
    mask.sourceIndex = GetElementNodeDataInt(parent, "sourceIndex", 0);
    mask.eSignalType = GetElementNodeDataInt(parent, "eSignalType", -1);
    return mask;
}

int32_t TruncatedInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
