#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/CDynaGamut.h"  // SInputColorSpace
#include "device/StepInfo.h"

typedef int32_t EZoomMode;

// One input signal: reported state and the project settings of the input.
struct SInputSignal {
    SSignalMask mask;
    bool bConnected = true;
    SInputColorSpace colorSpace;
    bool bLowLatency = false;
    bool bCropEnable = false;
    SDRect viewportRect{0, 0, 1920, 1080};
    EZoomMode eViewportType = 3;

    bool operator==(const SInputSignal& o) const;
    bool operator!=(const SInputSignal& o) const { return !(*this == o); }
};

// HDR settings of the whole processor.
struct SGlobalHDRInfo {
    int32_t eHDRFormat = 1;
    bool bPQMaxCLLOverrideOnOff = false;
    int32_t iPQMaxCLLOverrideValue = 1000;
    double dPQGain = 1.0;
    bool bPQAutoBrighten = false;
    bool bHLGHDRDynamicCalibration = false;
};

struct SReferenceInStatus {
    bool bConnected = false;
    double dFrameRate = 0.0;
};

// The processor's input signals and their settings.
class CInputSignal {
public:
    CInputSignal();

    // Project settings of every held signal back to their defaults.
    void SetDefault();

    bool AddInputSignalInfo(SInputSignal& info);
    SInputSignal GetInputSignal(const SSignalMask& mask);
    int GetAccessCount();

    // Adds the signals the other lacks and copies the colour space of those
    // it holds. The other object is written without its lock: it must be
    // private to the caller.
    void CopyToOther(CInputSignal* other);
    bool CompareWithOther(CInputSignal* other);
    std::vector<SStepInfo> GetDiffData(CInputSignal* other);

private:
    CReadWriteLock m_lock;
    SReferenceInStatus m_referenceIn;
    std::map<SSignalMask, SInputSignal> m_mapSignals;
    SGlobalHDRInfo m_globalHDR;
};
