// Archive members that are not built yet: writers write nothing, readers
// read nothing, both succeed.

#include "device/CDeviceBase.h"

// Every bool body returns true without looking at its path, index or flag, so a call here cannot
// fail and its result does not tell whether a file exists.
bool CDeviceBase::WriteFunctions(std::string) { return true; }
bool CDeviceBase::ReadFunctions(std::string) { return true; }
bool CDeviceBase::WriteBackgroundFile(const std::string&) { return true; }
bool CDeviceBase::ReadBackgroundFile(const std::string&) { return true; }
bool CDeviceBase::Write3DLUTFile(const std::string&) { return true; }
bool CDeviceBase::Read3DLUTFile(const std::string&) { return true; }
bool CDeviceBase::WriteTestPatternPicture(const std::string&) { return true; }
bool CDeviceBase::ReadTestPatternPicture(const std::string&) { return true; }
bool CDeviceBase::WriteFramePicture(int, const std::string&) { return true; }
bool CDeviceBase::ReadFramePicture(int, const std::string&) { return true; }
bool CDeviceBase::WritePresetInfo(const std::string&) { return true; }
bool CDeviceBase::ReadPresetInfo(const std::string&) { return true; }
bool CDeviceBase::WriteCabinetParamFile(const std::string&, bool) { return true; }
bool CDeviceBase::ReadCabinetParamFile(const std::string&) { return true; }
// Returns with the receiver gamut state as it was; being void, it gives a caller no sign that
// nothing was recomputed.
void CDeviceBase::UpdateReceiverColorGamut() {}
