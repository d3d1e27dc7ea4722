// Seam correction: the correction mode, the global calibration, the screen
// show mode and the crosshair change state; the seam-data and colour
// adjustment operations are accepted and change nothing.
#include <string>
#include <vector>

#include "device/CDeviceBase.h"
#include "miravo/CMiravoHelper.h"
#include "miravo/CMiravoTrans.h"
#include "miravo/CmiravoOptLog.h"

// Of the two flags only the first reaches the device model; the second is unnamed and has no
// effect here.
bool CMiravoHelper::SetOSCMStatus(bool enter, bool)
{
    m_optLog->operation(m_className, "SetOSCMStatus");
    m_pDeviceBase->SetEnterOSCM(enter);
    return true;
}

// Two calls keep the processor's own calibration type and that of the receivers equal. Leave out
// the second and the receivers stay on the earlier type while the processor reports the new one.
bool CMiravoHelper::SetGlobalCalibration(int type)
{
    m_optLog->operation(m_className, "SetGlobalCalibration");
    m_pDeviceBase->SetGlobalCalibration(type);
    m_pDeviceBase->SetAllReceiverCalibType(type);
    return true;
}

bool CMiravoHelper::SetScreenShowInfo(int mode)
{
    m_optLog->operation(m_className, "SetScreenShowInfo");
    m_pDeviceBase->SetScreenShowMode(mode);
    return true;
}

// The two reference outputs are not written, so after a true result the caller still has the
// pointer and length it passed in. Set both before the call and do not take true as a sign that
// data arrived.
bool CMiravoHelper::SeamsReadbackTargetData(int, int, int, int, int, int, char*&, int&)
{
    m_optLog->operation(m_className, "SeamsReadbackTargetData");
    return true;
}

bool CMiravoHelper::SeamsSendTargetData(int, int, int, int, int, int, const char*, int)
{
    m_optLog->operation(m_className, "SeamsSendTargetData");
    return true;
}

// Row and column travel together, each with its own valid flag, position, start and end. All eight
// values go on unchanged and in the same order; no range is checked at this level.
bool CMiravoHelper::SeamsSetCrosshair(bool rowValid, int rowPos, int rowStart, int rowEnd, bool colValid, int colPos,
                                      int colStart, int colEnd)
{
    m_optLog->operation(m_className, "SeamsSetCrosshair");
    m_miravoTrans->SeamsSetCrosshair(rowValid, rowPos, rowStart, rowEnd, colValid, colPos, colStart, colEnd);
    return true;
}

bool CMiravoHelper::SetSeamEnable(bool)
{
    m_optLog->operation(m_className, "SetSeamEnable");
    return true;
}

bool CMiravoHelper::ResetAllSeam(int, int)
{
    m_optLog->operation(m_className, "ResetAllSeam");
    return true;
}

// The points come by value, so the caller's list is copied or moved in and dropped on return.
bool CMiravoHelper::SeamsSendDeltaData(int, int, int, int, int, int, int, int, bool, std::vector<SRKSeamPointData>)
{
    m_optLog->operation(m_className, "SeamsSendDeltaData");
    return true;
}

bool CMiravoHelper::MultiSeamsSendDeltaData(SRKMultiSeamData)
{
    m_optLog->operation(m_className, "MultiSeamsSendDeltaData");
    return true;
}

bool CMiravoHelper::MultiSeamsSendRealData(SRKMultiSeamRealData)
{
    m_optLog->operation(m_className, "MultiSeamsSendRealData");
    return true;
}

bool CMiravoHelper::ColorAdjustSetTargetData()
{
    m_optLog->operation(m_className, "ColorAdjustSetTargetData");
    return true;
}
