#pragma once

#include <string>

#include "device/CDeviceBase.h"

// A concrete processor: fixes the processor type and takes the identity.
// CProcessorKestin and CProcessorNorvel differ only by their type.
template <PROCESSOR::ProcType Type>
class CProcessorKind : public CDeviceBase {
public:
    CProcessorKind(SUUID processorId, bool simulator)
    {
        SetProcessorType(Type);
        m_processorID = processorId;
        m_bSimulator = simulator;
        currentProjectChanged(GetNULL_UUID());
    }

    bool QueryInterface(std::string iid, void** out) override { return CDeviceBase::QueryInterface(iid, out); }

    // Deletes the object.
    void Release() override { delete this; }

    // The device model's file operations. Their bodies are in storage; they
    // are pure in CDeviceBase so that its vtable, in the device library,
    // names none of them and the device library links without storage.
    bool SaveProjectToFile(std::string path, bool withPresetsAndCabinets, bool removeCabinetFolder, SProjectContainInfo contain) override { return CDeviceBase::SaveProjectToFile(path, withPresetsAndCabinets, removeCabinetFolder, contain); }
    bool LoadProjectFromFile(std::string path, SProjectContainInfo contain, bool flag) override { return CDeviceBase::LoadProjectFromFile(path, contain, flag); }
    bool ImportLayout(std::string path) override { return CDeviceBase::ImportLayout(path); }
    bool ExportLayout(std::string path) override { return CDeviceBase::ExportLayout(path); }
    bool LoadProjectBasicInfos(std::string folder) override { return CDeviceBase::LoadProjectBasicInfos(folder); }
    bool LoadCabinetPackBasicInfos(std::string folder) override { return CDeviceBase::LoadCabinetPackBasicInfos(folder); }
    bool ReadCabinetPackXml(std::string path) override { return CDeviceBase::ReadCabinetPackXml(path); }
    bool SaveCustomColorGamutXml(std::string path) override { return CDeviceBase::SaveCustomColorGamutXml(path); }
    bool ReadCustomColorGamutXml(std::string path) override { return CDeviceBase::ReadCustomColorGamutXml(path); }
    bool SaveCabinetParamFirstPackXml(std::string path) override { return CDeviceBase::SaveCabinetParamFirstPackXml(path); }
    bool ReadCabinetParamFirstPackXml(std::string path) override { return CDeviceBase::ReadCabinetParamFirstPackXml(path); }
    bool RenameProjectToFile(std::string path, std::string name) override { return CDeviceBase::RenameProjectToFile(path, name); }
    bool LoadProjectBasicInfo(const std::string& path, std::string projectId) override { return CDeviceBase::LoadProjectBasicInfo(path, projectId); }
    bool LoadCabinetPackBasicInfo(std::string path) override { return CDeviceBase::LoadCabinetPackBasicInfo(path); }
    bool AddNewCabinet(SCabinetInfo info) override { return CDeviceBase::AddNewCabinet(info); }
    bool DeleteCabinet(SUUID id) override { return CDeviceBase::DeleteCabinet(id); }
    int LoadPresetConfig(int index) override { return CDeviceBase::LoadPresetConfig(index); }
    bool SetPresetConfig(int index, SPresetConfig config) override { return CDeviceBase::SetPresetConfig(index, config); }

    // Makes id the current project when it is listed; the null id changes
    // nothing. Marks nothing.
    void currentProjectChanged(const SUUID& id)
    {
        if (id == GetNULL_UUID())
            return;
        void* itf = nullptr;
        if (QueryInterface(IID_IPrcStatusData, &itf))
            static_cast<IPrcStatusData*>(itf)->SetCurrentProjectID(id);
    }

    // No last project is kept: loads nothing.
    SUUID loadLastProject() { return GetNULL_UUID(); }
};
