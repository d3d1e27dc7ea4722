#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"

namespace PROCESSOR {
// Processor model type.
enum ProcType : int32_t {
    ProcType_Kestin = 12,
    ProcType_Norvel = 22,
    ProcType_Unknown = 0xFF00,
};
}  // namespace PROCESSOR

// Canvas limits and the canvas resolution codes they allow.
struct SCanvasSupportInfo {
    int32_t iMaxWidth = 16384;
    int32_t iMaxHeight = 16384;
    int32_t iMaxPixelCount = 33554432;
    std::vector<int32_t> vecSupportList;
};

// What the processor supports.
struct SProcessorSupportInfo {
    int32_t iMaxSignalLayerCount = 4;
    int32_t iMaxPresetCount = 128;
    int32_t iMaxCanvasWidth = 16384;
    int32_t iMaxCanvasHeight = 16384;
    int32_t iMaxCanvasPixelCount = 33554432;
    std::vector<int32_t> vecCanvasSupportList;
    bool bHDR = true;
    bool b10Bit = true;
    bool b12Bit = true;
    bool bOSCM = true;
    bool bGenlock = true;
    bool bColorMagic = true;
    bool bColorCurves = true;
    bool b3DLUT = true;
    bool bColorReplace = true;
    bool bShutterSync = true;
    bool bLowLatency = true;
    bool bPreview = false;
    bool bEcho = false;
    bool bHistogram = false;
    bool bVector = false;
    bool bGrabImage = false;
    bool bImportImage = false;
    bool bVideoBackup = false;
    bool bExtraDelay = false;
    int32_t iMaxExtraDelayCount = 0;
    bool bPhaseOffset = true;
    bool bGamma = true;
    bool bScaler = true;
    bool bBlankNotLoad = false;
    bool bOSD = false;
    bool bFan = false;
    bool b3D = false;
};

struct SHardwareInfo {
    uint32_t uiWorkTime = 0;  // seconds
    uint32_t uiStatus = 0;
};

// Key of one sub-board.
struct SBoardMask {
    int32_t iSlotNum = 0;
    int32_t iBoardType = 0;
    int32_t iSameBoardIndex = 0;
};

// The processor's identity: type, MAC, firmware, capabilities.
class CPrcBasicData {
public:
    CPrcBasicData();

    PROCESSOR::ProcType GetProcessorType();
    void SetProcessorType(PROCESSOR::ProcType type);

    void SetProcessorMACAddr(const std::string& mac);
    std::string GetProcessorMACAddr();

    void SetFirmwareInfos(const std::vector<SFirmwareInfo>& infos);
    void GetFirmwareInfos(std::vector<SFirmwareInfo>& infos);
    int GetFirmwareCount();
    SFirmwareInfo GetFirmwareInfo(int index);

    void SetSupportInfos(SProcessorSupportInfo info);
    static std::vector<int> GetSupportList(int maxWidth, int maxHeight, int maxPixelCount);
    SProcessorSupportInfo GetSupportInfos();

    void SetPreEchoViewAddress(const std::string& address);
    std::string GetPreEchoViewAddress();

    SCanvasSupportInfo GetCanvasSupportInfo();

    void SetProcessorHardware(SHardwareInfo info);
    SHardwareInfo GetProcessorHardware();

    bool SetProcessorVsyncFrameRate(double rate);
    double GetProcessorVsyncFrameRate();

    bool AddNewSubboard(std::vector<SFirmwareInfo> infos);
    bool RemoveSubboard(SBoardMask mask);

    // Width and height of a canvas support code.
    static bool ItemTransValue(int code, int& width, int& height);

private:
    CReadWriteLock m_lock;
    PROCESSOR::ProcType m_eProcessorType = PROCESSOR::ProcType_Unknown;
    std::string m_strMACAddr;
    SCanvasSupportInfo m_canvasSupport;
    std::vector<SFirmwareInfo> m_vecFirmware;
    std::string m_strPreEchoViewAddress;
    SProcessorSupportInfo m_supportInfo;
    SHardwareInfo m_hardwareInfo;
    double m_dVsyncFrameRate = 60.0;
};
