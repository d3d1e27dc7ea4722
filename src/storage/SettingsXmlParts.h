#pragma once

// Element groups that several settings documents share (the Functions
// member's blocks and the preset snapshot).

#include <cstdint>

#include <tinyxml2.h>

#include "core/ValueTypes.h"

// "slotNum", "boardType", "sameBoardIndex", "sourceIndex", "eSignalType"
// under parent.
void AddSignalKeyElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SSignalMask& mask);
// The key of those five children; 0 for a missing one, -1 for a missing
// signal type (also when parent is null).
SSignalMask ReadSignalKeyElements(const tinyxml2::XMLElement* parent);

// A double cut toward zero and held inside the signed 32-bit range (NaN
// gives 0).
int32_t TruncatedInt32(double value);
