#pragma once

// Small value helpers shared by the blocks of the Functions member.

#include <cstdint>

#include <tinyxml2.h>

#include "device/ScaledInt.h"
#include "storage/XmlElementHelpers.h"

// An integer stored as text but read as a real and truncated toward zero,
// held inside the 32-bit range.
inline int32_t GetElementNodeDataTruncated(const tinyxml2::XMLElement* parent, const char* name, int32_t def)
{
    return ScaledInt(GetElementNodeDataDouble(parent, name, static_cast<double>(def)), 1.0);
}

// The child element of that name, or null.
inline const tinyxml2::XMLElement* FunctionsChild(const tinyxml2::XMLElement* parent, const char* name)
{
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}
