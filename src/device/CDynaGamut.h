#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "calc/InputColorSpace.h"
#include "core/ReadWriteLock.h"
#include "core/ValueTypes.h"
#include "device/StepInfo.h"

// Value of difference item 116: the colour-space request, chromaticities and
// colour temperature in units of 1e-5.
struct SDynaColorSpaceDiff {
    int32_t signalKey[5] = {0, 0, 0, 0, 0};
    int32_t enQuickSet = 0;
    int32_t enRedColorSpace = 0;
    int32_t redTargetX = 0;
    int32_t redTargetY = 0;
    int32_t enGreenColorSpace = 0;
    int32_t greenTargetX = 0;
    int32_t greenTargetY = 0;
    int32_t enBlueColorSpace = 0;
    int32_t blueTargetX = 0;
    int32_t blueTargetY = 0;
    int32_t enWhitePointType = 0;
    int32_t whiteTargetX = 0;
    int32_t whiteTargetY = 0;
    int32_t colorTemperature = 0;
    uint8_t bHDMInfoframe = 0;
};

// Dynamic gamut settings of the current project.
class CDynaGamut {
public:
    enum EDiffItem : int32_t {
        Diff_OnOff = 115,       // uint8_t
        Diff_ColorSpace = 116,  // SDynaColorSpaceDiff
    };

    CDynaGamut() = default;

    // On/off, colour-temperature adjust and the target colour space; the
    // custom gamut and the per-parameter flags stay.
    void SetDefault();

    bool SetDynaOnOff(bool on);
    bool GetDynaOnOff();
    bool SetDynaColorSpace(SInputColorSpace space);
    SInputColorSpace GetDynaColorSpace();
    bool SetDynaColorTempAdjust(bool on);
    bool IsDynaColorTempAdjust();
    bool SetCustomColorGamut(SDColorGamutInfo gamut);
    SDColorGamutInfo GetCustomColorGamut();
    // Every parameter uses the custom gamut, whatever its flag holds.
    bool IsUseCustomColorGamut(unsigned int id);
    // A new id always reports a change.
    bool SetUseCustomColorGamut(unsigned int id, bool use);
    void ClearUseCustomColorGamut();
    bool IsExistUsedParam(unsigned int id);

    // On/off and the target colour space only. The other object is written
    // without its lock: it must be private to the caller.
    void CopyToOther(CDynaGamut* other);
    bool CompareWithOther(CDynaGamut* other);
    // Items 115 and 116 with the other's values; the steps own them.
    std::vector<SStepInfo> GetDiffData(CDynaGamut* other);

private:
    CReadWriteLock m_lock;
    bool m_bOnOff = false;
    bool m_bColorTempAdjust = false;
    SInputColorSpace m_colorSpace;
    SDColorGamutInfo m_customGamut;
    std::map<uint32_t, bool> m_mapUseCustomGamut;
};
