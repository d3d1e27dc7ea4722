// Read-only queries behind the detection answers.
#include <cstdio>
#include <limits>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "storage/CMiravoAuxiliary.h"

int CMiravoHelper::GetPrcType() const { return static_cast<int>(m_pDeviceBase->GetProcessorType()); }

std::string CMiravoHelper::GetPrcMacAddr() const { return m_pDeviceBase->GetProcessorMACAddr(); }

std::string CMiravoHelper::GetPreEchoViewAddress() const { return m_pDeviceBase->GetPreEchoViewAddress(); }

void CMiravoHelper::GetFirmwareInfos(std::vector<SFirmwareInfo>& infos) const
{
    m_pDeviceBase->GetFirmwareInfos(infos);
}

SProcessorSupportInfo CMiravoHelper::GetSupportInfos() const { return m_pDeviceBase->GetSupportInfos(); }

SHardwareInfo CMiravoHelper::GetProcessorHardware() const { return m_pDeviceBase->GetProcessorHardware(); }

double CMiravoHelper::GetProcessorVysncFrame() const { return m_pDeviceBase->GetProcessorVsyncFrameRate(); }

std::string CMiravoHelper::GetBkImageMd5() const { return m_pDeviceBase->GetBackgroundMd5(); }

std::string CMiravoHelper::GetTestImageMd5() const { return m_pDeviceBase->GetTestPatternPictureMd5(); }

std::vector<std::string> CMiravoHelper::GetFrameImageMd5() const { return m_pDeviceBase->GetFrameImageMd5(); }

std::string CMiravoHelper::GetProcessorName() const { return m_pDeviceBase->GetProcessorName(); }

void CMiravoHelper::GetChipTemperatures(std::vector<SDeviceTemperature>& temperatures) const
{
    m_pDeviceBase->GetTemperatureInfo(temperatures);
}

void CMiravoHelper::GetProjectInfos(std::vector<SProjectBasicInfo>& infos) const
{
    std::map<SUUID, SProjectBasicInfo> projects;
    m_pDeviceBase->GetProjectBasicInfos(projects);
    for (const auto& [id, info] : projects) {
        infos.push_back(info);
    }
}

void CMiravoHelper::GetNetworkControl(SNetworkControl& network) const
{
    network = m_pDeviceBase->GetNetworkControl();
}

bool CMiravoHelper::GetCabinetBackLed() const { return m_pDeviceBase->GetCabinetBackLed(); }

bool CMiravoHelper::GetOnlyRearIndicator() const { return m_pDeviceBase->GetOnlyRearIndicator(); }

bool CMiravoHelper::GetFreezeOnOff() const { return m_pDeviceBase->GetFreezeOnOff(); }

bool CMiravoHelper::GetBlackoutOnOff() const { return m_pDeviceBase->GetBlackoutOnOff(); }

bool CMiravoHelper::GetTestPatternOnOff() const { return m_pDeviceBase->GetTestPatternOnOff(); }

int CMiravoHelper::GetTestPatternType() const { return m_pDeviceBase->GetTestPatternType(); }

std::pair<int32_t, int32_t> CMiravoHelper::GetLogInfo() const { return {2, 30}; }

SDColorGamutInfo CMiravoHelper::GetCustomColorGamut() const { return m_pDeviceBase->GetCustomColorGamut(); }

bool CMiravoHelper::IsExistOtherSafewareConnect() const { return m_pDeviceBase->IsExistOtherSoftwareConnect(); }

SGenlockSource CMiravoHelper::GetCurGenlockSource() const { return m_pDeviceBase->GetCurGenlockSource(); }

void CMiravoHelper::GetCabinetRealMaxBright(std::map<uint32_t, int>& brightness) const
{
    m_pDeviceBase->GetCabinetRealMaxBright(brightness);
}

void CMiravoHelper::GetReferenceInStatus(SReferenceInStatus& status) const
{
    m_pDeviceBase->GetReferenceInStatus(status);
}

