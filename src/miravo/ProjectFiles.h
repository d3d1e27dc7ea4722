#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "device/IDeviceBase.h"

class CDeviceBase;

// The file work behind the project and cabinet-pack operations: the device
// model's archive readers and writers, unpacking, and whole-file reads and
// writes. The operations reach files only through here, so a test can put a
// stand-in in its place.
class CProjectFiles {
public:
    enum class ERead { Missing, Short, Whole };

    explicit CProjectFiles(CDeviceBase* device) : m_pDeviceBase(device) {}
    virtual ~CProjectFiles() = default;
    CProjectFiles(const CProjectFiles&) = delete;
    CProjectFiles& operator=(const CProjectFiles&) = delete;

    virtual bool SaveProject(const std::string& path, bool withPresetsAndCabinets, bool removeRunCabinetFolder,
                             SProjectContainInfo contains);
    // The archive a save to path without presets and cabinet files would
    // write, built in memory: no file is made.
    virtual bool MakeProjectArchive(const std::string& path, SProjectContainInfo contains, std::vector<char>& data);
    virtual bool LoadProject(const std::string& path, SProjectContainInfo contains);
    virtual bool RenameProject(const std::string& path, const std::string& name);
    virtual bool LoadProjectBasicInfo(const std::string& path, const std::string& projectId);
    virtual bool ImportLayout(const std::string& path);
    virtual bool ReadCabinetPackXml(const std::string& path);
    virtual bool LoadCabinetPackBasicInfo(const std::string& path);
    virtual bool SaveCabinetParamFirstPackXml(const std::string& path);
    virtual bool Unpack(const std::string& archive, const std::string& folder);

    // The whole file: Missing when it cannot be opened, Short when fewer
    // bytes than its size could be read (data then empty).
    virtual ERead ReadWhole(const std::string& path, std::vector<char>& data);
    // Creates or replaces the file with the bytes; false, with nothing left
    // at the path, when it cannot be created or written whole.
    virtual bool WriteWhole(const std::string& path, const char* data, size_t length);
    virtual bool Exists(const std::string& path);
    // Moves the file over target, written to disk (CFileReplace::Move);
    // false when it cannot.
    virtual bool Move(const std::string& from, const std::string& target);
    // Removes a file; a missing file is no error.
    virtual void Remove(const std::string& path);
    virtual void RemoveFolder(const std::string& path);

protected:
    CDeviceBase* m_pDeviceBase = nullptr;
};
