#pragma once

// Element groups that several settings documents share (the Functions
// member's blocks and the preset snapshot).

#include <cstdint>

#include <tinyxml2.h>

#include "core/ValueTypes.h"
#include "device/CDynaGamut.h"
#include "device/CInputSignal.h"
#include "device/CabinetLayoutRecords.h"

// "slotNum", "boardType", "sameBoardIndex", "sourceIndex", "eSignalType"
// under parent.
void AddSignalKeyElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SSignalMask& mask);
// The key of those five children; 0 for a missing one, -1 for a missing
// signal type (also when parent is null).
SSignalMask ReadSignalKeyElements(const tinyxml2::XMLElement* parent);

// One input's "SignalEDID", "ColorFormat", "ColorAdjust", "ColorHighlight"
// and "ColorShadow" groups under parent, in that order.
void AddSignalPictureElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, CInputSignal& input,
                              const SSignalMask& key);
// Those five groups read back from under parent into the input of key; 0 or
// 0.0 for a missing value.
void ReadSignalPictureElements(const tinyxml2::XMLElement* parent, CInputSignal& input, const SSignalMask& key);

// The colour-space elements ("enQuickSet" to "colorTemperature"), then
// "bHDMInfoframe" when asked.
void AddColorSpaceElements(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* parent, const SInputColorSpace& space,
                           bool withInfoframe);
// Those elements' colour space; 0, 0.0 or false for a missing one.
SInputColorSpace ReadColorSpaceElements(const tinyxml2::XMLElement* parent);
// The dynamic gamut's colour space under parent, read as above; a colour
// temperature below 2000 K or no number (a missing one too) reads as 6500 K.
SInputColorSpace ReadDynaColorSpaceElements(const tinyxml2::XMLElement* parent);

// A child's whole number as a gain (0 when missing or no number).
double ReadWholeGain(const tinyxml2::XMLElement* parent, const char* name);
// "GainEnable" and the whole-number gains "iIntensityGain", "iRedGain",
// "iGreenGain" and "iBlueGain" under parent (false and 0 when missing).
SOverrideGain ReadOverrideGainElements(const tinyxml2::XMLElement* parent);

// A child's number cut toward zero into the signed 32-bit range (0 when
// missing or no number).
int32_t ReadTruncatedInt32(const tinyxml2::XMLElement* parent, const char* name);

// A double cut toward zero and held inside the signed 32-bit range (NaN
// gives 0).
int32_t TruncatedInt32(double value);