void CMiravoHelper::GetInputSignalMasks(std::vector<SSignalMask>& masks) const
{
    m_pDeviceBase->GetInputSignalMasks(masks);
}

bool CMiravoHelper::IsSignalConnected(const SSignalMask& mask) const { return m_pDeviceBase->IsSignalConnected(mask); }

SCnntSignalStatus CMiravoHelper::GetStatus(const SSignalMask& mask) const { return m_pDeviceBase->GetStatus(mask); }

SEDIDSupport CMiravoHelper::GetEDIDSupport(const SSignalMask& mask) const
{
    return m_pDeviceBase->GetEDIDSupport(mask);
}

void CMiravoHelper::GetOutputPortMasks(std::vector<SOutputMask>& masks) const
{
    m_pDeviceBase->GetOutputPortMasks(masks);
}

SOutputPort CMiravoHelper::GetOutputPortInfo(const SOutputMask& mask) const
{
    SOutputPort port;
    port.dSpeed = 1.0;
    port.fixedBackup.dSpeed = 1.0;
    // A port the model does not hold leaves the record as it is.
    m_pDeviceBase->GetOutputPortInfo(mask, port);
    return port;
}

int CMiravoHelper::GetPortType(const SOutputMask& mask) const { return m_pDeviceBase->GetOutputPortType(mask); }

bool CMiravoHelper::IsPortConnected(const SOutputMask& mask) const { return m_pDeviceBase->IsPortConnected(mask); }

double CMiravoHelper::GetNetworkPortSpeed(const SOutputMask& mask) const
{
    return m_pDeviceBase->GetNetworkPortSpeed(mask);
}

void CMiravoHelper::GetOutputFiberInfos(std::map<SOutputMask, SOutputFiber>& fibers) const
{
    m_pDeviceBase->GetAllFiberInfo(fibers);
}

void CMiravoHelper::GetAllReceiversInfo(std::map<SOutputMask, std::map<int, SReceiverStatus>>& receivers) const
{
    m_pDeviceBase->GetAllReceiversInfo(receivers);
}

int CMiravoHelper::GetCabinetPackCount() const { return m_pDeviceBase->GetCabinetLibPackCount(); }

SCabinetLibPackInfo CMiravoHelper::GetCabinetLibPackInfo(int index) const
{
    return m_pDeviceBase->GetCabinetLibPackInfo(index);
}

std::string CMiravoHelper::GetCabinetPackId(int index) const
{
    return m_pDeviceBase->GetCabinetLibPackInfo(index).packId.ToString();
}

void CMiravoHelper::GetCabinetParamFirstPack(char*& data, int& size) const
{
    const std::string folder = m_auxiliary->GetRunParamTempPath(GetPrcUUID());
    if (folder.empty()) {
        return;
    }
    ReadWholeFile(folder + "/CabinetParamFirstPack.xml", data, size);
}

void CMiravoHelper::GetHistoryLogInfos(std::vector<std::string>& lines) const { m_pDeviceBase->GetPrcLogs(lines); }

void CMiravoHelper::GetTransceiverInfos(std::vector<STranscFirmInfo>& infos) const
{
    m_pDeviceBase->GetTransceiverInfo(infos);
}

void CMiravoHelper::ReadWholeFile(const std::string& path, char*& data, int& size)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    // A length that cannot be told, or one past what the answer can carry,
    // counts as a file that cannot be read.
    if (length < 0 || length > std::numeric_limits<int>::max() || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return;
    }
    char* buffer = new char[static_cast<size_t>(length)];
    const size_t read = length > 0 ? std::fread(buffer, 1, static_cast<size_t>(length), file) : 0;
    std::fclose(file);
    if (read < static_cast<size_t>(length)) {
        delete[] buffer;
        data = nullptr;
        size = 0;
        return;
    }
    data = buffer;
    size = static_cast<int>(read);
}
