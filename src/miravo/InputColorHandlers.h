#pragma once

#include "miravo/CMiravoBase.h"

// Handlers of the input-signal requests (5,1,x) and of the colour
// processing requests: colour replacement (5,2,x), colour magic (5,3,x),
// colour curves (5,4,x) and the 3D LUT (5,5,x). Each parses its message (the
// parse result is not tested, so what did not parse keeps its default) and
// calls one operation of the helper.
namespace inputcolor {

using Handler = void(CMiravoHelper& helper, const CMiravoBase::SRequest& request, CMiravoBase::SOutcome& outcome);

Handler SignalEDID;
Handler SignalFormat;
Handler GlobalHDRInfo;
Handler SignalColorAdjust;
Handler SignalHightlight;
Handler SignalShadow;
Handler SignalColorspace;
Handler SignalBalance;
Handler SignalLowLatency;

Handler ColorRepalceEnable;
Handler OriTargetColor;
Handler ReplaceRule;
Handler ColorReplaceShow;

Handler ColorMagicEnable;
Handler ColorHSV;
Handler ColorRGB;

Handler ColorCurvesEnable;
Handler CurCurvesType;
Handler CurCurvesLock;
Handler CurvesPosition;
Handler CurvesTable;
Handler ReferencesPosition;

// Every 3D LUT request first logs its grand frame as a character.
Handler Lut3DEnable;
Handler Lut3DClear;
Handler Lut3DStrength;
Handler Lut3DFileInfo;
Handler Lut3DTable;
// Any other grand frame of the 3D LUT: logged, op_result 0.
Handler Lut3DUnknown;

}  // namespace inputcolor
