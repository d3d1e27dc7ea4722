#include "device/CPrcBasicData.h"

#include <algorithm>
#include <cmath>

CPrcBasicData::CPrcBasicData() : m_lock("") {}

PROCESSOR::ProcType CPrcBasicData::GetProcessorType()
{
    CReadLocker lock(&m_lock);
    return m_eProcessorType;
}

void CPrcBasicData::SetProcessorType(PROCESSOR::ProcType type)
{
    CWriteLocker lock(&m_lock);
    m_eProcessorType = type;
}

void CPrcBasicData::SetProcessorMACAddr(const std::string& mac)
{
    CWriteLocker lock(&m_lock);
    m_strMACAddr = mac;
}

std::string CPrcBasicData::GetProcessorMACAddr()
{
    CReadLocker lock(&m_lock);
    return m_strMACAddr;
}

void CPrcBasicData::SetFirmwareInfos(const std::vector<SFirmwareInfo>& infos)
{
    CWriteLocker lock(&m_lock);
    m_vecFirmware = infos;
}

void CPrcBasicData::GetFirmwareInfos(std::vector<SFirmwareInfo>& infos)
{
    CReadLocker lock(&m_lock);
    infos = m_vecFirmware;
}

int CPrcBasicData::GetFirmwareCount()
{
    CReadLocker lock(&m_lock);
    return static_cast<int>(m_vecFirmware.size());
}

SFirmwareInfo CPrcBasicData::GetFirmwareInfo(int index)
{
    CReadLocker lock(&m_lock);
    if (index < 0 || index >= static_cast<int>(m_vecFirmware.size()))
        return SFirmwareInfo();
    return m_vecFirmware[index];
}

void CPrcBasicData::SetSupportInfos(SProcessorSupportInfo info)
{
    CWriteLocker lock(&m_lock);
    m_supportInfo = info;
    m_supportInfo.vecCanvasSupportList =
        GetSupportList(info.iMaxCanvasWidth, info.iMaxCanvasHeight, info.iMaxCanvasPixelCount);
    m_canvasSupport.iMaxWidth = info.iMaxCanvasWidth;
    m_canvasSupport.iMaxHeight = info.iMaxCanvasHeight;
    m_canvasSupport.iMaxPixelCount = info.iMaxCanvasPixelCount;
    m_canvasSupport.vecSupportList = m_supportInfo.vecCanvasSupportList;
}

std::vector<int> CPrcBasicData::GetSupportList(int maxWidth, int maxHeight, int maxPixelCount)
{
    static const int kOrder[] = {0, 1, 2, 4, 5, 6, 3};
    std::vector<int> list;
    for (int code : kOrder) {
        int width = 0, height = 0;
        ItemTransValue(code, width, height);
        // Products of the table fit in 32 bits.
        if (width <= maxWidth && height <= maxHeight && width * height <= maxPixelCount)
            list.push_back(code);
    }
    list.push_back(7);
    return list;
}

SProcessorSupportInfo CPrcBasicData::GetSupportInfos()
{
    CReadLocker lock(&m_lock);
    return m_supportInfo;
}

void CPrcBasicData::SetPreEchoViewAddress(const std::string& address)
{
    CWriteLocker lock(&m_lock);
    m_strPreEchoViewAddress = address;
}

std::string CPrcBasicData::GetPreEchoViewAddress()
{
    CReadLocker lock(&m_lock);
    return m_strPreEchoViewAddress;
}

SCanvasSupportInfo CPrcBasicData::GetCanvasSupportInfo()
{
    CReadLocker lock(&m_lock);
    return m_canvasSupport;
}

void CPrcBasicData::SetProcessorHardware(SHardwareInfo info)
{
    CWriteLocker lock(&m_lock);
    m_hardwareInfo = info;
}

SHardwareInfo CPrcBasicData::GetProcessorHardware()
{
    CReadLocker lock(&m_lock);
    return m_hardwareInfo;
}

bool CPrcBasicData::SetProcessorVsyncFrameRate(double rate)
{
    CWriteLocker lock(&m_lock);
    // A NaN on either side fails the test and counts as a change.
    if (std::fabs(m_dVsyncFrameRate - rate) < 0.000001)
        return false;
    m_dVsyncFrameRate = rate;
    return true;
}

double CPrcBasicData::GetProcessorVsyncFrameRate()
{
    CReadLocker lock(&m_lock);
    return m_dVsyncFrameRate;
}

bool CPrcBasicData::AddNewSubboard(std::vector<SFirmwareInfo> infos)
{
    CWriteLocker lock(&m_lock);
    for (const auto& info : infos) {
        if (std::find(m_vecFirmware.begin(), m_vecFirmware.end(), info) == m_vecFirmware.end())
            m_vecFirmware.push_back(info);
    }
    return true;
}

bool CPrcBasicData::RemoveSubboard(SBoardMask mask)
{
    CWriteLocker lock(&m_lock);
    const auto before = m_vecFirmware.size();
    std::erase_if(m_vecFirmware, [&](const SFirmwareInfo& f) {
        return f.slot_number == mask.iSlotNum && f.board_type == mask.iBoardType &&
               f.board_index == mask.iSameBoardIndex;
    });
    return m_vecFirmware.size() != before;
}

bool CPrcBasicData::ItemTransValue(int code, int& width, int& height)
{
    switch (code) {
    case 0: width = 8192; height = 2160; break;
    case 1: width = 4096; height = 2160; break;
    case 2: width = 3840; height = 2160; break;
    case 4: width = 3072; height = 1728; break;
    case 5: width = 2800; height = 1575; break;
    case 6: width = 2560; height = 1440; break;
    default: width = 1920; height = 1080; break;
    }
    return true;
}
