/*
 * Abstract access to what identifies a processor and what it can do. Many setters here return
 * nothing, so a caller that needs confirmation has to read the value back.
 */
#pragma once

#include <string>
#include <vector>

#include "device/CPrcBasicData.h"

// Processor identity: type, MAC, firmware, capabilities, hardware, vsync.
class IPrcBasicData {
public:
    virtual PROCESSOR::ProcType GetProcessorType() = 0;
    virtual void SetProcessorType(PROCESSOR::ProcType type) = 0;
    virtual void SetProcessorMACAddr(std::string mac) = 0;
    virtual std::string GetProcessorMACAddr() = 0;
    virtual void SetFirmwareInfos(std::vector<SFirmwareInfo> infos) = 0;
    virtual void GetFirmwareInfos(std::vector<SFirmwareInfo>& infos) = 0;
    virtual void SetSupportInfos(SProcessorSupportInfo info) = 0;
    virtual SProcessorSupportInfo GetSupportInfos() = 0;
    virtual int GetFirmwareCount() = 0;
    // Goes with GetFirmwareCount for walking the entries one by one; GetFirmwareInfos fills a
    // whole list instead.
    virtual SFirmwareInfo GetFirmwareInfo(int index) = 0;
    virtual void SetPreEchoViewAddress(std::string address) = 0;
    virtual std::string GetPreEchoViewAddress() = 0;
    // Can be read but not set through this interface, as no matching setter is declared.
    virtual SCanvasSupportInfo GetCanvasSupportInfo() = 0;
    virtual void SetProcessorHardware(SHardwareInfo info) = 0;
    virtual SHardwareInfo GetProcessorHardware() = 0;
    // Returns a bool, unlike the setters above, so the result can be checked directly.
    virtual bool SetProcessorVsyncFrameRate(double rate) = 0;
    virtual double GetProcessorVsyncFrameRate() = 0;
    // A subboard is added as a list of firmware records but removed by a single SBoardMask.
    virtual bool AddNewSubboard(std::vector<SFirmwareInfo> infos) = 0;
    virtual bool RemoveSubboard(SBoardMask mask) = 0;

protected:
    ~IPrcBasicData() = default;
};
