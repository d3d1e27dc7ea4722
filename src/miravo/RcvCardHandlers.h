#pragma once

#include "miravo/CMiravoBase.h"
#include "miravo/MiravoTypes.h"

namespace ReceiverOperate::OSCM {
class CMultiSeamDeltaData;
class CMultiSeamRealData;
}  // namespace ReceiverOperate::OSCM

// Handlers of the receiving-card requests (6,1,x) and (6,2,x) and of the
// seam correction requests (7,x). Each parses its message (what did not
// parse keeps its default), copies the fields and calls one operation of
// the helper; none logs a field.
namespace rcvcard {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler SetBeaconEnable;
Handler AbandonAllBeacon;
Handler ResetCabinetRcv;
Handler ReloadCabinet;
Handler SetRcvTestPattern;
Handler SetRcvCalibration;
Handler SaveCabinetParam;

Handler SetOSDEnable;
Handler SetOSDShowType;
Handler SetOSDBigFontEnable;
Handler SetOSDShowFrontPage;
Handler ClearCableError;

}  // namespace rcvcard

namespace oscm {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler SetOSCMStatus;
Handler SetGlobalCalibration;
Handler SetScreenShowInfo;
// Answers with what the operation hands back (20 zero bytes when nothing).
Handler SeamsReadbackTargetData;
Handler SeamsSendTargetData;
Handler SeamsCrosshair;
Handler SetSeamsEnable;
Handler ResetAllSeam;
Handler SeamDeltaData;
Handler MultiSeamDeltaData;
Handler MultiSeamRealData;
Handler ColorAdjustReadbackData;
Handler ColorAdjustSetTargetData;

// The records the multi-seam handlers hand on: every entry in order, seam
// values cut to their low 8 bits.
SRKMultiSeamData MultiSeamDeltaRecord(const ReceiverOperate::OSCM::CMultiSeamDeltaData& message);
SRKMultiSeamRealData MultiSeamRealRecord(const ReceiverOperate::OSCM::CMultiSeamRealData& message);

}  // namespace oscm
