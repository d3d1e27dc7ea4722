#pragma once

// The settings snapshot of a preset slot: a small XML document (byte-order
// mark, declaration, then "Name", "Index", "Valid" and the four mask
// elements), built from and applied to the device model's data objects in
// memory.

#include <cstddef>
#include <string>

struct SPresetConfig;
class CGlobalColor;
class CCabinetLayout;
class CColorReplace;
class CColorMagic;
class CColorCurves;
class C3DLUT;
class CInputSignal;
class CDynaGamut;

// The data objects a snapshot reads and a recall writes.
struct SPresetSnapshotObjects {
    CGlobalColor* globalColor = nullptr;
    CCabinetLayout* cabinetLayout = nullptr;
    CColorReplace* colorReplace = nullptr;
    CColorMagic* colorMagic = nullptr;
    CColorCurves* colorCurves = nullptr;
    C3DLUT* lut3d = nullptr;
    CInputSignal* inputSignal = nullptr;
    CDynaGamut* dynaGamut = nullptr;
};

// The document's bytes for the slot index and the configuration's name,
// valid flag and masks, each masked block read from the objects now.
std::string BuildPresetSnapshot(const SPresetSnapshotObjects& objects, int index, const SPresetConfig& config);

// Applies every block whose mask element's "Enable" is true through the
// objects' own setters; false (nothing changed) when the bytes are not XML.
bool ApplyPresetSnapshot(const SPresetSnapshotObjects& objects, const char* data, size_t length);
