/*
 * Declares the archive options and the device object's identity, persistence, comparison and
 * change flag. Further interfaces are reached through the QueryInterface call it inherits, and
 * projects travel through a memory buffer or a file.
 */
#pragma once

#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "device/IDUnknown.h"
#include "device/StepInfo.h"

// What a project archive written by the service contains beside its members.
struct SProjectContainInfo {
    bool contains_bk_image = true;
    bool contains_3dlut_file = true;
    bool contains_test_image = true;
    // Starts with ten entries, indexes 0 to 9, all true; assigning another vector also changes the
    // size that readers may index.
    std::vector<bool> contains_frame_image = std::vector<bool>(10, true);
};

// The device object: identity, project files, copy and change tracking.
class IDeviceBase : public IDUnknown {
public:
    virtual void CopyToOther(IDeviceBase* other) = 0;
    virtual bool CompareWithOther(IDeviceBase* other) = 0;
    // Lists the differences as steps, where CompareWithOther gives a single bool.
    virtual std::vector<SStepInfo> GetDiffData(IDeviceBase* other) = 0;
    // The destructor is protected, so a holder of this interface ends its use through this call
    // and not with delete.
    virtual void Release() = 0;
    // The length is a reference so that the call can change it; LoadProjectFromBuffer takes it by
    // value.
    virtual void MakeProjectToBuffer(std::string path, char* buffer, int& length) = 0;
    virtual void LoadProjectFromBuffer(char* buffer, int length) = 0;
    virtual bool SaveProjectToFile(std::string path, bool withPresetsAndCabinets, bool removeCabinetFolder,
                                   SProjectContainInfo contain) = 0;
    virtual bool LoadProjectFromFile(std::string path, SProjectContainInfo contain, bool flag) = 0;
    virtual SUUID GetProcessorID() = 0;
    virtual void SetProcessorID(SUUID id) = 0;
    virtual bool IsSimulator() = 0;
    virtual bool ImportLayout(std::string path) = 0;
    virtual bool ExportLayout(std::string path) = 0;
    virtual bool LoadProjectBasicInfos(std::string folder) = 0;
    virtual bool LoadCabinetPackBasicInfos(std::string folder) = 0;
    virtual bool ReadCabinetPackXml(std::string path) = 0;
    // Passing true for clear asks to reset the flag as it is read, so a caller that merely looks
    // should pass false.
    virtual bool IsProjectModify(bool clear) = 0;
    virtual bool SetProjectModify(bool modified) = 0;
    virtual bool SaveCustomColorGamutXml(std::string path) = 0;
    virtual bool ReadCustomColorGamutXml(std::string path) = 0;
    virtual bool SaveCabinetParamFirstPackXml(std::string path) = 0;
    virtual bool ReadCabinetParamFirstPackXml(std::string path) = 0;

protected:
    ~IDeviceBase() = default;
};
